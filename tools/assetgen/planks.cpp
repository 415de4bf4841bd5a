// Plank skins: the data (skins.json), a tileable wood texture per skin for the planks in races
// (skin_<i>.png, 128x32, the grain runs along x), and two shop pictures: a short bridge going into the
// distance (preview_<i>.png) and a carried stack of planks (icon_<i>.png).

#include "tools/assetgen/generators.h"
#include "tools/assetgen/look.h"

#include <cstdio>

namespace assetgen {

namespace {

struct Skin {
    const char* name;
    std::array<float, 3> color, stripe;
    int openLevel, price;
};

// The level at which each skin opens grows strictly; the first is open from the start.
const Skin kSkins[] = {
    {"Oak", {0.78f, 0.55f, 0.32f}, {0.60f, 0.38f, 0.20f}, 0, 0},
    {"Birch", {0.93f, 0.84f, 0.66f}, {0.35f, 0.62f, 0.85f}, 3, 250},
    {"Cherry", {0.72f, 0.32f, 0.22f}, {0.98f, 0.90f, 0.72f}, 7, 500},
    {"Mint", {0.55f, 0.85f, 0.70f}, {1.00f, 1.00f, 1.00f}, 12, 750},
    {"Candy", {0.98f, 0.60f, 0.75f}, {1.00f, 1.00f, 1.00f}, 18, 1000},
    {"Ocean", {0.25f, 0.55f, 0.85f}, {1.00f, 0.85f, 0.25f}, 26, 1250},
    {"Ebony", {0.25f, 0.20f, 0.22f}, {0.95f, 0.75f, 0.20f}, 35, 1500},
    {"Sunbeam", {0.98f, 0.78f, 0.25f}, {0.85f, 0.45f, 0.15f}, 45, 2000},
};

constexpr int kTexW = 128, kTexH = 32;

float wrapDelta(float d, float period) {
    d = std::fmod(d, period);
    if (d > period / 2) d -= period;
    if (d < -period / 2) d += period;
    return d;
}

Canvas woodTexture(const Skin& s, uint64_t seed) {
    Canvas c(kTexW, kTexH);
    TileNoise warp(seed, 4), fine(seed ^ 0xF1, 8);
    Rng rng(seed);
    struct Knot {
        float x, y, r;
    };
    Knot knots[2] = {{rng.range(0, kTexW), rng.range(8, 24), rng.range(2.5f, 4)},
                     {rng.range(0, kTexW), rng.range(6, 26), rng.range(2, 3)}};
    Color base = fromRgb(s.color), stripe = fromRgb(s.stripe);
    c.paint([&](Vec2 p) {
        float u = p.x / kTexW, v = p.y / kTexH;
        // Grain: a whole number of lines across the width, bent by noise that repeats over the tile.
        float bend = warp.fbm(u * 4, v * 4, 3) * 3.0f;
        for (const Knot& k : knots) {
            float dx = wrapDelta(p.x - k.x, kTexW), dy = wrapDelta(p.y - k.y, kTexH);
            float d = std::sqrt(dx * dx * 0.12f + dy * dy);
            bend += 2.5f * std::exp(-d / (k.r * 1.6f));
        }
        float grain = 0.5f + 0.5f * std::sin((v * 6 + bend) * 6.2831853f);
        float speck = fine.fbm(u * 8, v * 8, 2);
        Color col = shade(base, 0.86f + 0.16f * grain + 0.10f * (speck - 0.5f));
        for (const Knot& k : knots) {
            float dx = wrapDelta(p.x - k.x, kTexW), dy = wrapDelta(p.y - k.y, kTexH);
            float d = std::sqrt(dx * dx * 0.25f + dy * dy);
            if (d < k.r) col = shade(base, 0.62f + 0.2f * (d / k.r));
        }
        // A painted band along the middle, a little worn.
        float band = std::clamp(4.0f - std::fabs(p.y - kTexH / 2.0f), 0.0f, 1.0f);
        float wear = std::clamp((fine.fbm(u * 8 + 3, v * 8, 3) - 0.26f) * 6, 0.0f, 1.0f);
        col = mix(col, shade(stripe, 0.95f + 0.1f * grain), band * wear * 0.9f);
        // The board's long edges are a touch darker; both edges darken, so tiles stacked across still meet.
        float edge = std::min(p.y, kTexH - p.y);
        if (edge < 2) col = shade(col, 0.8f + 0.1f * edge);
        col.a = 1;
        return col;
    });
    return c;
}

Color sample(const Canvas& tex, float u, float v) {
    int x = ((static_cast<int>(std::floor(u * tex.width())) % tex.width()) + tex.width()) % tex.width();
    int y = std::clamp(static_cast<int>(v * tex.height()), 0, tex.height() - 1);
    return tex.at(x, y);
}

// One plank seen from above and in front: a textured top between x0..x1 at height y (its front edge), a
// depth in pixels, and a darker front face.
void plank(Canvas& c, const Canvas& tex, float cx, float y, float halfW, float depth, float face, float skew) {
    Sdf top =
        polygon({{cx - halfW + skew, y - depth}, {cx + halfW + skew, y - depth}, {cx + halfW, y}, {cx - halfW, y}});
    Sdf front = box({cx, y + face / 2}, {halfW, face / 2});
    c.fill(offset(unite(top, front), 4), kInk);
    c.fill(top, [&](Vec2 p) {
        float v = std::clamp((y - p.y) / depth, 0.0f, 1.0f);
        float u = (p.x - (cx - halfW + skew * v)) / (2 * halfW);
        return shade(sample(tex, u, 1 - v), 1.05f);
    });
    c.fill(front, [&](Vec2 p) { return shade(sample(tex, (p.x - cx + halfW) / (2 * halfW), 0.2f), 0.68f); });
    c.fill(box({cx, y - depth + 2.5f}, {halfW - 6, 1.2f}), {1, 1, 1, 0.25f});
}

} // namespace

void makePlanks(Context& ctx) {
    std::string json = "[\n";
    int i = 0;
    for (const Skin& s : kSkins) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "  {\"name\": \"%s\", \"color\": %s, \"stripe\": %s, \"openLevel\": %d, \"price\": %d}%s\n",
                      s.name, jsonColor(s.color).c_str(), jsonColor(s.stripe).c_str(), s.openLevel, s.price,
                      i + 1 < static_cast<int>(std::size(kSkins)) ? "," : "");
        json += line;

