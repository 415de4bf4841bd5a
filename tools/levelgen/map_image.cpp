// Legend: blue water; green islands (sand for the start, light green for fork sides, grey for the
// finish); pale stripes are corridors (dark red where a path-change obstacle closes them); brown planks;
// yellow speed / orange glove pickup anchors (the first anchors drawn are gloves, so the colour only says
// "anchor"); grey rings are hammer sweeps; magenta bars are path-change boxes; black/white bar the finish
// line; the staircase is shaded from dark (step 1) to light (step 15); white dot the player, coloured dots
// the opponents (red path-finding, blue spline); coloured lines the spline paths (thin: switch paths);
// cyan dots the end places; a red cross the finish target.

#include "tools/levelgen/map_image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace levelgen {
namespace {

using namespace pw::level;
using pw::Vec3;

// Draws a level as a flat colour picture and saves it as a PNG. writeMap sizes a Canvas from the
// islands' bounds, paints the level's parts onto it layer by layer, then hands the pixel buffer to
// stb_image_write. Shapes arrive in world x and z, are turned into pixels by px and py, and end in
// put, which clips and blends. Nothing is sorted, so the order of calls in writeMap decides what
// lies on top.
struct Rgb {
    unsigned char r, g, b;
};

class Canvas {
public:
    // The extra pixel keeps the far edge inside the picture: 18 units at 6 pixels per unit give
    // 109 columns, 0 to 108. The buffer starts out zeroed, so it is black until fill runs.
    Canvas(float minX, float minZ, float maxX, float maxZ, int ppu)
        : minX_(minX), maxZ_(maxZ), ppu_(ppu), w_(static_cast<int>((maxX - minX) * ppu) + 1),
          h_(static_cast<int>((maxZ - minZ) * ppu) + 1), px_(static_cast<std::size_t>(w_) * h_ * 3) {}

    int width() const { return w_; }
    int height() const { return h_; }
    const unsigned char* data() const { return px_.data(); }

    float px(float x) const { return (x - minX_) * ppu_; }
    // Rows count downwards while z grows upwards, so the largest z lands on row 0.
    float py(float z) const { return (maxZ_ - z) * ppu_; }

    // Pixels outside the picture are dropped here, so the shape methods can run over the border
    // without checks of their own. Alpha moves each channel part of the way to the new colour: 90
    // towards 190 at 0.6 gives 150.
    void put(int x, int y, Rgb c, float alpha = 1) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        unsigned char* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        p[0] = static_cast<unsigned char>(p[0] + (c.r - p[0]) * alpha);
        p[1] = static_cast<unsigned char>(p[1] + (c.g - p[1]) * alpha);
        p[2] = static_cast<unsigned char>(p[2] + (c.b - p[2]) * alpha);
    }

