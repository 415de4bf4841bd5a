// The balance chart: grouped bars per band of ten levels, the win % of each skill and what became of the
// field, with the figure on each bar, a grid every 20 %, the bands under the bars and a legend. Drawn on a plain white
// picture with the game's label font.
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

// One series of bars: a name for the legend, a colour, and a percentage per band (-1: none).
struct Series {
    std::string name;
    Rgb colour;
    std::vector<double> percent;
};

// A panel of grouped bars between y `top` and `bottom`: its title and legend above, a grid every 20 %, a
// group of bars per band with the figure on each bar, and the bands' names below.
void barPanel(Picture& pic, int top, int bottom, const std::string& title, const std::string& axis,
              const std::vector<std::pair<int, int>>& bands, const std::vector<Series>& series) {
    const int left = 100, right = pic.image().width - 40;
    pic.text(title, left, top - 70, 26, kInk);
    int lx = right;
    for (auto it = series.rbegin(); it != series.rend(); ++it) {
        lx -= static_cast<int>(it->name.size()) * 12 + 44;
        pic.rect(lx, top - 81, lx + 22, top - 59, it->colour);
        pic.text(it->name, lx + 30, top - 70, 20, kInk);
    }
    auto yOf = [&](double percent) { return bottom - static_cast<int>(std::lround((bottom - top) * percent / 100)); };
    for (int p = 0; p <= 100; p += 20) {
        pic.rect(left, yOf(p), right, yOf(p) + 1, p == 0 ? kAxis : kGrid);
        pic.text(std::to_string(p), left - 12, yOf(p), 20, kInk, 1);
    }
    pic.text(axis, 20, top - 26, 20, kAxis);
    pic.text("levels", left - 12, bottom + 26, 20, kAxis, 1);
    const double groupWidth = static_cast<double>(right - left) / static_cast<double>(bands.size());
    const double barWidth = groupWidth * 0.72 / static_cast<double>(std::max<std::size_t>(series.size(), 1));
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const double x0 = left + groupWidth * (static_cast<double>(b) + 0.14);
        for (std::size_t k = 0; k < series.size(); ++k) {
            const double v = series[k].percent[b];
            const int bx = static_cast<int>(std::lround(x0 + barWidth * static_cast<double>(k)));
            const int bw = static_cast<int>(barWidth) - 4;
            if (v >= 0) pic.rect(bx, yOf(v), bx + bw, yOf(0), series[k].colour);
            pic.text(v >= 0 ? std::to_string(static_cast<int>(std::lround(v))) : "-", bx + bw / 2,
                     yOf(std::max(v, 0.0)) - 14, 18, kInk, 0.5f);
        }
        pic.text(bandName(bands[b]), static_cast<int>(left + groupWidth * (static_cast<double>(b) + 0.5)), bottom + 26,
                 22, kInk, 0.5f);
    }
}

} // namespace

// Above, the win % of each skill; below, what became of the field over every skill's races: finished,
// fell into the water, knocked out by another opponent.
bool writeBalanceChart(const std::filesystem::path& file, const std::vector<BalanceRace>& races,
                       const BalanceSetup& setup) {
    const auto bands = balanceBands(setup);
    std::vector<Series> wins,
        field = {{"finished", {60, 170, 90}, {}}, {"fell", {60, 150, 220}, {}}, {"KO by opponent", {220, 70, 60}, {}}};
    for (Skill s : setup.skills) wins.push_back({skillName(s), skillColour(s), {}});
    for (auto band : bands) {
        int entries = 0, finished = 0, fell = 0, knocked = 0;
        for (std::size_t k = 0; k < setup.skills.size(); ++k) {
            const BalanceFigures f = sumRaces(races, setup.skills[k], band.first, band.second);
            wins[k].percent.push_back(f.races ? f.winPercent() : -1);
            entries += f.fieldSize();
            finished += f.field[0][1] + f.field[1][1];
            fell += f.field[0][2] + f.field[1][2];
            knocked += f.knockedByOpponent;
        }
        for (auto [series, n] : {std::pair{&field[0], finished}, {&field[1], fell}, {&field[2], knocked}})
            series->percent.push_back(entries ? 100.0 * n / entries : -1);
    }
    Picture pic(1200, 1160);
    pic.text("Balance by band of levels", 100, 40, 34, kInk);
    pic.text(std::to_string(setup.seeds) + " seeds per level and skill, each race on a fresh profile", 100, 82, 22,
             kAxis);
    barPanel(pic, 220, 590, "Races won by the player", "win %", bands, wins);
    barPanel(pic, 760, 1110, "The opponents, over every skill's races", "% of field", bands, field);
    return pw::savePng(file, pic.image());
}

} // namespace plankway
