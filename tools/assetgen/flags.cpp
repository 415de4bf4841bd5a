// Country flags, 64x40, drawn from stripes, crosses, discs and stars. A flag's file name is the English
// country name in lower case, spaces kept ("united states.png"): it is what a location service's country
// text becomes after lower-casing. ORDER.txt lists the flags in the order the resource store hands out a
// folder (byte order of the names), which is the order of the flag ids.

#include "tools/assetgen/generators.h"
#include "tools/assetgen/raster.h"

#include <algorithm>
#include <map>

namespace assetgen {

namespace {

// The canvas size. Many flags below place their emblems with literal coordinates such as the
// centre {32, 20}, so changing these two alone would not rescale them.
constexpr int kW = 64, kH = 40;

using Draw = void (*)(Canvas&);

// Takes two corners, while box wants a centre and half sizes: x from 18 to 28 becomes centre 23
// and half width 5.
void rect(Canvas& c, float x0, float y0, float x1, float y1, Color col) {
    c.fill(box({(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}), col);
}

// Bands run from top to bottom as colour and relative weight; the weights need not add up to
// anything special. Weights 2, 1, 1 share the height of 40 as 20, 10 and 10. The sum is needed
// before the first band can be drawn, hence the two passes.
void hstripes(Canvas& c, std::initializer_list<std::pair<int, float>> bands) {
    float total = 0;
    for (auto& b : bands) total += b.second;
    float y = 0;
    for (auto& b : bands) {
        float h = kH * b.second / total;
        rect(c, 0, y, kW, y + h, rgb(b.first));
        y += h;
    }
}

// The same from left to right: weights 2 and 3 split the width of 64 at 25.6.
void vstripes(Canvas& c, std::initializer_list<std::pair<int, float>> bands) {
    float total = 0;
    for (auto& b : bands) total += b.second;
    float x = 0;
    for (auto& b : bands) {
        float w = kW * b.second / total;
        rect(c, x, 0, x + w, kH, rgb(b.first));
        x += w;
    }
}

// The upright arm is centred on x = 23, left of the middle, and the crossbar on y = 20. The inner
// cross has the same centre lines at half the width, so it must be painted last. Colours are never
// negative, so -1 can mean "no inner cross" while black (0) remains usable.
void nordic(Canvas& c, int field, int cross, int inner = -1) {
    rect(c, 0, 0, kW, kH, rgb(field));
    rect(c, 18, 0, 28, kH, rgb(cross));
    rect(c, 0, 15, kW, 25, rgb(cross));
    if (inner >= 0) {
        rect(c, 20.5f, 0, 25.5f, kH, rgb(inner));
        rect(c, 0, 17.5f, kW, 22.5f, rgb(inner));
    }
}

// Draws into the top left w by h area, so it serves both as a whole flag and as a corner of
// another one. All widths derive from t, a fifth of the height: 8 for the full flag, 4 for a 20
// high corner. The trailing underscore is needed because union is a C++ keyword.
void union_(Canvas& c, float w, float h) {
    auto clip = box({w / 2, h / 2}, {w / 2, h / 2});
    c.fill(clip, rgb(0x012169));
    float t = h / 5;
    // The diagonals run from corner to corner, so their width would spill past the area; the clip
    // stops them from painting over the rest of a larger flag.
    c.fill(intersect(unite(capsule({0, 0}, {w, h}, t * 0.6f), capsule({0, h}, {w, 0}, t * 0.6f)), clip), rgb(0xFFFFFF));
    c.fill(intersect(unite(capsule({0, 0}, {w, h}, t * 0.22f), capsule({0, h}, {w, 0}, t * 0.22f)), clip),
           rgb(0xC8102E));
    // The upright cross follows the diagonals because it has to cover them where they meet. Each
    // white shape goes under its narrower red one, which leaves a white border.
    c.fill(unite(box({w / 2, h / 2}, {w / 2, t * 0.85f}), box({w / 2, h / 2}, {t * 0.85f, h / 2})), rgb(0xFFFFFF));
    c.fill(unite(box({w / 2, h / 2}, {w / 2, t * 0.5f}), box({w / 2, h / 2}, {t * 0.5f, h / 2})), rgb(0xC8102E));
}

// At namespace scope the drawing lambdas can use it without a capture; a lambda with captures
// would not convert to the plain function pointer Draw.
const Color kWhite = rgb(0xFFFFFF);

// Built once, on the first call. The map sorts by name, so the position of an entry in this list
// has no effect on the output order, and a name given twice would leave only one flag.
const std::map<std::string, Draw>& flags() {
    static const std::map<std::string, Draw> all = {
        {"argentina",
         [](Canvas& c) {
             hstripes(c, {{0x74ACDF, 1}, {0xFFFFFF, 1}, {0x74ACDF, 1}});
             c.fill(star({32, 20}, 12, 5.5f, 3.8f), rgb(0xF6B40E));
             c.fill(circle({32, 20}, 3.2f), rgb(0xF6B40E));
         }},
        {"australia",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0x012169));
             // Fills the upper left quarter; the large star is then centred in the quarter below
             // it, at {16, 30}.
             union_(c, 32, 20);
             c.fill(star({16, 30}, 7, 4.5f, 2.0f), kWhite);
             for (Vec2 p : {Vec2{48, 8}, Vec2{40, 18}, Vec2{56, 16}, Vec2{48, 33}})
                 c.fill(star(p, 7, 2.6f, 1.2f), kWhite);
         }},
        {"austria",
         [](Canvas& c) {
             hstripes(c, {{0xC8102E, 1}, {0xFFFFFF, 1}, {0xC8102E, 1}});
         }},
        {"belgium",
         [](Canvas& c) {
             vstripes(c, {{0x1A1A1A, 1}, {0xFDDA24, 1}, {0xEF3340, 1}});
         }},
        {"brazil",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0x009C3B));
             c.fill(polygon({{32, 4}, {58, 20}, {32, 36}, {6, 20}}), rgb(0xFFDF00));
             c.fill(circle({32, 20}, 9), rgb(0x002776));
             // The arc's centre lies below the disc, and with y downwards these angles select its
             // upper side, so the band bulges upwards across the disc. The intersection trims its
             // ends to the disc's edge.
             c.fill(intersect(arc({30, 32}, 15, 2.2f, 3.75f, 5.55f), circle({32, 20}, 9)), kWhite);
         }},
        {"canada",
         [](Canvas& c) {
             vstripes(c, {{0xD80621, 1}, {0xFFFFFF, 2}, {0xD80621, 1}});
             // The right half of the leaf in unit coordinates, from the top tip down to the stem.
             std::vector<Vec2> half = {{0, -1},        {0.14f, -0.7f}, {0.32f, -0.78f}, {0.24f, -0.3f},  {0.58f, -0.6f},
                                       {0.62f, -0.4f}, {0.9f, -0.44f}, {0.76f, -0.12f}, {0.88f, -0.02f}, {0.42f, 0.34f},
                                       {0.48f, 0.5f},  {0.06f, 0.44f}, {0.06f, 0.82f}};
             std::vector<Vec2> leaf;
             for (auto p : half) leaf.push_back({32 + p.x * 11, 20 + p.y * 11});
             // Adds the mirrored half in reverse, from the stem back up, so the outline runs round
             // once without crossing itself. The point {0.9, -0.44} gives {41.9, 15.16} on the
             // right and {22.1, 15.16} here.
             for (auto it = half.rbegin(); it != half.rend(); ++it) leaf.push_back({32 - it->x * 11, 20 + it->y * 11});
             c.fill(polygon(leaf), rgb(0xD80621));
         }},
        {"chile",
         [](Canvas& c) {
             hstripes(c, {{0xFFFFFF, 1}, {0xD52B1E, 1}});
             rect(c, 0, 0, 20, 20, rgb(0x0039A6));
             c.fill(star({10, 10}, 5, 5, 2), kWhite);
         }},
        {"china",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0xDE2910));
             c.fill(star({11, 11}, 5, 6.5f, 2.6f), rgb(0xFFDE00));
             for (Vec2 p : {Vec2{21, 4.5f}, Vec2{25, 9}, Vec2{25, 15}, Vec2{21, 19.5f}})
                 c.fill(star(p, 5, 2.2f, 0.9f, 0.4f), rgb(0xFFDE00));
         }},
        {"colombia",
         [](Canvas& c) {
             hstripes(c, {{0xFCD116, 2}, {0x003893, 1}, {0xCE1126, 1}});
         }},
        {"denmark", [](Canvas& c) { nordic(c, 0xC8102E, 0xFFFFFF); }},
        {"egypt",
         [](Canvas& c) {
             hstripes(c, {{0xCE1126, 1}, {0xFFFFFF, 1}, {0x1A1A1A, 1}});
             c.fill(polygon({{32, 14.5f}, {36, 18}, {35, 25}, {32, 23.5f}, {29, 25}, {28, 18}}), rgb(0xC09300));
         }},
        {"finland", [](Canvas& c) { nordic(c, 0xFFFFFF, 0x002F6C); }},
        {"france",
         [](Canvas& c) {
             vstripes(c, {{0x0055A4, 1}, {0xFFFFFF, 1}, {0xEF4135, 1}});
         }},
        {"germany",
         [](Canvas& c) {
             hstripes(c, {{0x1A1A1A, 1}, {0xDD0000, 1}, {0xFFCE00, 1}});
         }},
        {"greece",
         [](Canvas& c) {
             float s = kH / 9.0f;
             // Even stripes are blue, so both the first and the ninth are. The corner square then
             // covers the first five stripes, and its white cross is one stripe wide, from 2 * s
             // to 3 * s.
             for (int i = 0; i < 9; ++i) rect(c, 0, i * s, kW, (i + 1) * s, rgb(i % 2 ? 0xFFFFFF : 0x0D5EAF));
             rect(c, 0, 0, 5 * s, 5 * s, rgb(0x0D5EAF));
             rect(c, 2 * s, 0, 3 * s, 5 * s, kWhite);
             rect(c, 0, 2 * s, 5 * s, 3 * s, kWhite);
         }},
        {"india",
         [](Canvas& c) {
             hstripes(c, {{0xFF9933, 1}, {0xFFFFFF, 1}, {0x138808, 1}});
             c.fill(ring({32, 20}, 5.2f, 1.2f), rgb(0x000080));
             // Each capsule crosses the whole wheel, so twelve of them at steps of 15 degrees over
             // half a turn show as 24 spokes.
             for (int i = 0; i < 12; ++i) {
                 float a = i * 3.14159265f / 12;
                 c.fill(capsule({32 - 5 * std::cos(a), 20 - 5 * std::sin(a)},
                                {32 + 5 * std::cos(a), 20 + 5 * std::sin(a)}, 0.3f),
                        rgb(0x000080));
             }
         }},
        {"indonesia",
         [](Canvas& c) {
             hstripes(c, {{0xCE1126, 1}, {0xFFFFFF, 1}});
         }},
        {"ireland",
         [](Canvas& c) {
             vstripes(c, {{0x169B62, 1}, {0xFFFFFF, 1}, {0xFF883E, 1}});
         }},
        {"italy",
         [](Canvas& c) {
             vstripes(c, {{0x009246, 1}, {0xFFFFFF, 1}, {0xCE2B37, 1}});
         }},
        {"japan",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, kWhite);
             c.fill(circle({32, 20}, 12), rgb(0xBC002D));
         }},
        {"mexico",
         [](Canvas& c) {
             vstripes(c, {{0x006847, 1}, {0xFFFFFF, 1}, {0xCE1126, 1}});
             c.fill(ring({32, 21}, 5, 1.4f), rgb(0x4E7D2B));
             c.fill(circle({32, 19.5f}, 3.3f), rgb(0x8C5A2B));
         }},
        {"netherlands",
         [](Canvas& c) {
             hstripes(c, {{0xAE1C28, 1}, {0xFFFFFF, 1}, {0x21468B, 1}});
         }},
        {"nigeria",
         [](Canvas& c) {
             vstripes(c, {{0x008751, 1}, {0xFFFFFF, 1}, {0x008751, 1}});
         }},
        {"norway", [](Canvas& c) { nordic(c, 0xBA0C2F, 0xFFFFFF, 0x00205B); }},
        {"poland",
         [](Canvas& c) {
             hstripes(c, {{0xFFFFFF, 1}, {0xDC143C, 1}});
         }},
        {"portugal",
         [](Canvas& c) {
             vstripes(c, {{0x006600, 2}, {0xFF0000, 3}});
             // Centred on the seam between the stripes: 64 * 2 / 5 = 25.6. A change of the weights
             // above would have to move it.
             c.fill(ring({25.6f, 20}, 8, 2.4f), rgb(0xFFE000));
             c.fill(box({25.6f, 20}, {4, 4.6f}, 1.5f), kWhite);
             c.fill(box({25.6f, 20}, {2.8f, 3.4f}, 1.0f), rgb(0xFF0000));
         }},
        {"russia",
         [](Canvas& c) {
             hstripes(c, {{0xFFFFFF, 1}, {0x0039A6, 1}, {0xD52B1E, 1}});
         }},
        {"south korea",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, kWhite);
             Vec2 o{32, 20};
             float r = 9;
             c.fill(circle(o, r), rgb(0x0047A0));
             // Red takes the upper half of the disc plus a small circle on the left, and the next
             // line cuts a small circle out on the right. Both have half the disc's radius and
             // meet at its centre, so the border becomes an S-curve. The blue disc beneath shows
             // wherever red is missing.
             Sdf top = unite(intersect(circle(o, r), box({32, 15.5f}, {10, 4.5f})), circle({27.5f, 20}, r / 2));
             c.fill(subtract(top, circle({36.5f, 20}, r / 2)), rgb(0xCD2E3A));
             Color k = rgb(0x1A1A1A);
             for (Vec2 p : {Vec2{12, 8}, Vec2{52, 8}, Vec2{12, 32}, Vec2{52, 32}}) {
                 // d points from the flag centre to the mark, and n is perpendicular to it. The
                 // three bars are stacked along d at -2.2, 0 and 2.2 and drawn along n, which
                 // turns each mark to face the centre.
                 Vec2 d = (p - o) * (1 / length(p - o));
                 Vec2 n{-d.y, d.x};
                 for (int i = -1; i <= 1; ++i) {
                     Vec2 q = p + d * (i * 2.2f);
                     c.fill(capsule(q - n * 3.2f, q + n * 3.2f, 0.55f), k);
                 }
             }
         }},
        {"spain",
         [](Canvas& c) {
             hstripes(c, {{0xAA151B, 1}, {0xF1BF00, 2}, {0xAA151B, 1}});
         }},
        {"sweden", [](Canvas& c) { nordic(c, 0x006AA7, 0xFECC02); }},
        {"switzerland",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0xDA291C));
             c.fill(unite(box({32, 20}, {3.5f, 11}), box({32, 20}, {11, 3.5f})), kWhite);
         }},
        {"thailand",
         [](Canvas& c) {
             hstripes(c, {{0xA51931, 1}, {0xF4F5F8, 1}, {0x2D2A4A, 2}, {0xF4F5F8, 1}, {0xA51931, 1}});
         }},
        {"turkey",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0xE30A17));
             // The cut-out circle is smaller and shifted right: on the left 18.5 - 14 = 4.5 of
             // white remains, while on the right it reaches 34.5, past the disc's edge at 34, and
             // so opens the crescent.
             c.fill(subtract(circle({24, 20}, 10), circle({26.5f, 20}, 8)), kWhite);
             c.fill(star({38, 20}, 5, 4.2f, 1.7f, -0.3f), kWhite);
         }},
        {"ukraine",
         [](Canvas& c) {
             hstripes(c, {{0x0057B7, 1}, {0xFFD700, 1}});
         }},
        {"united kingdom", [](Canvas& c) { union_(c, kW, kH); }},
        {"united states",
         [](Canvas& c) {
             float s = kH / 13.0f;
             // Even stripes are red, so the first and the thirteenth match. The blue corner is
             // seven stripes high and goes on top, before its dots; every second row of dots is
             // shifted by 2.1, half their spacing of 4.2.
             for (int i = 0; i < 13; ++i) rect(c, 0, i * s, kW, (i + 1) * s, rgb(i % 2 ? 0xFFFFFF : 0xB22234));
             rect(c, 0, 0, 26, 7 * s, rgb(0x3C3B6E));
             for (int row = 0; row < 5; ++row)
                 for (int col = 0; col < 6; ++col)
                     c.fill(circle({2.5f + col * 4.2f + (row % 2) * 2.1f, 2.6f + row * 4.9f}, 0.8f), kWhite);
         }},
        {"vietnam",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0xDA251D));
             c.fill(star({32, 20.5f}, 5, 11, 4.3f), rgb(0xFFFF00));
         }},
        // The fallback when the player's country is unknown: a quiet globe on pale grey.
        {"default",
         [](Canvas& c) {
             rect(c, 0, 0, kW, kH, rgb(0xDDE3EA));
             Color line = rgb(0x7F93AB);
             Sdf globe = circle({32, 20}, 12.2f);
             c.fill(globe, rgb(0xF5F8FB));
             // The curved grid lines are pieces of rings much larger than the globe, centred
             // outside it; intersecting with the globe removes the rest. The rim is drawn last and
             // covers the cut line ends.
             Sdf grid =
                 unite({capsule({20, 20}, {44, 20}, 0.7f), capsule({32, 8}, {32, 32}, 0.7f), ring({32, -4}, 20, 1.4f),
                        ring({32, 44}, 20, 1.4f), ring({47, 20}, 17, 1.4f), ring({17, 20}, 17, 1.4f)});
             c.fill(intersect(grid, globe), line);
             c.fill(ring({32, 20}, 13, 2), line);
         }},
    };
    return all;
}

} // namespace

// Draws each flag on a fresh canvas and collects the names in the map's order. "default" is listed
// like a country, in tenth place between "colombia" and "denmark", and a newly added name shifts
// every flag sorted after it.
void makeFlags(Context& ctx) {
    std::vector<std::string> names;
    for (const auto& [name, draw] : flags()) {
        Canvas c(kW, kH);
        draw(c);
        std::filesystem::path file = ctx.out / "flag" / (name + ".png");
        ctx.wrote(c.savePng(file), file);
        names.push_back(name);
    }
    // std::map iterates in byte order of the names: the order the resource store lists a folder in.
    std::string order;
    // One name per line without the extension. A flag whose image could not be saved is still
    // listed, so the places of the others do not move.
    for (const auto& n : names) order += n + "\n";
    ctx.writeText("flag/ORDER.txt", order);
}

} // namespace assetgen
