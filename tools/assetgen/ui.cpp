// The interface pictures, in one flat look: a deep ink outline, a darker lip under buttons, a soft shine
// on top, and white glyphs for the button icons. Buttons, panels, tiles and bars keep their rounded corners
// inside a fixed border (see the README) so they stretch as nine-slice pictures.

#include "tools/assetgen/generators.h"
#include "tools/assetgen/look.h"

namespace assetgen {

namespace {

// Composes signed-distance shapes, fills them onto a canvas from back to front and writes each
// picture as a PNG under `ui`. The buttons and the plain glyphs go through two shared recipes; the
// other pictures make their own fills and end in the same save step. Coordinates are pixels with y
// growing downwards, and a shape's inside is where its distance is negative. Within a picture the
// order of fills matters, since a later one covers an earlier one.
const Color kWhiteC{1, 1, 1, 1};

// Blocks that call this directly pass the full name, `icon_` included where wanted; a name used
// twice would write to the same path. The result of savePng goes to the context with the path and
// is not examined here.
void save(Context& ctx, const Canvas& c, const std::string& name) {
    std::filesystem::path file = ctx.out / "ui" / (name + ".png");
    ctx.wrote(c.savePng(file), file);
}

// A raised rounded shape: ink outline, a darker lip below, the shaded face and a shine along its top.
void raised(Canvas& c, Vec2 centre, Vec2 half, float radius, Color face, float lip) {
    Sdf top = box(centre, half, radius);
    Sdf bottom = box(centre + Vec2{0, lip}, half, radius);
    // Growing the union of face and lip gives one ink edge round both. Canvases must leave room
    // for it: a button's lip ends at y = 42 + 34 + 8 = 84 and its ink at 89, on a canvas 96 high.
    c.fill(offset(unite(top, bottom), 5), kInk);
    c.fill(bottom, shade(face, 0.7f));
    c.fill(top, shaded(face, centre.y - half.y, centre.y + half.y, 0.1f));
    // A radius equal to the half-height makes the shine a pill. For a button it is centred at y =
    // 42 - 18.7 = 23.3 with a half-width of 118 - 18 = 100, which keeps it inside the rounded
    // corners.
    Sdf shine = box(centre + Vec2{0, -half.y * 0.55f}, {half.x - radius * 0.6f, half.y * 0.22f}, half.y * 0.22f);
    c.fill(shine, {1, 1, 1, 0.28f});
}

// Only name and colour vary between calls, so one nine-slice border suits all the buttons.
void button(Context& ctx, const std::string& name, int hex) {
    Canvas c(256, 96);
    raised(c, {128, 42}, {118, 34}, 30, rgb(hex), 8);
    save(ctx, c, "button_" + name);
}

// A button glyph: a soft shadow, the ink outline, then the glyph in its colour.
void glyph(Canvas& c, const Sdf& s, Color col = kWhiteC) {
    // The shape is grown before it is moved, so the shadow is the outline's own silhouette, 4
    // pixels lower. A glyph therefore needs 9 free pixels below its lowest point.
    c.fill(translate(offset(s, 5), {0, 4}), {kInk.r, kInk.g, kInk.b, 0.3f});
    c.fill(offset(s, 5), kInk);
    c.fill(s, shaded(col, 16, 112, 0.06f));
}

void icon(Context& ctx, const std::string& name, const Sdf& s, Color col = kWhiteC) {
    Canvas c(128, 128);
    glyph(c, s, col);
    save(ctx, c, "icon_" + name);
}

// The cone starts at x = 38, inside the box that ends at 46, so the two merge. Both sound icons
// use it, which keeps the speaker in place when one replaces the other.
Sdf speaker() { return unite(box({34, 64}, {12, 15}, 3), polygon({{38, 50}, {62, 28}, {62, 100}, {38, 78}})); }

// `dir` must have unit length, because `size` is measured along it. Tip (104, 64), direction (1,
// 0) and size 30 give base corners (74, 88) and (74, 40). The offset rounds the corners and
// carries the point about 2 pixels past `tip`.
Sdf arrowHead(Vec2 tip, Vec2 dir, float size) {
    Vec2 n{-dir.y, dir.x};
    return offset(polygon({tip, tip - dir * size + n * (size * 0.8f), tip - dir * size - n * (size * 0.8f)}), 2);
}

// The corners are listed in order round the edge, as the polygon needs. With y downwards a
// positive angle turns clockwise on screen, so -0.35 raises the right-hand end.
Sdf rotatedBox(Vec2 c, Vec2 half, float angle) {
    float cs = std::cos(angle), sn = std::sin(angle);
    auto pt = [&](float x, float y) { return Vec2{c.x + x * cs - y * sn, c.y + x * sn + y * cs}; };
    return polygon({pt(-half.x, -half.y), pt(half.x, -half.y), pt(half.x, half.y), pt(-half.x, half.y)});
}

// The offset rounds the tips but also enlarges the star: a radius of 54 reaches about 54 * 1.08 =
// 58.3 pixels, before any outline.
Sdf starShape(Vec2 c, float r) { return offset(star(c, 5, r, r * 0.48f), r * 0.08f); }

} // namespace

void makeUi(Context& ctx) {
    // ---- buttons and surfaces -----------------------------------------------------------------------
    button(ctx, "green", 0x4CC75A);
    button(ctx, "blue", 0x3E8EF0);
    button(ctx, "orange", 0xFF9A2E);
    button(ctx, "red", 0xEE4B4B);
    button(ctx, "grey", 0xA3A9B5);

    {
        Canvas c(256, 256);
        Sdf outer = box({128, 128}, {120, 120}, 36);
        c.fill(translate(offset(outer, 5), {0, 5}), {kInk.r, kInk.g, kInk.b, 0.25f});
        c.fill(offset(outer, 5), kInk);
        c.fill(outer, rgb(0xFFF4E0));
        // The cut-out sits 4 pixels above the panel's centre, so the darker band is uneven: 4
        // pixels at the top, 8 at the sides and 12 at the bottom, which reads as a thick lower
        // edge.
        c.fill(subtract(outer, box({128, 124}, {112, 112}, 30)), rgb(0xF4DDB8));
        save(ctx, c, "panel");
    }
    {
        Canvas c(256, 256);
        // Same box and outline as the light panel, so both fit the same nine-slice border; change
        // the two together.
        Sdf outer = box({128, 128}, {120, 120}, 36);
        c.fill(offset(outer, 5), kInk);
        c.fill(outer, rgb(0x33427A, 0.94f));
        c.fill(subtract(outer, box({128, 124}, {112, 112}, 30)), rgb(0x26325F, 0.94f));
        save(ctx, c, "panel_dark");
    }
    {
        Canvas c(192, 192);
        raised(c, {96, 92}, {84, 82}, 28, rgb(0xE6F1FF), 8);
        save(ctx, c, "tile");
        Canvas s(192, 192);
        Sdf outer = box({96, 92}, {84, 82}, 28);
        // Box, lip and outline repeat those of the plain tile above, so swapping the pictures
        // shifts nothing. The pale face lies 12 pixels inside the gold one, which leaves a frame
        // all round.
        s.fill(offset(unite(outer, translate(outer, {0, 8})), 5), kInk);
        s.fill(translate(outer, {0, 8}), rgb(0xD98A10));
        s.fill(outer, rgb(0xFFC93C));
        s.fill(box({96, 92}, {72, 70}, 20), shaded(rgb(0xFFF5D6), 22, 162, 0.05f));
        save(ctx, s, "tile_selected");
    }
    {
        Canvas c(256, 40);
        // The fill picture reuses this shape on a canvas of the same size, so stacked at the same
        // size it lies exactly inside the outline drawn here.
        Sdf bar = box({128, 20}, {122, 14}, 14);
        c.fill(offset(bar, 4), kInk);
        c.fill(bar, rgb(0x4A4E69));
        c.fill(box({128, 24}, {116, 8}, 8), rgb(0x3A3D55));
        save(ctx, c, "bar_bg");
        Canvas f(256, 40);
        // The bar spans y = 6 to 34, so the mix runs from 0 at the top through 0.5 at y = 20 to 1
        // at the bottom. The clamp holds the end colours for points just outside.
        f.fill(bar, [](Vec2 p) { return mix(rgb(0x7EE05A), rgb(0x39B54A), std::clamp((p.y - 6) / 28, 0.0f, 1.0f)); });
        f.fill(box({128, 13}, {110, 3}, 3), {1, 1, 1, 0.35f});
        save(ctx, f, "bar_fill");
    }

    // ---- badges -------------------------------------------------------------------------------------
    {
        Canvas c(128, 128);
        Vec2 o{64, 62};
        // Two discs 6 pixels apart give the coin its thickness: the lower pair is filled first,
        // and the upper pair hides all of it but a crescent at the bottom.
        c.fill(circle(o + Vec2{0, 6}, 50), kInk);
        c.fill(circle(o + Vec2{0, 6}, 45), rgb(0xD98A10));
        c.fill(circle(o, 50), kInk);
        c.fill(circle(o, 45), shaded(rgb(0xFFC93C), 17, 107));
        c.fill(ring(o, 34, 4), rgb(0xE9A020));
        c.fill(starShape(o, 22), rgb(0xFFE27A));
        // Removing a copy shifted up and left leaves only slivers along the star's lower right
        // edges, which look like shadow.
        c.fill(subtract(starShape(o, 22), translate(starShape(o, 22), {-2, -3})), rgb(0xD98A10));
        c.fill(arc(o, 40, 5, 3.6f, 4.4f), {1, 1, 1, 0.6f});
        save(ctx, c, "coin");
    }
    {
        Canvas c(128, 128);
        // With y downwards, angles from pi to 2 pi trace the upper half circle. It ends at x = 64
        // - 22 = 42 and 64 + 22 = 86, where the legs stand. The legs run down to y = 68 behind a
        // body that starts at 52, so the body is filled after them.
        Sdf shackle = arc({64, 50}, 22, 10, 3.14159f, 6.28318f);
        Sdf legs = unite(box({42, 58}, {5, 10}), box({86, 58}, {5, 10}));
        Sdf body = box({64, 82}, {38, 30}, 10);
        c.fill(offset(unite({shackle, legs, body}), 5), kInk);
        c.fill(unite(shackle, legs), rgb(0xB8C0CC));
        c.fill(body, shaded(rgb(0xFFC93C), 52, 112));
        c.fill(unite(circle({64, 76}, 8), box({64, 90}, {4, 10}, 2)), kInk);
        c.fill(box({64, 58}, {30, 3}, 3), {1, 1, 1, 0.35f});
        save(ctx, c, "lock");
    }
    {
        Canvas c(128, 128);
        Sdf disc = circle({64, 64}, 50);
        c.fill(offset(disc, 5), kInk);
        c.fill(disc, shaded(rgb(0x4CC75A), 14, 114));
        Sdf check = unite(capsule({38, 66}, {56, 84}, 8), capsule({56, 84}, {92, 44}, 8));
        c.fill(offset(check, 3), shade(rgb(0x4CC75A), 0.6f));
        c.fill(check, kWhiteC);
        save(ctx, c, "tick");
    }
    // One shape and outline serve both states, so a full star can replace an empty one without a
    // jump.
    for (bool full : {false, true}) {
        Canvas c(128, 128);
        Sdf s = starShape({64, 68}, 54);
        c.fill(offset(s, 5), kInk);
        if (full) {
            c.fill(s, shaded(rgb(0xFFC93C), 14, 118));
            c.fill(starShape({64, 68}, 34), {1, 0.93f, 0.55f, 0.55f});
        } else {
            c.fill(s, rgb(0x5C6180));
            // Set 4 pixels lower than the outer star, this leaves a broader rim at the top and
            // makes the empty star look sunken.
            c.fill(starShape({64, 72}, 36), rgb(0x4A4E69));
        }
        save(ctx, c, full ? "star_full" : "star_empty");
    }

    // ---- button glyphs (white) ----------------------------------------------------------------------
    icon(ctx, "pause", unite(box({46, 64}, {11, 32}, 5), box({82, 64}, {11, 32}, 5)));
    // Angle 0 points right, so -0.9 to 0.9 radians opens the waves away from the speaker.
    icon(ctx, "sound_on", unite({speaker(), arc({64, 64}, 16, 7, -0.9f, 0.9f), arc({64, 64}, 32, 7, -0.9f, 0.9f)}));
    icon(ctx, "sound_off", unite({speaker(), capsule({76, 50}, {104, 78}, 5), capsule({76, 78}, {104, 50}, 5)}));
    // The door cut reaches y = 110, past the wall's end at 108, so no strip of wall is left
    // beneath it.
    icon(ctx, "home",
         subtract(unite(offset(polygon({{64, 20}, {108, 60}, {20, 60}}), 3), box({64, 80}, {30, 28}, 4)),
                  box({64, 96}, {9, 14}, 3)));
    // The arrow head carries on from the arc's end at -1.0 radians: its direction is the tangent
    // there, and its base centre, about (82.5, 42), falls close to that end at (80, 41).
    icon(ctx, "retry", unite(arc({64, 66}, 30, 12, -1.0f, 4.1f), arrowHead({64, 30}, {-0.84f, -0.54f}, 22)));
    icon(ctx, "next", unite(capsule({28, 64}, {78, 64}, 8), arrowHead({104, 64}, {1, 0}, 30)));
    icon(ctx, "close", unite(capsule({38, 38}, {90, 90}, 10), capsule({38, 90}, {90, 38}, 10)));
    icon(ctx, "video", unite(box({54, 64}, {34, 26}, 8), offset(polygon({{82, 64}, {106, 46}, {106, 82}}), 3)));
    // The function is a half-plane whose inside is above y = 50, so just the top of the ring
    // remains as a handle. Its cut ends disappear into the bag, which starts at y = 46.
    icon(ctx, "shop",
         unite(subtract(box({64, 78}, {38, 32}, 8), starShape({64, 80}, 16)),
               intersect(ring({64, 46}, 18, 8), [](Vec2 p) { return p.y - 50; })));

    // ---- item icons (in colour) ---------------------------------------------------------------------
    {
        Canvas c(128, 128);
        Sdf boxS = box({64, 82}, {38, 28}, 5), lid = box({64, 50}, {44, 10}, 5);
        Sdf bow = unite(
            {polygon({{64, 40}, {36, 22}, {38, 44}}), polygon({{64, 40}, {92, 22}, {90, 44}}), circle({64, 40}, 7)});
        c.fill(offset(unite({boxS, lid, bow}), 5), kInk);
        c.fill(boxS, shaded(rgb(0xEE4B4B), 54, 110));
        c.fill(lid, rgb(0xFF6B6B));
        // The ribbon strip is longer than the gift; the intersection trims it to the box and lid.
        c.fill(intersect(unite(boxS, lid), box({64, 76}, {8, 40})), rgb(0xFFD24A));
        c.fill(bow, rgb(0xFFD24A));
        save(ctx, c, "icon_gift");
    }
    {
        Canvas c(128, 128);
        Sdf page = box({64, 70}, {44, 40}, 8);
        c.fill(offset(page, 5), kInk);
        c.fill(page, kWhiteC);
        // Cutting the page itself with a half-plane at y = 48 lets the header keep the page's
        // rounded top corners.
        c.fill(intersect(page, [](Vec2 p) { return p.y - 48; }), rgb(0xEE4B4B));
        for (float x : {44.0f, 84.0f}) {
            c.fill(offset(capsule({x, 22}, {x, 40}, 5), 4), kInk);
            c.fill(capsule({x, 22}, {x, 40}, 5), rgb(0xB8C0CC));
        }
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                c.fill(box({37 + k * 18.0f, 62 + r * 15.0f}, {6, 5}, 2),
                       r == 2 && k == 3 ? rgb(0xEE4B4B) : rgb(0xC7CCE0));
        save(ctx, c, "icon_calendar");
    }
    icon(ctx, "speed", offset(polygon({{74, 12}, {34, 70}, {60, 70}, {50, 116}, {96, 52}, {68, 52}, {82, 12}}), 2),
         rgb(0xFFD24A));
    {
        Canvas c(128, 128);
        Sdf a = rotatedBox({60, 52}, {48, 11}, -0.35f), b = rotatedBox({68, 80}, {48, 11}, -0.35f);
        // The planks lie about 29 pixels apart across their width and are 22 thick. The gap of 7
        // is less than two outlines of 5, so ink fills it and they read as one stack.
        c.fill(offset(unite(a, b), 5), kInk);
        for (const Sdf& s : {b, a}) {
            c.fill(offset(s, 2), rgb(0x8A5A35));
            c.fill(s, rgb(0xD9A066));
        }
        c.fill(intersect(a, rotatedBox({60, 52}, {40, 2}, -0.35f)), rgb(0xB87A45));
        c.fill(intersect(b, rotatedBox({68, 80}, {40, 2}, -0.35f)), rgb(0xB87A45));
        save(ctx, c, "icon_plank");
    }
    {
        Canvas c(128, 128);
        Sdf fist = unite(box({66, 50}, {36, 32}, 26), circle({34, 64}, 16));
        Sdf cuff = box({68, 96}, {26, 16}, 6);
        c.fill(offset(unite(fist, cuff), 5), kInk);
        // Filled before the fist, which then covers the cuff's top edge: the cuff starts at y = 80
        // and the fist ends at 82.
        c.fill(cuff, rgb(0xF5F5F5));
        c.fill(box({68, 96}, {26, 3}), rgb(0xC7CCE0));
        c.fill(fist, shaded(rgb(0xEE4B4B), 18, 82));
        // The thumb has the fist's colour, so this crease along its right side is what sets it
        // apart.
        c.fill(arc({34, 64}, 16, 3, -1.2f, 1.6f), shade(rgb(0xEE4B4B), 0.7f));
        c.fill(box({74, 34}, {18, 6}, 6), {1, 1, 1, 0.35f});
        save(ctx, c, "icon_glove");
    }
    {
        Canvas c(128, 128);
        Sdf crown = offset(polygon({{18, 96}, {14, 40}, {42, 64}, {64, 28}, {86, 64}, {114, 40}, {110, 96}}), 2);
        Sdf balls = unite({circle({14, 38}, 7), circle({64, 24}, 7), circle({114, 38}, 7)});
        c.fill(offset(unite(crown, balls), 5), kInk);
        c.fill(crown, shaded(rgb(0xFFC93C), 28, 98));
        c.fill(balls, rgb(0xFFE27A));
        c.fill(box({64, 90}, {46, 6}), rgb(0xD98A10));
        for (Vec2 p : {Vec2{40, 78}, Vec2{64, 74}, Vec2{88, 78}}) c.fill(circle(p, 6), rgb(0xEE4B4B));
        save(ctx, c, "icon_crown");
    }

    // ---- settings -----------------------------------------------------------------------------------
    {
        // Eight teeth stand 45 degrees apart (0.785398 radians), centred 40 pixels out and turned
        // by their own angle to face outwards. They reach in to 40 - 9 = 31, overlapping the ring
        // so that all merge.
        std::vector<Sdf> teeth{ring({64, 64}, 29, 16)};
        for (int i = 0; i < 8; ++i)
            teeth.push_back(rotatedBox({64 + 40 * std::cos(i * 0.785398f), 64 + 40 * std::sin(i * 0.785398f)}, {9, 10},
                                       i * 0.785398f));
        icon(ctx, "gear", subtract(unite(teeth), circle({64, 64}, 13)));
    }
    icon(ctx, "music",
         unite({circle({42, 92}, 15), circle({90, 82}, 15), capsule({54, 92}, {54, 34}, 5),
                capsule({102, 82}, {102, 24}, 5), offset(polygon({{54, 30}, {102, 20}, {102, 36}, {54, 46}}), 2)}));
    icon(ctx, "fullscreen",
         unite({capsule({24, 24}, {50, 24}, 6), capsule({24, 24}, {24, 50}, 6), capsule({104, 24}, {78, 24}, 6),
                capsule({104, 24}, {104, 50}, 6), capsule({24, 104}, {50, 104}, 6), capsule({24, 104}, {24, 78}, 6),
                capsule({104, 104}, {78, 104}, 6), capsule({104, 104}, {104, 78}, 6)}));
    icon(ctx, "vsync",
         unite({subtract(box({64, 56}, {44, 32}, 8), box({64, 56}, {34, 22}, 3)), capsule({64, 90}, {64, 104}, 6),
                capsule({40, 108}, {88, 108}, 6), capsule({48, 58}, {60, 70}, 5), capsule({60, 70}, {82, 44}, 5)}));
    icon(ctx, "steer",
         unite({capsule({36, 64}, {92, 64}, 7), arrowHead({16, 64}, {-1, 0}, 26), arrowHead({112, 64}, {1, 0}, 26)}));
    // Colour-blind-safe look: an eye, a lens with its pupil.
    icon(ctx, "eye",
         unite(subtract(intersect(circle({64, 116}, 78), circle({64, 12}, 78)),
                        intersect(circle({64, 124}, 70), circle({64, 4}, 70))),
               circle({64, 64}, 16)));
    // Text size: a large letter beside a small one.
    icon(ctx, "textsize",
         unite({capsule({22, 26}, {74, 26}, 8), capsule({48, 26}, {48, 104}, 8), capsule({78, 62}, {110, 62}, 6),
                capsule({94, 62}, {94, 104}, 6)}));
    // Motion: speed lines behind a ball.
    icon(ctx, "motion",
         unite({circle({88, 64}, 22), capsule({16, 44}, {52, 44}, 6), capsule({10, 64}, {52, 64}, 6),
                capsule({16, 84}, {52, 84}, 6)}));
    // Keys: a keyboard's outline, two rows of keys and the space bar.
    {
        std::vector<Sdf> parts = {subtract(box({64, 64}, {54, 36}, 10), box({64, 64}, {45, 27}, 5)),
                                  capsule({44, 86}, {84, 86}, 5)};
        for (int i = 0; i < 5; ++i) parts.push_back(box({32 + i * 16.0f, 50}, {5, 5}, 2));
        // Starting at 40 rather than 32 shifts this row by half the 16-pixel spacing, so its keys
        // sit between those above.
        for (int i = 0; i < 4; ++i) parts.push_back(box({40 + i * 16.0f, 68}, {5, 5}, 2));
        icon(ctx, "keys", unite(parts));
    }
    // A globe: the ring, the equator and two parallels, the middle meridian and two curved ones.
    icon(ctx, "language",
         unite({subtract(circle({64, 64}, 46), circle({64, 64}, 38)), capsule({22, 64}, {106, 64}, 5),
                capsule({32, 42}, {96, 42}, 4), capsule({32, 86}, {96, 86}, 4), capsule({64, 20}, {64, 108}, 5),
                arc({24, 64}, 62, 5, -0.72f, 0.72f), arc({104, 64}, 62, 5, 2.42f, 3.86f)}));

    // ---- the program's icon for the desktop: two islands joined by a plank bridge over the water -----
    {
        Canvas c(256, 256);
        Sdf tile = box({128, 128}, {116, 116}, 44);
        c.fill(offset(tile, 6), kInk);
        c.fill(tile,
               [](Vec2 p) { return mix(rgb(0x7FD3FF), rgb(0x2F86E8), std::clamp((p.y - 12) / 232, 0.0f, 1.0f)); });
        Sdf left = intersect(tile, box({44, 176}, {60, 40}, 18));
        Sdf right = intersect(tile, box({212, 176}, {60, 40}, 18));
        // Growing or moving the islands pushes them past the tile again, so each layer is clipped
        // to it once more.
        c.fill(intersect(tile, offset(unite(left, right), 4)), kInk);
        c.fill(intersect(tile, translate(unite(left, right), {0, 14})), rgb(0xB0793E));
        c.fill(intersect(tile, unite(box({44, 166}, {60, 30}, 16), box({212, 166}, {60, 30}, 16))), rgb(0x5FCB4E));
        for (int i = 0; i < 5; ++i) {
            // Planks span x = 90 to 166 and so overlap both banks, at 104 and 152. Neighbours are
            // 4 pixels apart; each 3-pixel outline fills most of that gap yet stops 1 pixel short
            // of the previous plank's face.
            Sdf plank = box({96 + i * 16.0f, 160}, {6, 16}, 3);
            c.fill(offset(plank, 3), kInk);
            c.fill(plank, rgb(i % 2 ? 0xE0A45A : 0xF0B96A));
        }
        c.fill(circle({188, 66}, 26), rgb(0xFFE27A));
        save(ctx, c, "app_icon");
    }
}

} // namespace assetgen