    void fill(Rgb c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) put(x, y, c);
    }

    // A world-space rectangle over x and z.
    void rect(float x0, float z0, float x1, float z1, Rgb c, float alpha = 1) {
        const int a = static_cast<int>(std::floor(px(x0))), b = static_cast<int>(std::ceil(px(x1)));
        // The flip in py makes the larger z the top row. Rounding outwards keeps thin shapes
        // visible: a width of 2.4 pixels covers three or four columns.
        const int top = static_cast<int>(std::floor(py(z1))), bottom = static_cast<int>(std::ceil(py(z0)));
        for (int y = top; y < bottom; ++y)
            for (int x = a; x < b; ++x) put(x, y, c, alpha);
    }
    void box(const Box& bx, Rgb c, float alpha = 1) { rect(bx.min().x, bx.min().z, bx.max().x, bx.max().z, c, alpha); }

    void outline(const Box& bx, Rgb c) {
        const float x0 = px(bx.min().x), x1 = px(bx.max().x), y0 = py(bx.max().z), y1 = py(bx.min().z);
        linePx(x0, y0, x1, y0, c, 1);
        linePx(x1, y0, x1, y1, c, 1);
        linePx(x1, y1, x0, y1, c, 1);
        linePx(x0, y1, x0, y0, c, 1);
    }

    // Takes pixel coordinates, not world ones. Stepping along the longer axis leaves no gaps, and
    // the minimum of one step avoids dividing by zero when both ends coincide.
    void linePx(float x0, float y0, float x1, float y1, Rgb c, float thick) {
        const float len = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
        const int steps = std::max(1, static_cast<int>(len));
        // Half the thickness is truncated, so 1 draws a single pixel and 2 draws a three-pixel
        // square at each step.
        const int r = static_cast<int>(thick / 2);
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            const int x = static_cast<int>(x0 + (x1 - x0) * t), y = static_cast<int>(y0 + (y1 - y0) * t);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) put(x + dx, y + dy, c);
        }
    }
    void line(const Vec3& a, const Vec3& b, Rgb c, float thick) {
        linePx(px(a.x), py(a.z), px(b.x), py(b.z), c, thick);
    }

    // The centre is in world units but the radius is in pixels, so callers scale it by ppu
    // themselves.
    void disc(const Vec3& p, float radiusPx, Rgb c) {
        const float cx = px(p.x), cy = py(p.z);
        const int r = static_cast<int>(std::ceil(radiusPx));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (dx * dx + dy * dy <= radiusPx * radiusPx)
                    put(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy, c);
    }

    void ring(const Vec3& p, float radius, Rgb c) {
        // A circle's outline is about 6.28 times its radius, so this places roughly one dot per
        // pixel: radius 3 at 6 pixels per unit gives 108 dots. Small rings still get 24.
        const int n = std::max(24, static_cast<int>(radius * ppu_ * 6));
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * i / n;
            put(static_cast<int>(px(p.x + radius * std::cos(a))), static_cast<int>(py(p.z + radius * std::sin(a))), c);
        }
    }

private:
    // The world position of the picture's top-left corner; the other two bounds only set its size.
    float minX_, maxZ_;
    int ppu_, w_, h_;
    std::vector<unsigned char> px_;
};

// The path loop in writeMap takes the owner modulo 7, so the count there must follow this table's
// length.
const Rgb kPathColours[] = {{230, 60, 200},  {250, 250, 90},  {90, 240, 250}, {250, 150, 40},
                            {160, 110, 250}, {120, 250, 120}, {250, 110, 110}};

} // namespace

