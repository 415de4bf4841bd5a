// Level themes: three tileable 256x256 textures (island top, island side, water), sky and fog colours,
// and a round picture for the level progress bar. theme_<i>.json names the pictures by resource path.

#include "tools/assetgen/generators.h"
#include "tools/assetgen/look.h"

#include <cstdio>

namespace assetgen {

namespace {

// Texture side in pixels, and also the period at which wrapDist wraps.
constexpr int kTex = 256;

enum class Ground { Sand, Grass, Leaves, Snow, Dunes };
enum class Prop { Palm, Tree, AutumnTree, Pine, Cactus };

// One row of the theme table. Colours are packed hex integers that go through rgb before use;
// ground selects the pattern in topTexture and prop the figure in propShape.
struct Theme {
    const char* name;
    Ground ground;
    int top, side, water;
    int skyTop, skyHorizon, fog;
    Prop prop;
};

// A row's position is its number in the file names and in the "process" list, and it also picks
// the random stream. Reordering rows therefore renames the files and changes their patterns; a new
// row also needs an entry in "process" to be used in the cycle.
const Theme kThemes[] = {
    {"tropical", Ground::Sand, 0xF2D9A2, 0xD2AE7C, 0x2CC5CC, 0x3FA9F5, 0xBFEFFF, 0xCFF3FF, Prop::Palm},
    {"meadow", Ground::Grass, 0x79C447, 0x8A5A35, 0x3DA5E0, 0x4C9BEA, 0xD8F0FF, 0xE2F4FF, Prop::Tree},
    {"autumn", Ground::Leaves, 0xD6A341, 0x94553A, 0x2E8FA8, 0xF29A5A, 0xFFE3B8, 0xFBE6CC, Prop::AutumnTree},
    {"snow", Ground::Snow, 0xF1F6FC, 0x8A9AB3, 0x5BAFD9, 0x7FB8EE, 0xF0F7FF, 0xEEF4FA, Prop::Pine},
    {"desert", Ground::Dunes, 0xE9B56B, 0xC46E45, 0x31A8C8, 0xF5B74F, 0xFFEBC4, 0xFFEFD6, Prop::Cactus},
};

// Distance along one axis on the repeating tile, going whichever way round is shorter: 250 and 10
// are 16 apart, not 240. Both values must lie within 0..kTex.
float wrapDist(float a, float b) {
    float d = std::fabs(a - b);
    return std::min(d, kTex - d);
}

// Paints the ground colour pixel by pixel, then stamps small spots over it. The same theme and
// seed give the same picture, as the randomness comes from the seed alone.
Canvas topTexture(const Theme& t, uint64_t seed) {
    Canvas c(kTex, kTex);
    // The second number is the noise period. Scaling u and v by that number or a whole multiple of
    // it, as below, makes opposite edges of the tile meet.
    TileNoise n(seed, 4), fine(seed ^ 7, 16);
    Color base = rgb(t.top);
    c.paint([&](Vec2 p) {
        float u = p.x / kTex, v = p.y / kTex;
        float broad = n.fbm(u * 4, v * 4, 4), grit = fine.fbm(u * 16, v * 16, 2);
        Color col = shade(base, 0.9f + 0.16f * broad + 0.08f * (grit - 0.5f));
        if (t.ground == Ground::Grass || t.ground == Ground::Leaves) {
            // Blades: fine streaks leaning one way. The lean shifts x by one whole noise period over the
            // height of the tile, so the streaks still meet across the top and bottom edges.
            float blades = fine.at(u * 32 + v * 16, v * 16);
            col = shade(col, 0.94f + 0.12f * blades);
        } else if (t.ground == Ground::Dunes) {
            // Ten whole waves fit the height, so top and bottom join. Adding the broad noise bends
            // the ripples, and it tiles too.
            float ripple = std::sin((v * 10 + broad * 1.5f) * 6.2831853f);
            col = shade(col, 0.96f + 0.06f * ripple);
        } else if (t.ground == Ground::Snow) {
            // Bluish hollows appear where the broad noise exceeds 0.55: at 0.75 the mix is 0.4 *
            // 0.6 = 0.24, and it never passes 0.6.
            col = mix(col, rgb(0xDCE8F5), std::clamp((broad - 0.55f) * 2, 0.0f, 1.0f) * 0.6f);
        }
        col.a = 1;
        return col;
    });
    // Scattered details, wrapped at the edges so the texture still tiles.
    Rng rng(seed ^ 0xD07);
    int count = t.ground == Ground::Snow ? 60 : 45;
    for (int i = 0; i < count; ++i) {
        Vec2 q{rng.range(0, kTex), rng.range(0, kTex)};
        float r = rng.range(1.5f, 3.5f);
        Color col;
        // Sand, grass and leaves draw one more random number per spot than snow and dunes. Adding
        // or removing a draw moves the spots that follow.
        switch (t.ground) {
        case Ground::Sand: col = shade(base, rng.uniform() < 0.5f ? 0.8f : 1.15f); break;
        case Ground::Grass: col = rng.uniform() < 0.5f ? rgb(0xFFFFFF) : rgb(0xFFE14D); break;
        case Ground::Leaves:
            col = rng.uniform() < 0.5f ? rgb(0xE0552B) : rgb(0xF08A24);
            r += 1.5f;
            break;
        case Ground::Snow:
            col = rgb(0xFFFFFF);
            r *= 0.6f;
            break;
        case Ground::Dunes:
            col = shade(base, 0.78f);
            r *= 0.7f;
            break;
        }
        // Negative inside the spot, zero on its rim. Measuring each axis with wrapDist makes a
        // spot that crosses one edge reappear at the opposite one.
        c.fill([q, r](Vec2 p) { return length({wrapDist(p.x, q.x), wrapDist(p.y, q.y)}) - r; }, col);
    }
    return c;
}

// Same two stages as topTexture: banded rock first, then 30 wrapped pebbles over it.
Canvas sideTexture(const Theme& t, uint64_t seed) {
    Canvas c(kTex, kTex);
    TileNoise n(seed, 4), fine(seed ^ 3, 16);
    Color base = rgb(t.side);
    c.paint([&](Vec2 p) {
        float u = p.x / kTex, v = p.y / kTex;
        float warp = n.fbm(u * 4, v * 4, 3);
        // Strata: four bands over the tile, their borders wobbling with the noise.
        float band = std::sin((v * 4 + warp * 0.6f) * 6.2831853f);
        float grit = fine.fbm(u * 16, v * 16, 2);
        Color col = shade(base, 0.9f + 0.1f * band + 0.12f * (grit - 0.5f));
        // The sine stays above 0.82 for about a fifth of each cycle, which puts a thin bright seam
        // along the crest of each band.
        if (band > 0.82f) col = shade(col, 1.12f);
        col.a = 1;
        return col;
    });
    Rng rng(seed ^ 0x9EB);
    for (int i = 0; i < 30; ++i) {
        Vec2 q{rng.range(0, kTex), rng.range(0, kTex)};
        float rx = rng.range(3, 7), ry = rx * rng.range(0.6f, 0.9f);
        Color col = shade(base, rng.uniform() < 0.5f ? 0.75f : 1.2f);
        // Squashes the space so an ellipse becomes a circle, then scales back by ry to get roughly
        // pixels. With rx 5 and ry 4, a point 5 to the side gives 1 * 4 - 4 = 0, right on the rim.
        c.fill([=](Vec2 p) { return length({wrapDist(p.x, q.x) / rx, wrapDist(p.y, q.y) / ry}) * ry - ry; }, col);
    }
    return c;
}

Canvas waterTexture(const Theme& t, uint64_t seed) {
    Canvas c(kTex, kTex);
    TileNoise n(seed, 4);
    Color base = rgb(t.water);
    c.paint([&](Vec2 p) {
        float u = p.x / kTex, v = p.y / kTex;
        float f2 = 0;
        // The call also fills f2, the distance to the second nearest cell point, so it must come
        // before the line below. Six cells match the factor 6 on u and v, and the noise added to u
        // bends the cell borders.
        float f1 = tileWorley(seed, 6, u * 6 + n.fbm(u * 4, v * 4, 2) * 0.6f, v * 6, &f2);
        // Caustic lines where two cells meet; the broad noise gives deeper and shallower patches.
        float line = std::clamp(1 - (f2 - f1) * 9, 0.0f, 1.0f);
        // The constant 5 only shifts the noise sideways, so depth does not follow the warp above
        // and still tiles.
        float depth = n.fbm(u * 4 + 5, v * 4, 3);
        Color col = shade(base, 0.9f + 0.18f * depth);
        col = mix(col, shade(base, 1.55f), line * line * 0.75f);
        col.a = 1;
        return col;
    });
    return c;
}

// Draws the figure standing on base. Y grows downwards, so negative offsets rise from the ground,
// and parts drawn later cover earlier ones.
void propShape(Canvas& c, Prop prop, Vec2 base) {
    Color trunk = rgb(0x8A5A35);
    switch (prop) {
    case Prop::Palm: {
        c.outlined(capsule(base, base + Vec2{8, -34}, 4), trunk, kInk, 3);
        Vec2 top = base + Vec2{8, -36};
        for (float a : {-2.8f, -2.0f, -1.1f, -0.3f}) {
            // Fronds spread along a flattened ellipse, and the added 8 makes the outer ones droop:
            // -2.8 ends about 21 left and 4 below the top, -1.1 about 10 right and 3 above it.
            Vec2 tip = top + Vec2{std::cos(a) * 22, std::sin(a) * 12 + 8};
            c.outlined(capsule(top, tip, 4.5f), rgb(0x3FBF5A), kInk, 3);
        }
        break;
    }
    case Prop::Tree:
    case Prop::AutumnTree: {
        Color leaf = prop == Prop::Tree ? rgb(0x4DB848) : rgb(0xF0812A);
        c.outlined(box(base + Vec2{0, -10}, {4, 12}, 2), trunk, kInk, 3);
        // The three circles are joined before outlining, so ink runs round the whole crown and not
        // between its lobes.
        c.outlined(unite({circle(base + Vec2{0, -34}, 14), circle(base + Vec2{-10, -24}, 10),
                          circle(base + Vec2{10, -24}, 10)}),
                   leaf, kInk, 3);
        c.fill(circle(base + Vec2{-4, -40}, 4), shade(leaf, 1.3f));
        break;
    }
    case Prop::Pine: {
        c.outlined(box(base + Vec2{0, -6}, {4, 8}, 2), trunk, kInk, 3);
        Sdf tree = unite(polygon({base + Vec2{0, -50}, base + Vec2{14, -24}, base + Vec2{-14, -24}}),
                         polygon({base + Vec2{0, -38}, base + Vec2{19, -10}, base + Vec2{-19, -10}}));
        c.outlined(tree, rgb(0x2E8A5A), kInk, 3);
        // The snow cap follows the upper triangle's slopes exactly: halfway down from -50 to -24
        // its half width is 7 of 14.
        c.fill(polygon({base + Vec2{0, -50}, base + Vec2{7, -37}, base + Vec2{-7, -37}}), rgb(0xFFFFFF));
        break;
    }
    case Prop::Cactus: {
        Sdf cactus =
            unite({capsule(base, base + Vec2{0, -38}, 7), capsule(base + Vec2{0, -16}, base + Vec2{-13, -16}, 4),
                   capsule(base + Vec2{-13, -16}, base + Vec2{-13, -28}, 4),
                   capsule(base + Vec2{0, -22}, base + Vec2{12, -22}, 4),
                   capsule(base + Vec2{12, -22}, base + Vec2{12, -32}, 4)});
        c.outlined(cactus, rgb(0x55A84A), kInk, 3);
        break;
    }
    }
}

// Builds the badge from back to front: ink rim, sky, sun, sea, island, prop and a glassy edge.
// Sky, sun and sea are clipped to the disc, so they cannot spill over the rim.
Canvas progressPicture(const Theme& t) {
    Canvas c(128, 128);
    Vec2 o{64, 64};
    Sdf disc = circle(o, 56);
    c.fill(offset(disc, 5), kInk);
    c.fill(disc, shaded(mix(rgb(t.skyTop), rgb(t.skyHorizon), 0.2f), 8, 90, 0.2f));
    c.fill(intersect(disc, circle({92, 36}, 11)), rgb(0xFFF3B0));
    // A half plane, negative below y = 84, so the intersection keeps the lower part of the disc.
    Sdf sea = intersect(disc, [](Vec2 p) { return 84 - p.y; });
    c.fill(sea, rgb(t.water));
    c.fill(intersect(disc, capsule({20, 96}, {44, 96}, 1.5f)), shade(rgb(t.water), 1.4f));
    c.fill(intersect(disc, capsule({84, 106}, {104, 106}, 1.5f)), shade(rgb(t.water), 1.4f));
    Sdf island = box({64, 86}, {34, 9}, 6);
    c.fill(offset(island, 3), kInk);
    c.fill(island, rgb(t.side));
    c.fill(box({64, 80}, {34, 4}, 3.5f), rgb(t.top));
    // The ground slab's upper edge is at y = 76, so a base at 77 sinks the prop in by one pixel
    // and leaves no gap.
    propShape(c, t.prop, {64, 77});
    c.fill(ring(o, 56, 3), {1, 1, 1, 0.5f});
    return c;
}

// Formats a packed colour as a JSON array of three numbers with three decimals; alpha is left out.
std::string color3(int hex) {
    Color c = rgb(hex);
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%.3f, %.3f, %.3f]", c.r, c.g, c.b);
    return buf;
}

} // namespace

