#include "platform/render/mip_chain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pw {

namespace {

struct Tap {
    int first, second; // texels along one axis
    int weight;        // of the second, in 1/256
};

// Where each texel of a `to`-long row samples a `from`-long one.
std::vector<Tap> tapsAlong(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        // The arithmetic of the blit it stands for, in single precision, so odd sizes land where it does.
        const float at = (float(i) + 0.5f) * float(from) / float(to) - 0.5f;
        const float whole = std::floor(at);
        const int first = int(whole);
        const int weight = int(std::nearbyint((at - whole) * 256.0f)); // 256 (a fraction near 1) takes the second
        taps[static_cast<std::size_t>(i)] = {std::clamp(first, 0, from - 1), std::clamp(first + 1, 0, from - 1),
                                             weight};
    }
    return taps;
}

int lerp(int a, int b, int w) { return (a * (256 - w) + b * w + 128) >> 8; }

} // namespace

MipLevel halveForMip(const unsigned char* rgba, int width, int height) {
    MipLevel out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    if (width <= 1 && height <= 1) {
        std::copy(rgba, rgba + 4, out.rgba.begin());
        return out;
    }
    const std::vector<Tap> xs = tapsAlong(width, out.width), ys = tapsAlong(height, out.height);
    const std::size_t stride = std::size_t(width) * 4;
    unsigned char* d = out.rgba.data();
    for (const Tap& y : ys) {
        const unsigned char* row0 = rgba + std::size_t(y.first) * stride;
        const unsigned char* row1 = rgba + std::size_t(y.second) * stride;
        for (const Tap& x : xs) {
            const std::size_t a = std::size_t(x.first) * 4, b = std::size_t(x.second) * 4;
            for (std::size_t c = 0; c < 4; ++c) {
                const int top = lerp(row0[a + c], row0[b + c], x.weight);
                const int bottom = lerp(row1[a + c], row1[b + c], x.weight);
                *d++ = static_cast<unsigned char>(lerp(top, bottom, y.weight));
            }
        }
    }
    return out;
}

} // namespace pw
