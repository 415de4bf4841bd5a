#include "platform/render/text_raster.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace pw {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

const Font& font() {
    static Font f = [] {
        Font r;
        std::ifstream in(kFontPath, std::ios::binary);
        r.data.assign(std::istreambuf_iterator<char>(in), {});
        r.ok = !r.data.empty() && stbtt_InitFont(&r.info, r.data.data(), stbtt_GetFontOffsetForIndex(r.data.data(), 0));
        if (!r.ok) std::fprintf(stderr, "warning: label font %s could not be read\n", kFontPath);
        return r;
    }();
    return f;
}

std::vector<int> decodeUtf8(const std::string& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int cp = '?', len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6 && i + 1 < s.size()) { cp = ((c & 0x1f) << 6) | (s[i + 1] & 0x3f); len = 2; }
        else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0f) << 12) | ((s[i + 1] & 0x3f) << 6) | (s[i + 2] & 0x3f);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3f) << 12) | ((s[i + 2] & 0x3f) << 6) | (s[i + 3] & 0x3f);
            len = 4;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

} // namespace

constexpr float kMaxRasterWidth = 8192;

ImagePtr rasterizeText(const std::string& utf8, int pixelHeight, bool outline) {
    const Font& f = font();
    if (!f.ok || utf8.empty()) return nullptr;
    pixelHeight = std::clamp(pixelHeight, 1, 1024);
    const float scale = stbtt_ScaleForPixelHeight(&f.info, float(pixelHeight));
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    const int pad = outline ? std::max(2, pixelHeight / 12) : 1;
    const int baseline = pad + int(std::ceil(ascent * scale));
    const int height = baseline + int(std::ceil(-descent * scale)) + pad;

    std::vector<int> cps = decodeUtf8(utf8);
    float penX = float(pad);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&f.info, cps[i], &adv, &lsb);
        // No label is wider than a few screens: text past that (a name read from a file) is cut, so one
        // string cannot ask for a raster of gigabytes.
        if (penX + adv * scale > kMaxRasterWidth) {
            cps.resize(i);
            break;
        }
        penX += adv * scale;
        if (i + 1 < cps.size()) penX += scale * stbtt_GetCodepointKernAdvance(&f.info, cps[i], cps[i + 1]);
    }
    const int width = int(std::ceil(penX)) + pad;

    std::vector<unsigned char> cover(std::size_t(width) * height, 0);
    penX = float(pad);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&f.info, cps[i], scale, scale, &x0, &y0, &x1, &y1);
        int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> glyph(std::size_t(gw) * gh);
            stbtt_MakeCodepointBitmap(&f.info, glyph.data(), gw, gh, gw, scale, scale, cps[i]);
            int ox = int(std::lround(penX)) + x0, oy = baseline + y0;
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                    unsigned char& d = cover[std::size_t(ty) * width + tx];
                    d = std::max(d, glyph[std::size_t(y) * gw + x]);
                }
        }
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&f.info, cps[i], &adv, &lsb);
        penX += adv * scale;
        if (i + 1 < cps.size()) penX += scale * stbtt_GetCodepointKernAdvance(&f.info, cps[i], cps[i + 1]);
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