bool writeMap(const LevelData& L, const std::filesystem::path& file, int ppu) {
    // Inverted bounds, so the first island replaces both corners.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Island& is : L.islands) {
        lo = glm::min(lo, is.box.min());
        hi = glm::max(hi, is.box.max());
    }
    // With no islands the bounds are still inverted and cannot size a canvas.
    if (L.islands.empty()) return false;
    // Only islands set the bounds; whatever reaches more than this margin beyond them is cut off.
    const float m = 4;
    Canvas c(lo.x - m, lo.z - m, hi.x + m, hi.z + m, ppu);
    c.fill({40, 90, 170});

    for (const Island& is : L.islands) {
        Rgb col{70, 160, 80};
        if (is.role == IslandRole::Start) col = {200, 180, 120};
        if (is.role == IslandRole::Branch) col = {110, 190, 110};
        if (is.role == IslandRole::Finish) col = {150, 150, 150};
        c.box(is.box, col);
    }
    for (const Edge& e : L.edges) c.box(e.box, {30, 60, 30});
    for (std::size_t i = 0; i < L.corridors.size(); ++i) {
        // A corridor counts as closed when some path-change box refers to it by its index.
        const bool closed = std::any_of(L.pathChangeBoxes.begin(), L.pathChangeBoxes.end(),
                                        [&](const PathChangeBox& b) { return b.corridor == static_cast<int>(i); });
        c.box(L.corridors[i].box, closed ? Rgb{150, 40, 40} : Rgb{190, 220, 240},
              L.corridors[i].mainRoute ? 0.6f : 0.35f);
    }
    for (const BridgeEdge& e : L.bridgeEdges) c.box(e.box, {240, 220, 60});
    for (const PlankSpot& s : L.plankSpots)
        c.rect(s.position.x - 0.2f, s.position.z - 0.45f, s.position.x + 0.2f, s.position.z + 0.45f, {120, 70, 30});
    for (std::size_t i = 0; i < L.pickups.anchors.size(); ++i)
        c.disc(L.pickups.anchors[i], ppu * 0.5f,
               static_cast<int>(i) < L.pickups.boxingGloves ? Rgb{250, 140, 30} : Rgb{250, 240, 60});
    for (const Hammer& h : L.hammers) {
        c.ring(h.pivot, h.armLength, {60, 60, 60});
        // The second ring adds half the head's x size, so the pair marks the band between the
        // arm's end and the head's outer edge.
        c.ring(h.pivot, h.armLength + h.headSize.x / 2, {60, 60, 60});
        c.disc(h.pivot, ppu * 0.4f, {40, 40, 40});
    }
    for (const PathChangeBox& b : L.pathChangeBoxes) {
        c.box(b.trigger, {230, 40, 230}, 0.7f);
        c.outline(b.obstacle, {255, 60, 60});
    }
    // Finish line as a chequered bar.
    {
        const Box& v = L.finishLine.volume;
        const float cell = 0.5f;
        int k = 0;
        // The last cell is cut at the volume's edge: a bar 1.2 wide gets cells of 0.5, 0.5 and
        // 0.2.
        for (float x = v.min().x; x < v.max().x; x += cell, ++k)
            c.rect(x, v.min().z, std::min(x + cell, v.max().x), v.max().z,
                   (k % 2) ? Rgb{250, 250, 250} : Rgb{20, 20, 20});
    }
    for (const WinStep& s : L.winSteps) {
        // Step 1 gives 82 and step 15 gives 250. Step 16 would give 262, which wraps to 6 in a
        // byte, so a longer staircase needs a smaller factor.
        const unsigned char g = static_cast<unsigned char>(70 + 12 * s.number);
        c.box(s.box, {g, g, static_cast<unsigned char>(std::min(255, g + 20))});
        c.outline(s.box, {30, 30, 30});
    }
    // Colour each path by the spline index that owns it; switch paths are drawn thin.
    std::vector<int> owner(L.paths.size(), 0);
    std::vector<char> extra(L.paths.size(), 0);
    const Opponents& o = L.opponents;
    // Paths that no spline or switch claims keep owner 0 and share the first colour.
    for (std::size_t k = 0; k < o.splinePaths.size(); ++k)
        if (o.splinePaths[k] < static_cast<int>(L.paths.size())) owner[o.splinePaths[k]] = static_cast<int>(k);
    // Runs after the spline pass, so a path listed in both takes the switch's owner and is drawn
    // thin.
    for (std::size_t k = 0; k < o.switches.size(); ++k)
        for (const PathSwitch& sw : o.switches[k])
            if (sw.path < static_cast<int>(L.paths.size())) owner[sw.path] = static_cast<int>(k), extra[sw.path] = 1;
    for (std::size_t p = 0; p < L.paths.size(); ++p) {
        const auto& pts = L.paths[p].points;
        // Starts at the second point, so a path with fewer than two points draws nothing.
        for (std::size_t i = 1; i < pts.size(); ++i)
            c.line(pts[i - 1], pts[i], kPathColours[owner[p] % 7], extra[p] ? 1.0f : 2.0f);
    }
    for (const Vec3& e : L.finishLine.endPlaces) c.disc(e, ppu * 0.35f, {60, 230, 230});
    for (std::size_t i = 0; i < L.opponents.slots.size(); ++i) {
        // A slot beyond the end of the roster is drawn red, like a path-finding opponent.
        const bool spline = i < L.opponents.roster.size() && L.opponents.roster[i] == OpponentKind::SplinePath;
        c.disc(L.opponents.slots[i].position, ppu * 0.5f, spline ? Rgb{40, 80, 250} : Rgb{230, 40, 40});
    }
    c.disc(L.marks.playerStart, ppu * 0.6f, {255, 255, 255});
    const Vec3 t = L.marks.posTaget;
    c.line(t + Vec3(-0.6f, 0, -0.6f), t + Vec3(0.6f, 0, 0.6f), {250, 30, 30}, 2);
    c.line(t + Vec3(-0.6f, 0, 0.6f), t + Vec3(0.6f, 0, -0.6f), {250, 30, 30}, 2);

    // Rows are packed without padding, so the stride is three bytes times the width. The library
    // returns zero on failure.
    return stbi_write_png(file.string().c_str(), c.width(), c.height(), 3, c.data(), c.width() * 3) != 0;
}

} // namespace levelgen
