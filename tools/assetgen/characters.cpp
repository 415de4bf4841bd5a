// The character looks: the data the renderer builds its low-poly figures from (looks.json) and a flat
// front view of each figure for the shop tiles (icon_<i>.png).

#include "tools/assetgen/generators.h"
#include "tools/assetgen/look.h"

#include <cstdio>

namespace assetgen {

// Writes two decimals, so {0.2, 0.5, 0.9} becomes "[0.20, 0.50, 0.90]"; finer steps in a colour
// are rounded away.
std::string jsonColor(const std::array<float, 3>& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%.2f, %.2f, %.2f]", c[0], c[1], c[2]);
    return buf;
}

namespace {

// One row of the shop data. The hat and hair strings are compared literally in drawIcon: an
// unknown hat draws nothing, while an unknown hair style other than "none" draws like "short". The
// strings go into the JSON unescaped, so they must hold no quotes or backslashes.
struct CharacterLook {
    const char* name;
    int price;
    std::array<float, 3> body, skin, legs;
    const char* hat;
    std::array<float, 3> hatColor;
    const char* hair;
    std::array<float, 3> hairColor;
};

// Entry 0 is the look every new player starts with; prices grow along the list.
const CharacterLook kLooks[] = {
    {"Rookie",
     0,
     {0.20f, 0.50f, 0.90f},
     {0.98f, 0.80f, 0.65f},
     {0.15f, 0.20f, 0.35f},
     "cap",
     {0.90f, 0.20f, 0.20f},
     "short",
     {0.35f, 0.22f, 0.12f}},
    {"Blossom",
     500,
     {0.95f, 0.45f, 0.65f},
     {0.93f, 0.72f, 0.55f},
     {0.45f, 0.25f, 0.55f},
     "bow",
     {0.98f, 0.85f, 0.25f},
     "long",
     {0.15f, 0.10f, 0.08f}},
    {"Captain",
     750,
     {0.12f, 0.22f, 0.48f},
     {0.80f, 0.58f, 0.42f},
     {0.92f, 0.92f, 0.90f},
     "tophat",
     {0.12f, 0.12f, 0.14f},
     "none",
     {0.0f, 0.0f, 0.0f}},
    {"Frosty",
     1000,
     {0.20f, 0.75f, 0.75f},
     {0.99f, 0.86f, 0.75f},
     {0.40f, 0.45f, 0.50f},
     "beanie",
     {0.95f, 0.55f, 0.15f},
     "short",
     {0.90f, 0.80f, 0.45f}},
    {"Corsair",
     1250,
     {0.95f, 0.78f, 0.20f},
     {0.70f, 0.48f, 0.33f},
     {0.25f, 0.18f, 0.12f},
     "bandana",
     {0.85f, 0.15f, 0.15f},
     "long",
     {0.12f, 0.08f, 0.06f}},
    {"Viking",
     1500,
     {0.50f, 0.32f, 0.20f},
     {0.98f, 0.82f, 0.70f},
     {0.30f, 0.30f, 0.35f},
     "horns",
     {0.95f, 0.92f, 0.80f},
     "long",
     {0.85f, 0.40f, 0.12f}},
    {"Racer",
     1750,
     {0.25f, 0.75f, 0.30f},
     {0.55f, 0.36f, 0.24f},
     {0.12f, 0.12f, 0.14f},
     "helmet",
     {1.00f, 0.55f, 0.10f},
     "none",
     {0.0f, 0.0f, 0.0f}},
    {"Punk",
     2000,
     {0.55f, 0.25f, 0.80f},
     {0.96f, 0.78f, 0.62f},
     {0.15f, 0.15f, 0.18f},
     "none",
     {0.0f, 0.0f, 0.0f},
     "spiky",
     {0.55f, 0.95f, 0.25f}},
    {"Breeze",
     2250,
     {0.98f, 0.98f, 0.96f},
     {0.62f, 0.42f, 0.30f},
     {0.10f, 0.45f, 0.75f},
     "none",
     {0.0f, 0.0f, 0.0f},
     "spiky",
     {0.08f, 0.06f, 0.05f}},
    {"Sunset",
     2500,
     {1.00f, 0.50f, 0.15f},
     {0.85f, 0.62f, 0.45f},
     {0.35f, 0.20f, 0.45f},
     "cap",
     {0.20f, 0.65f, 0.95f},
     "short",
     {0.10f, 0.08f, 0.07f}},
};

// Head centre in icon pixels, with y growing downwards. Hair and most hats are built around it,
// but the face and several hat parts use literal coordinates and would not move along.
constexpr Vec2 kHead{128, 84};
constexpr float kHeadR = 42;

// Negative, and so inside, where p.y is less than y. Intersecting a circle with it keeps the part
// of the circle above that height.
Sdf above(float y) {
    return [y](Vec2 p) { return p.y - y; };
}

// Gives the top hair for every style, "none" included; drawIcon decides whether to use it. Long
// hair adds a separate shape behind the body.
Sdf hairTop(const std::string& hair) {
    Sdf cap = intersect(circle(kHead, kHeadR + 5), above(kHead.y - 12));
    // A side-swept fringe over the forehead.
    Sdf fringe = polygon({{88, 70}, {150, 56}, {168, 72}, {120, 80}, {92, 86}});
    Sdf s = unite(cap, fringe);
    if (hair == "spiky") {
        std::vector<Sdf> spikes{s};
        // Five triangles fanned over the head. Negative angles point up because y grows downwards:
        // for i = 2 the tip lies at angle -1.53, almost straight up, 72 from the head centre. The
        // base corners lie at radius 40, inside the hair cap of radius 47, so no gap shows between
        // spike and hair.
        for (int i = 0; i < 5; ++i) {
            float a = -2.5f + i * 0.4f, b = a + 0.35f;
            Vec2 tip{kHead.x + (kHeadR + 30) * std::cos(a + 0.17f), kHead.y + (kHeadR + 30) * std::sin(a + 0.17f)};
            spikes.push_back(polygon({{kHead.x + (kHeadR - 2) * std::cos(a), kHead.y + (kHeadR - 2) * std::sin(a)},
                                      tip,
                                      {kHead.x + (kHeadR - 2) * std::cos(b), kHead.y + (kHeadR - 2) * std::sin(b)}}));
        }
        s = unite(spikes);
    }
    return s;
}

// Builds all shapes first, because the outline needs their union, then paints them from back to
// front. The order of the calls decides what covers what.
void drawIcon(Canvas& c, const CharacterLook& look) {
    const std::string hat = look.hat, hair = look.hair;
    Color body = fromRgb(look.body), skin = fromRgb(look.skin), legs = fromRgb(look.legs);
    Color hatC = fromRgb(look.hatColor), hairC = fromRgb(look.hairColor);

    Sdf legL = box({110, 210}, {15, 30}, 10), legR = box({146, 210}, {15, 30}, 10);
    Sdf torso = box({128, 156}, {44, 40}, 20);
    Sdf armL = capsule({90, 134}, {70, 182}, 12), armR = capsule({166, 134}, {186, 182}, 12);
    Sdf handL = circle({69, 186}, 11), handR = circle({187, 186}, 11);
    Sdf head = circle(kHead, kHeadR);
    // Reaches from y = 66 to 158 and 8 beyond the head on each side, so it still shows once head
    // and torso are painted over it.
    Sdf longHair = box({128, 112}, {kHeadR + 8, 46}, 22);
    Sdf hairS = hairTop(hair);

    // The whole silhouette first, so the figure reads on any tile colour.
    std::vector<Sdf> all{legL, legR, torso, armL, armR, handL, handR, head};
    if (hair == "long") all.push_back(longHair);
    if (hair != "none") all.push_back(hairS);
    // Stays empty when no hat name matches; both uses below test for that before touching it.
    Sdf hatS;
    if (hat == "cap")
        hatS = unite(intersect(circle(kHead, kHeadR + 4), above(kHead.y - 16)), box({140, 66}, {56, 7}, 6));
    else if (hat == "tophat") hatS = unite(box({128, 48}, {60, 7}, 6), box({128, 30}, {34, 20}, 6));
    else if (hat == "beanie")
        hatS = unite({intersect(circle(kHead, kHeadR + 6), above(kHead.y - 14)), box({128, 68}, {50, 10}, 8),
                      circle({128, 30}, 12)});
    else if (hat == "bandana")
        hatS = unite(intersect(circle(kHead, kHeadR + 3), above(kHead.y - 14)),
                     polygon({{164, 66}, {196, 56}, {190, 84}}));
    else if (hat == "horns")
        hatS = unite({intersect(circle(kHead, kHeadR + 5), above(kHead.y - 10)),
                      polygon({{90, 62}, {58, 44}, {52, 10}, {74, 36}, {98, 48}}),
                      polygon({{166, 62}, {198, 44}, {204, 10}, {182, 36}, {158, 48}})});
    else if (hat == "bow")
        hatS = unite({polygon({{150, 40}, {182, 22}, {186, 58}}), polygon({{150, 40}, {120, 20}, {118, 56}}),
                      circle({151, 40}, 9)});
    else if (hat == "helmet")
        hatS = unite(intersect(circle(kHead, kHeadR + 8), above(kHead.y + 2)),
                     box({128, kHead.y + 2}, {kHeadR + 10, 6}, 5));
    if (hatS) all.push_back(hatS);
    // Grows the union by 6 and fills it with ink; the parts painted on top leave that margin
    // visible as the outline. A shape missing from the list would get no outline of its own.
    c.fill(offset(unite(all), 6), kInk);

    if (hair == "long") part(c, longHair, hairC, 60, 160);
    part(c, legL, legs, 180, 240);
    part(c, legR, legs, 180, 240);
    part(c, armL, body, 120, 195);
    part(c, armR, body, 120, 195);
    // Painted after legs and arms so that it hides their upper ends: the legs start at y = 180,
    // the torso ends at 196.
    part(c, torso, body, 116, 196);
    // A belt line where the body meets the legs, and a chest badge in the legs' colour.
    c.fill(intersect(torso, box({128, 186}, {44, 4})), shade(body, 0.75f));
    c.fill(circle({146, 150}, 7), shade(legs, 1.15f));
    part(c, handL, skin, 175, 197);
    part(c, handR, skin, 175, 197);
    part(c, head, skin, 42, 126);
    // Face: eyes with a catch light, a smile and rosy cheeks.
    for (float x : {112.0f, 144.0f}) {
        c.fill(circle({x, 90}, 6), kInk);
        c.fill(circle({x + 2, 88}, 2), {1, 1, 1, 1});
        // Cheeks are pushed outwards from the eyes: x = 112 gives 102, x = 144 gives 154.
        c.fill(circle({x + (x < 128 ? -10.0f : 10.0f), 104}, 6), {0.95f, 0.45f, 0.45f, 0.35f});
    }
    // With y downwards, angles between 0 and pi lie below the centre, so this arc curves as a
    // smile. Its ends 0.5 and 2.64 are symmetric about pi / 2.
    c.fill(arc({128, 100}, 13, 4, 0.5f, 2.64f), kInk);
    // Comes after the face so the fringe lies over the forehead, and before the hat so the hat
    // covers the hair.
    if (hair != "none") part(c, hairS, hairC, 36, 90);
    if (hatS) {
        if (hat == "horns") {
            part(c, hatS, hatC, 10, 70);
            // Repaints the dome in grey, so only the two horns keep the look's hat colour. The
            // dome repeats the one inside hatS and must change together with it.
            part(c, intersect(circle(kHead, kHeadR + 5), above(kHead.y - 10)), {0.62f, 0.64f, 0.70f, 1}, 36, 76);
            c.fill(box({128, kHead.y - 12}, {kHeadR + 2, 4}), {0.45f, 0.47f, 0.52f, 1});
        } else if (hat == "tophat") {
            part(c, hatS, hatC, 10, 56);
            c.fill(box({128, 40}, {36, 5}), rgb(0xC8102E));
        } else {
            part(c, hatS, hatC, 20, 92);
            // The stripe is cut by the same dome as the helmet, so it ends at the helmet's curved
            // top and at its lower edge.
            if (hat == "helmet")
                c.fill(intersect(box({128, 50}, {7, 40}), intersect(circle(kHead, kHeadR + 8), above(kHead.y + 2))),
                       {1, 1, 1, 0.85f});
            if (hat == "cap") c.fill(circle({128, kHead.y - kHeadR - 1}, 5), shade(hatC, 0.8f));
        }
    }
}

} // namespace

