#include "platform/render/text_raster.h"

#include "platform/render/fonts.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pw {
namespace {

// The label font, or null (with one warning) when it cannot be read.
const stbtt_fontinfo* mainFont() {
    static const stbtt_fontinfo* f = [] {
        const stbtt_fontinfo* r = fonts::info(fonts::Face::Main);
        if (!r) std::fprintf(stderr, "warning: label font %s could not be read\n", fonts::kBold);
        return r;
    }();
    return f;
}

// One character placed: the face that has it, at that face's own scale for the label's height.
struct Glyph {
    const stbtt_fontinfo* font;
    float scale;
    int cp;
};

} // namespace

constexpr float kMaxRasterWidth = 8192;

ImagePtr rasterizeText(const std::string& utf8, int pixelHeight, bool outline) {
    const stbtt_fontinfo* f = mainFont();
    if (!f || utf8.empty()) return nullptr;
    pixelHeight = std::clamp(pixelHeight, 1, 1024);
    // The same text the UI draws: characters no face has are U+FFFD, from the main face.
    std::vector<Glyph> glyphs;
    const float mainScale = stbtt_ScaleForPixelHeight(f, float(pixelHeight));
    for (char32_t cp : fonts::decode(fonts::drawable(utf8))) {
        const stbtt_fontinfo* fb =
            fonts::faceFor(cp) == fonts::Face::Fallback ? fonts::info(fonts::Face::Fallback) : nullptr;
        if (fb) glyphs.push_back({fb, stbtt_ScaleForPixelHeight(fb, float(pixelHeight)), int(cp)});
        else glyphs.push_back({f, mainScale, int(cp)});
    }
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(f, &ascent, &descent, &gap);
    const int pad = outline ? std::max(2, pixelHeight / 12) : 1;
    const int baseline = pad + int(std::ceil(ascent * mainScale));
    const int height = baseline + int(std::ceil(-descent * mainScale)) + pad;

    auto advance = [&](std::size_t i) {
        const Glyph& g = glyphs[i];
        int adv, lsb;
        stbtt_GetCodepointHMetrics(g.font, g.cp, &adv, &lsb);
        float a = adv * g.scale;
        if (i + 1 < glyphs.size() && glyphs[i + 1].font == g.font)
            a += g.scale * stbtt_GetCodepointKernAdvance(g.font, g.cp, glyphs[i + 1].cp);
        return a;
    };
    float penX = float(pad);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // No label is wider than a few screens: text past that (a name read from a file) is cut, so one
        // string cannot ask for a raster of gigabytes.
        if (penX + advance(i) > kMaxRasterWidth) {
            glyphs.resize(i);
            break;
        }
        penX += advance(i);
    }
    const int width = int(std::ceil(penX)) + pad;

    std::vector<unsigned char> cover(std::size_t(width) * height, 0);
    penX = float(pad);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(g.font, g.cp, g.scale, g.scale, &x0, &y0, &x1, &y1);
        int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> glyph(std::size_t(gw) * gh);
            stbtt_MakeCodepointBitmap(g.font, glyph.data(), gw, gh, gw, g.scale, g.scale, g.cp);
            int ox = int(std::lround(penX)) + x0, oy = baseline + y0;
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                    unsigned char& d = cover[std::size_t(ty) * width + tx];
                    d = std::max(d, glyph[std::size_t(y) * gw + x]);
                }
        }
        penX += advance(i);
    }

    auto img = std::make_shared<Image>();
    img->name = utf8;
    img->width = width;
    img->height = height;
    img->rgba.assign(std::size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float fill = cover[std::size_t(y) * width + x] / 255.0f;
            float rim = 0;
            if (outline) {
                // the rim is the glyph cover grown by `pad` pixels (a disc), so it follows the letter shape
                for (int dy = -pad; dy <= pad; ++dy)
                    for (int dx = -pad; dx <= pad; ++dx) {
                        if (dx * dx + dy * dy > pad * pad) continue;
                        int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                        rim = std::max(rim, cover[std::size_t(sy) * width + sx] / 255.0f);
                    }
            }
            float a = std::max(fill, rim * 0.85f);
            float lum = a > 0 ? fill / std::max(a, 1e-3f) : 1.0f;
            unsigned char* p = &img->rgba[(std::size_t(y) * width + x) * 4];
            // dark rim tinted blue-grey rather than black: softer against the bright palette
            p[0] = static_cast<unsigned char>(255 * (0.12f + 0.88f * lum));
            p[1] = static_cast<unsigned char>(255 * (0.14f + 0.86f * lum));
            p[2] = static_cast<unsigned char>(255 * (0.22f + 0.78f * lum));
            p[3] = static_cast<unsigned char>(255 * std::min(1.0f, a));
        }
    return img;
}

} // namespace pw
