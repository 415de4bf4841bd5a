/*
 * Renders shapes into float pixel buffers and supplies seeded noise for textures. The shape
 * functions return closures that map a point to a distance; the combinators wrap them, and nothing
 * is evaluated until Canvas::fill calls the result at each pixel centre. Fills composite in call
 * order onto premultiplied pixels, and savePng turns those back into straight 8-bit alpha through
 * rgba8. Random values follow from the seed given to Rng or to the noise functions, so equal seeds
 * and calls repeat the same result.
 */
#include "tools/assetgen/raster.h"

#include <stb_image_write.h>

namespace assetgen {

Color rgb(int hex, float alpha) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Both branches keep alpha. Above 1 the excess is the share of white mixed in: 1.14 moves each
// channel 14% of the way to white, and 2 or more gives pure white.
Color shade(Color c, float factor) {
    if (factor <= 1) return {c.r * factor, c.g * factor, c.b * factor, c.a};
    return mix(c, {1, 1, 1, c.a}, std::min(factor - 1, 1.0f));
}

// ---- shapes ----------------------------------------------------------------------------------------

Sdf circle(Vec2 c, float r) {
    return [=](Vec2 p) { return length(p - c) - r; };
}

// The radius is taken off the half size and given back at the end, so rounding the corners does
// not enlarge the box: with half.x 10 and radius 3, a point level with the centre and 10 to its
// right has qx = 3 and distance 3 - 3 = 0. The min term supplies the negative depth inside.
Sdf box(Vec2 c, Vec2 half, float radius) {
    return [=](Vec2 p) {
        float qx = std::fabs(p.x - c.x) - half.x + radius;
        float qy = std::fabs(p.y - c.y) - half.y + radius;
        float outside = length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf capsule(Vec2 a, Vec2 b, float r) {
    return [=](Vec2 p) {
        Vec2 pa = p - a, ba = b - a;
        // The floor on the divisor keeps coinciding ends from dividing by zero; h is then 0 and
        // the capsule becomes a circle.
        float h = std::clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f), 0.0f, 1.0f);
        return length(pa - ba * h) - r;
    };
}

// Keeps the smallest squared distance to an edge, with one root at the end, and flips the sign for
// each edge that a horizontal ray from p crosses. An odd count means inside, so the winding
// direction does not matter.
Sdf polygon(std::vector<Vec2> v) {
    return [v = std::move(v)](Vec2 p) {
        float d = dot(p - v[0], p - v[0]);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            Vec2 e = v[j] - v[i], w = p - v[i];
            Vec2 b = w - e * std::clamp(dot(w, e) / std::max(dot(e, e), 1e-9f), 0.0f, 1.0f);
            d = std::min(d, dot(b, b));
            // One declaration each: in a list of three the formatter reads `y < v[j].y, ... >` as a template.
            bool c1 = p.y >= v[i].y;
            // With >= at one end and < at the other, a vertex level with p is counted for one of
            // two edges passing through it, not both.
            bool c2 = p.y < v[j].y;
            bool c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Sdf star(Vec2 c, int points, float outer, float inner, float rotation) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back puts the first outer tip straight up, as y grows downwards. Five
        // points give a vertex every 36 degrees, outer and inner in turn.
        float a = rotation - 1.5707963f + i * 3.14159265f / points;
        float r = (i % 2 == 0) ? outer : inner;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(std::move(v));
}

Sdf ring(Vec2 c, float r, float thickness) {
    return [=](Vec2 p) { return std::fabs(length(p - c) - r) - thickness * 0.5f; };
}

Sdf arc(Vec2 c, float r, float thickness, float a0, float a1) {
    const float twoPi = 6.2831853f;
    float span = a1 - a0;
    Vec2 e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    Vec2 e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    return [=](Vec2 p) {
        Vec2 d = p - c;
        float rel = std::atan2(d.y, d.x) - a0;
        // fmod keeps the sign of its input, so a turn is added and reduced again: -pi/2 becomes
        // 3pi/2. As rel is never negative, an a1 below a0 would leave only the two caps.
        rel = std::fmod(std::fmod(rel, twoPi) + twoPi, twoPi);
        if (rel <= span) return std::fabs(length(d) - r) - thickness * 0.5f;
        return std::min(length(p - e0), length(p - e1)) - thickness * 0.5f;
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::min(a(p), b(p)); };
}

Sdf unite(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](Vec2 p) {
        float d = 1e9f;
        for (const auto& s : parts) d = std::min(d, s(p));
        return d;
    };
}

Sdf intersect(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}

// Negating b swaps its inside and outside. The edge is exact, but near a corner the value can fall
// short of the true distance, which shows when offset grows the result.
Sdf subtract(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}

Sdf offset(Sdf a, float by) {
    return [=](Vec2 p) { return a(p) - by; };
}

Sdf translate(Sdf a, Vec2 by) {
    return [=](Vec2 p) { return a(p - by); };
}

// ---- canvas ----------------------------------------------------------------------------------------

Canvas::Canvas(int w, int h, Color clear) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {
    Color pre{clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a};
    std::fill(px_.begin(), px_.end(), pre);
}

void Canvas::fill(const Sdf& shape, Color c) {
    fill(shape, [c](Vec2) { return c; });
}

void Canvas::fill(const Sdf& shape, const std::function<Color(Vec2)>& paint) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            // Coverage of a one-pixel-wide ramp across the edge: the distance field's own anti-aliasing.
            float cov = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
            if (cov <= 0) continue;
            Color c = paint(p);
            // paint returns straight colour, while the canvas holds premultiplied colour. A centre
            // 0.25 pixels inside the edge has coverage 0.75, which scales the paint's alpha before
            // it is laid over the old pixel.
            float a = c.a * cov;
            Color& d = px_[static_cast<size_t>(y) * w_ + x];
            d.r = c.r * a + d.r * (1 - a);
            d.g = c.g * a + d.g * (1 - a);
            d.b = c.b * a + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

void Canvas::outlined(const Sdf& shape, Color fillColor, Color outlineColor, float outline) {
    // The grown shape must come first: the fill then hides all of it but the rim. A translucent
    // fill would let the outline colour show through.
    fill(offset(shape, outline), outlineColor);
    fill(shape, fillColor);
}

void Canvas::paint(const std::function<Color(Vec2)>& f) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            Color c = f({x + 0.5f, y + 0.5f});
            px_[static_cast<size_t>(y) * w_ + x] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        }
}