// One counter numbers both the JSON entries and the icons, so icon_<i>.png belongs to entry i of
// looks.json. Reordering kLooks therefore renumbers the icons too.
void makeCharacters(Context& ctx) {
    std::string json = "[\n";
    int i = 0;
    for (const CharacterLook& l : kLooks) {
        char head[160];
        // Only the name and price go through this buffer; anything past 159 characters would be
        // cut off.
        std::snprintf(head, sizeof head, "  {\"name\": \"%s\", \"price\": %d, ", l.name, l.price);
        json += head;
        json += "\"body\": " + jsonColor(l.body) + ", \"skin\": " + jsonColor(l.skin) +
                ", \"legs\": " + jsonColor(l.legs) + ",\n   \"hat\": \"" + l.hat +
                "\", \"hatColor\": " + jsonColor(l.hatColor) + ", \"hair\": \"" + l.hair +
                "\", \"hairColor\": " + jsonColor(l.hairColor) + "}";
        // JSON allows no comma after the last element, so the last of the entries gets a bare line
        // break.
        json += (i + 1 < static_cast<int>(std::size(kLooks))) ? ",\n" : "\n";

        Canvas c(256, 256);
        drawIcon(c, l);
        std::filesystem::path file = ctx.out / "characters" / ("icon_" + std::to_string(i) + ".png");
        // A failed save is recorded and the loop goes on, so looks.json still lists that entry.
        ctx.wrote(c.savePng(file), file);
        ++i;
    }
    json += "]\n";
    ctx.writeText("characters/looks.json", json);
}

} // namespace assetgen
