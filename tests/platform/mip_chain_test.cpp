// The CPU's mip levels: the arithmetic of each step, and the same bytes as the software rasterizer's own
// glGenerateMipmap, which the textures used before (what the player sees must not change with it).

#include "platform/render/mip_chain.h"
#include "platform/render/texture_cache.h"
#include "platform/window/window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pw {
namespace {

// One channel's values as four-byte texels (the others copy it, so each case checks all four).
std::vector<unsigned char> grey(const std::vector<int>& v) {
    std::vector<unsigned char> out;
    for (int x : v)
        for (int c = 0; c < 4; ++c) out.push_back(static_cast<unsigned char>(x));
    return out;
}

// Each level is half the one above, rounded down but at least one texel, so an odd side is sampled
// off the texel centres. Five texels become two, 2.5 apart: the first samples at 0.75 between
// texels 0 and 1, giving 0 * 0.25 + 100 * 0.75 = 75, and the second at 3.25, giving 0 * 0.75 + 200
// * 0.25 = 50. The square case pins the rounding order: its rows round to 1 and 2 and those to 2,
// where one plain average of the four would give 1.
TEST(MipChain, EachLevelIsTheBlitsBilinearSampleOfTheOneAbove) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<int> in;
        int outW, outH;
        std::vector<int> out;
    } cases[] = {
        {"a pair rounds half up", 2, 1, {0, 1}, 1, 1, {1}},
        {"a square rounds along x, then along y", 2, 2, {1, 0, 1, 2}, 1, 1, {2}},
        {"three take the middle one", 3, 1, {10, 20, 40}, 1, 1, {20}},
        {"five sample a quarter off each pair", 5, 1, {0, 100, 0, 0, 200}, 2, 1, {75, 50}},
        {"a column halves alone", 1, 3, {10, 20, 40}, 1, 1, {20}},
        {"an odd row of a square picture", 4, 3, {0, 0, 8, 8, 0, 0, 8, 8, 4, 4, 4, 4}, 2, 1, {0, 8}},
        {"a single texel stays", 1, 1, {7}, 1, 1, {7}},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> in = grey(c.in);
        const MipLevel got = halveForMip(in.data(), c.w, c.h);
        EXPECT_EQ(got.width, c.outW) << c.what;
        EXPECT_EQ(got.height, c.outH) << c.what;
        // Comparing whole vectors also checks that the level holds exactly its texels, with no
        // padding.
        EXPECT_EQ(got.rgba, grey(c.out)) << c.what;
    }
}

// A picture of noise, so every rounding shows.
std::shared_ptr<Image> noise(int w, int h, unsigned seed) {
    auto img = std::make_shared<Image>();
    img->width = w;
    img->height = h;
    img->rgba.resize(std::size_t(w) * h * 4);
    for (auto& b : img->rgba) {
        // The unsigned product wraps by definition, so a seed gives the same picture in every run.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the byte is taken from
        // higher up.
        b = static_cast<unsigned char>(seed >> 16);
    }
    return img;
}

// Reads one level back as tightly packed RGBA and reports its size through w and h. It leaves tex
// bound; a level that was never defined has size 0x0 and gives an empty vector.
std::vector<unsigned char> level(GLuint tex, int i, int& w, int& h) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> px(std::size_t(w) * std::size_t(h) * 4);
    // With an alignment of 8, a row of 37 texels (148 bytes) would be padded to 152 and overrun
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!px.empty()) glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(MipChain, TexturesHoldTheSoftwareRasterizersOwnMipmapsDownToOneTexel) {
    WindowOptions o;
    o.width = 64;
    o.height = 64;
    o.vsync = false;
    o.hidden = true;
    std::string err;
    auto window = Window::open(o, &err);
    if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        GTEST_SKIP() << "another driver filters its own mipmaps its own way: " << (renderer ? renderer : "?");
    // The game's picture sizes, odd ones on the way down (64x40 reaches 8x5), and odd from the start.
    const int sizes[][2] = {{256, 256}, {64, 40}, {256, 96},  {192, 192}, {37, 23},
                            {1, 7},     {300, 5}, {513, 257}, {1, 1}};
    TextureCache cache;
    for (const auto& [w, h] : sizes) {
        const auto img = noise(w, h, unsigned(w * 131 + h));
        GLuint driver = 0;
        glGenTextures(1, &driver);
        glBindTexture(GL_TEXTURE_2D, driver);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        const GLuint ours = cache.get(img);
        ASSERT_NE(ours, 0u);
        // A narrow picture reaches one texel on one side first: 1x7 goes on through 1x3 to 1x1, so
        // the loop ends only when both sides are down to one.
        for (int i = 0;; ++i) {
            int dw = 0, dh = 0, ow = 0, oh = 0;
            const auto want = level(driver, i, dw, dh);
            const auto got = level(ours, i, ow, oh);
            // The sizes must stop the test when they differ, because the byte loop below indexes
            // got by the length of want.
            ASSERT_EQ(ow, dw) << w << "x" << h << " level " << i;
            ASSERT_EQ(oh, dh) << w << "x" << h << " level " << i;
            std::size_t differ = 0;
            for (std::size_t b = 0; b < want.size(); ++b) differ += got[b] != want[b];
            EXPECT_EQ(differ, 0u) << "bytes that differ in " << w << "x" << h << " level " << i << " (" << dw << "x"
                                  << dh << ")";
            if (dw <= 1 && dh <= 1) break;
        }
        glDeleteTextures(1, &driver);
    }
    // Emptied while the window, and the GL context with it, still exists.
    cache.clear();
}

} // namespace
} // namespace pw