std::vector<unsigned char> Canvas::rgba8() const {
    std::vector<unsigned char> out(px_.size() * 4);
    auto q = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        const Color& c = px_[i];
        // PNG stores straight alpha, so the colour is divided back out: a stored (0.5, 0, 0, 0.5)
        // becomes (255, 0, 0, 128). Near-zero alpha gives black instead of a division by zero.
        float inv = c.a > 1e-6f ? 1.0f / c.a : 0.0f;
        out[i * 4 + 0] = q(c.r * inv);
        out[i * 4 + 1] = q(c.g * inv);
        out[i * 4 + 2] = q(c.b * inv);
        out[i * 4 + 3] = q(c.a);
    }
    return out;
}

bool Canvas::savePng(const std::filesystem::path& file) const {
    auto data = rgba8();
    std::filesystem::create_directories(file.parent_path());
    return stbi_write_png(file.string().c_str(), w_, h_, 4, data.data(), w_ * 4) != 0;
}

// ---- randomness and noise --------------------------------------------------------------------------

uint32_t Rng::next() {
    // splitmix64: tiny, fast and well mixed for content generation.
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

static uint32_t hash3(uint64_t seed, int x, int y) {
    uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x8DA6B343ull) ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xD8163841ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

// The % operator keeps the sign of v, hence the second step: wrap(-1, 4) goes from -1 to 3, so
// cells left of the origin match those at the far side.
static int wrap(int v, int p) { return ((v % p) + p) % p; }

TileNoise::TileNoise(uint64_t seed, int period) : seed_(seed), period_(std::max(period, 1)) {}

float TileNoise::lattice(int x, int y, int period) const {
    // Adding the period to the seed gives each octave its own lattice. The 24 bits kept fit a
    // float exactly, so the result stays below 1.
    return (hash3(seed_ + static_cast<uint64_t>(period), wrap(x, period), wrap(y, period)) >> 8) / 16777216.0f;
}

float TileNoise::valueAt(float x, float y, int period) const {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // These weights flatten out at both ends of a cell, which avoids visible creases along the
    // lattice lines.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
    float c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float TileNoise::at(float x, float y) const { return valueAt(x, y, period_); }

float TileNoise::fbm(float x, float y, int octaves) const {
    float sum = 0, amp = 0.5f, norm = 0;
    int period = period_;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueAt(x, y, period);
        norm += amp;
        x *= 2;
        y *= 2;
        // Must double along with x and y: over a tile 4 cells wide, the second octave spans 8
        // cells and has to repeat after 8.
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

float tileWorley(uint64_t seed, int period, float x, float y, float* second) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float best = 1e9f, next = 1e9f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = ix + dx, cy = iy + dy;
            // The hash takes the wrapped cell but the point is placed from the unwrapped one, so
            // cells beyond the border repeat the pattern while their distances stay continuous
            // across the seam.
            uint32_t h = hash3(seed, wrap(cx, period), wrap(cy, period));
            float px = cx + (h & 0xFFFF) / 65536.0f, py = cy + (h >> 16) / 65536.0f;
            float d = length({x - px, y - py});
            if (d < best) {
                // The old best moves down to second place before it is replaced; otherwise the
                // runner-up would be lost.
                next = best;
                best = d;
            } else if (d < next) {
                next = d;
            }
        }
    if (second) *second = next;
    return best;
}

} // namespace assetgen