        const std::string n = std::to_string(i);
        Canvas tex = woodTexture(s, ctx.stream(0x5C1 + i));
        ctx.wrote(tex.savePng(ctx.out / "planks" / ("skin_" + n + ".png")), ctx.out / "planks" / ("skin_" + n));

        // Preview: five planks of a bridge, narrowing as they go away.
        Canvas preview(256, 256);
        for (int k = 4; k >= 0; --k) {
            float scale = 1.0f - 0.1f * k;
            plank(preview, tex, 128, 226 - k * 44 * (1 - 0.07f * k), 104 * scale, 20 * scale, 9 * scale, 0);
        }
        ctx.wrote(preview.savePng(ctx.out / "planks" / ("preview_" + n + ".png")),
                  ctx.out / "planks" / ("preview_" + n));

        // Icon: a stack of three planks, as a racer carries them.
        Canvas icon(256, 256);
        for (int k = 0; k < 3; ++k)
            plank(icon, tex, 128 + (k == 1 ? 8.0f : k == 2 ? -6.0f : 0.0f), 196 - k * 46, 96, 30, 14, 10);
        ctx.wrote(icon.savePng(ctx.out / "planks" / ("icon_" + n + ".png")), ctx.out / "planks" / ("icon_" + n));
        ++i;
    }
    json += "]\n";
    ctx.writeText("planks/skins.json", json);
}

} // namespace assetgen
