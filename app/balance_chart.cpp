// The balance chart: grouped bars of win % per band of ten levels, one bar per skill, with the figure on
// each bar, a grid every 20 %, the bands under the bars and a legend. Drawn on a plain white picture with
// the game's label font.
#include "app/balance_report.h"
#include "platform/core/resources.h"
#include "platform/render/text_raster.h"

#include <algorithm>
#include <cmath>

namespace plankway {

namespace {

struct Rgb {
    int r, g, b;
};

constexpr Rgb kInk{40, 44, 52}, kGrid{222, 226, 232}, kAxis{120, 126, 136};

Rgb skillColour(Skill s) {
    switch (s) {
    case Skill::Idle: return {150, 156, 166};
    case Skill::Novice: return {240, 150, 40};
    case Skill::Skilled: break;
    }
    return {40, 110, 200};
}

class Picture {
public:
    Picture(int w, int h) {
        img_.width = w;
        img_.height = h;
        img_.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    }
    const pw::Image& image() const { return img_; }

    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= img_.width || y >= img_.height || a <= 0) return;
        unsigned char* p = &img_.rgba[(static_cast<std::size_t>(y) * img_.width + x) * 4];
        const int to[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(std::lround(p[i] + (to[i] - p[i]) * a));
    }
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) blend(x, y, c, 1);
    }
    // Text with its left edge (align 0), centre (0.5) or right edge (1) at x and its middle at y.
    void text(const std::string& s, int x, int y, int height, Rgb c, float align = 0) {
        pw::ImagePtr glyphs = pw::rasterizeText(s, height, false);
        if (!glyphs || glyphs->empty()) return;
        const auto& px = glyphs->pixels();
        const int left = x - static_cast<int>(std::lround(glyphs->width * align));
        const int top = y - glyphs->height / 2;
        for (int gy = 0; gy < glyphs->height; ++gy)
            for (int gx = 0; gx < glyphs->width; ++gx)
                blend(left + gx, top + gy, c, px[(static_cast<std::size_t>(gy) * glyphs->width + gx) * 4 + 3] / 255.0f);
    }

private:
    pw::Image img_;
};

} // namespace

bool writeBalanceChart(const std::filesystem::path& file, const std::vector<BalanceRace>& races,
                       const BalanceSetup& setup) {
    const auto bands = balanceBands(setup);
    const int width = 1200, height = 720;
    const int left = 100, right = width - 40, top = 130, bottom = height - 100;
    Picture pic(width, height);
    pic.text("Win % per band of levels", left, 40, 34, kInk);
    pic.text(std::to_string(setup.seeds) + " seeds per level and skill, fresh profiles", left, 82, 22, kAxis);
    // The legend, top right.
    int lx = right;
    for (auto it = setup.skills.rbegin(); it != setup.skills.rend(); ++it) {
        const std::string name = skillName(*it);
        const int w = static_cast<int>(name.size()) * 13 + 40;
        lx -= w;
        pic.rect(lx, 72, lx + 22, 94, skillColour(*it));
        pic.text(name, lx + 30, 83, 22, kInk);
    }
    auto yOf = [&](double percent) { return bottom - static_cast<int>(std::lround((bottom - top) * percent / 100)); };
    for (int p = 0; p <= 100; p += 20) {
        pic.rect(left, yOf(p), right, yOf(p) + 1, p == 0 ? kAxis : kGrid);
        pic.text(std::to_string(p), left - 12, yOf(p), 20, kInk, 1);
    }
    pic.text("win %", left - 12, top - 26, 20, kAxis, 1);
    const double groupWidth = static_cast<double>(right - left) / static_cast<double>(bands.size());
    const double barWidth = groupWidth * 0.72 / static_cast<double>(std::max<std::size_t>(setup.skills.size(), 1));
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const double x0 = left + groupWidth * (static_cast<double>(b) + 0.14);
        for (std::size_t k = 0; k < setup.skills.size(); ++k) {
            const BalanceFigures f = sumRaces(races, setup.skills[k], bands[b].first, bands[b].second);
            const int bx = static_cast<int>(std::lround(x0 + barWidth * static_cast<double>(k)));
            const int bw = static_cast<int>(barWidth) - 4;
            const double win = f.winPercent();
            pic.rect(bx, yOf(win), bx + bw, yOf(0), skillColour(setup.skills[k]));
            pic.text(f.races ? std::to_string(static_cast<int>(std::lround(win))) : "-", bx + bw / 2, yOf(win) - 14, 18,
                     kInk, 0.5f);
        }
        pic.text(bandName(bands[b]), static_cast<int>(left + groupWidth * (static_cast<double>(b) + 0.5)), bottom + 26,
                 22, kInk, 0.5f);
    }
    pic.text("levels", (left + right) / 2, bottom + 66, 20, kAxis, 0.5f);
    return pw::savePng(file, pic.image());
}

} // namespace plankway
