#pragma once
// A small software painter for the generated pictures: premultiplied float RGBA canvases, shapes given as
// signed distance functions (negative inside, in pixels), anti-aliased by coverage of one pixel width, and
// tileable noise for textures. Everything is deterministic: no clock, no global random state.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace assetgen {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
Color rgb(int hex, float alpha = 1.0f);
Color mix(Color a, Color b, float t);
Color shade(Color c, float factor); // factor < 1 darkens, > 1 lightens towards white

using Sdf = std::function<float(Vec2)>;

// Primitives. Angles in radians; y grows downwards as in the image.
Sdf circle(Vec2 c, float r);
Sdf box(Vec2 c, Vec2 half, float radius = 0);
Sdf capsule(Vec2 a, Vec2 b, float r);
Sdf polygon(std::vector<Vec2> pts); // any simple polygon
Sdf star(Vec2 c, int points, float outer, float inner, float rotation = 0);
Sdf ring(Vec2 c, float r, float thickness);
// An arc of a ring from angle a0 to a1 (clockwise on screen), with round caps.
Sdf arc(Vec2 c, float r, float thickness, float a0, float a1);

Sdf unite(Sdf a, Sdf b);
Sdf unite(std::vector<Sdf> parts);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf offset(Sdf a, float by); // grow (by > 0) or shrink
Sdf translate(Sdf a, Vec2 by);

class Canvas {
public:
    Canvas(int w, int h, Color clear = {0, 0, 0, 0});
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }

    // Paints colour where the shape covers a pixel.
    void fill(const Sdf& shape, Color c);
    // Paints a colour that varies over the picture (gradients, noise) where the shape covers.
    void fill(const Sdf& shape, const std::function<Color(Vec2)>& paint);
    // The house look: a soft dark outline of `outline` pixels around the shape, then the fill.
    void outlined(const Sdf& shape, Color fillColor, Color outlineColor, float outline);
    // Sets every pixel from a function of the pixel centre (textures).
    void paint(const std::function<Color(Vec2)>& f);

    [[nodiscard]] Color at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    void set(int x, int y, Color c) { px_[static_cast<size_t>(y) * w_ + x] = c; }

    [[nodiscard]] std::vector<unsigned char> rgba8() const;
    bool savePng(const std::filesystem::path& file) const;

private:
    int w_, h_;
    std::vector<Color> px_; // premultiplied
};

// Seeded random numbers that give the same sequence on every platform (std distributions do not).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E5ull) {}
    uint32_t next();
    float uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t s_;
};

// Value noise that repeats every `period` lattice cells in x and y, so a texture built from it tiles.
class TileNoise {
public:
    TileNoise(uint64_t seed, int period);
    [[nodiscard]] float at(float x, float y) const; // 0..1, x and y in lattice cells
    // Octaves of doubling frequency; the period doubles too, so the sum still tiles.
    [[nodiscard]] float fbm(float x, float y, int octaves) const;
    [[nodiscard]] int period() const { return period_; }

private:
    [[nodiscard]] float lattice(int x, int y, int period) const;
    [[nodiscard]] float valueAt(float x, float y, int period) const;
    uint64_t seed_;
    int period_;
};

// Distance to the nearest of a few jittered points per cell, tiling every `period` cells (water cells).
float tileWorley(uint64_t seed, int period, float x, float y, float* second = nullptr);

} // namespace assetgen
