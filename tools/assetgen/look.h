#pragma once
// Shared drawing style of the generated pictures: a soft deep outline around each silhouette, a gentle
// top-to-bottom shade on every fill, and the palette helpers that turn the data colours into paint.

#include "tools/assetgen/raster.h"

#include <array>
#include <string>

namespace assetgen {

inline const Color kInk = rgb(0x2B2440);

inline Color fromRgb(const std::array<float, 3>& c) { return {c[0], c[1], c[2], 1}; }

// A fill that is a little lighter at the top of its span [top, bottom].
inline std::function<Color(Vec2)> shaded(Color c, float top, float bottom, float amount = 0.14f) {
    return [=](Vec2 p) {
        float t = std::clamp((p.y - top) / std::max(bottom - top, 1.0f), 0.0f, 1.0f);
        return shade(c, 1.0f + amount - 2 * amount * t);
    };
}

// A part of a figure: its own thin darker rim, then the shaded fill.
inline void part(Canvas& c, const Sdf& s, Color col, float top, float bottom, float rim = 2.5f) {
    c.fill(offset(s, rim), shade(col, 0.62f));
    c.fill(s, shaded(col, top, bottom));
}

std::string jsonColor(const std::array<float, 3>& c);

} // namespace assetgen