void makeThemes(Context& ctx) {
    std::string index = "{\n  \"themes\": [";
    int i = 0;
    for (const Theme& t : kThemes) {
        const std::string n = std::to_string(i), dir = "themes/";
        // One stream per theme; the textures vary it with ^ 1 and ^ 2 below, so top, side and
        // water do not share a pattern.
        uint64_t seed = ctx.stream(0x7E0 + i);
        ctx.wrote(topTexture(t, seed).savePng(ctx.out / (dir + "top_" + n + ".png")), ctx.out / (dir + "top_" + n));
        ctx.wrote(sideTexture(t, seed ^ 1).savePng(ctx.out / (dir + "side_" + n + ".png")),
                  ctx.out / (dir + "side_" + n));
        ctx.wrote(waterTexture(t, seed ^ 2).savePng(ctx.out / (dir + "water_" + n + ".png")),
                  ctx.out / (dir + "water_" + n));
        ctx.wrote(progressPicture(t).savePng(ctx.out / (dir + "progress_" + n + ".png")),
                  ctx.out / (dir + "progress_" + n));
        // Paths here carry no .png ending, unlike the files saved above. They must change together
        // with those file names, as both are spelled out by hand.
        std::string json = "{\n  \"name\": \"" + std::string(t.name) + "\",\n" + "  \"groundTop\": \"themes/top_" + n +
                           "\",\n" + "  \"groundBot\": \"themes/side_" + n + "\",\n" + "  \"water\": \"themes/water_" +
                           n + "\",\n" + "  \"skyTop\": " + color3(t.skyTop) + ",\n" +
                           "  \"skyHorizon\": " + color3(t.skyHorizon) + ",\n" + "  \"fog\": " + color3(t.fog) + ",\n" +
                           "  \"progress\": \"themes/progress_" + n + "\"\n}\n";
        ctx.writeText(dir + "theme_" + n + ".json", json);
        // The comma goes before each entry but the first, since JSON allows none after the last.
        index += std::string(i ? ", " : "") + "\"themes/theme_" + n + "\"";
        ++i;
    }
    // The cycle of themes, one slot per group of five levels, each an index into "themes".
    index += "],\n  \"process\": [0, 1, 2, 3, 4]\n}\n";
    ctx.writeText("themes/themes.json", index);
}

} // namespace assetgen
