#include "platform/ui/text_fit.h"

#include "platform/render/fonts.h"

#include <stb/stb_truetype.h>

#include <algorithm>

namespace pw {
namespace {

// Chinese, Japanese and Korean characters: a line may break between two of them.
bool breaksAround(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Marks that never start a line (closing brackets and stops) or never end one (opening brackets).
bool closing(char32_t cp) {
    static constexpr char32_t marks[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF09, 0x300D, 0x300F, 0x30FC,
                                         0x2026, 0xFF1A, 0x3063, 0x30C3, 0x3083, 0x30E3, '!',    '?',    '.',    ','};
    return std::find(std::begin(marks), std::end(marks), cp) != std::end(marks);
}
bool opening(char32_t cp) { return cp == 0xFF08 || cp == 0x300C || cp == 0x300E; }

// One character's place in the text.
struct Char {
    std::size_t at, next;
    char32_t cp;
};

// Decoded in place: this runs for every text every frame, so no string per character.
std::vector<Char> chars(std::string_view s) {
    std::vector<Char> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1fu) : len == 3 ? (c & 0x0fu) : (c & 0x07u);
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3fu);
        }
        if (!ok) {
            len = 1;
            cp = fonts::kReplacement;
        }
        out.push_back({i, i + len, cp});
        i += len;
    }
    return out;
}

// The lines of one try at `px`.
std::vector<TextLine> breakLines(std::string_view s, float px, float width, bool wrap, const TextMeasure& measure) {
    std::vector<TextLine> lines;
    const std::vector<Char> cs = chars(s);
    auto lineOf = [&](std::size_t b, std::size_t e) { return TextLine{b, e, measure(s.substr(b, e - b), px)}; };
    std::size_t k = 0;
    while (true) {
        // One hard line: characters k .. nl.
        std::size_t nl = k;
        while (nl < cs.size() && cs[nl].cp != '\n') ++nl;
        std::size_t start = k;
        do {
            const std::size_t lineBegin = start < cs.size() ? cs[start].at : s.size();
            const std::size_t hardEnd = nl < cs.size() ? cs[nl].at : s.size();
            std::size_t end = hardEnd;
            if (wrap && width > 0 && measure(s.substr(lineBegin, hardEnd - lineBegin), px) > width) {
                // The last break that fits; a single word wider than the rect stays whole.
                std::size_t best = 0;
                for (std::size_t q = start + 1; q < nl; ++q) {
                    const char32_t before = cs[q - 1].cp, here = cs[q].cp;
                    const bool at = here == ' ' || (before == '-' && q >= start + 2) ||
                                    (before != ' ' && (breaksAround(before) || breaksAround(here)) && !closing(here) &&
                                     !opening(before));
                    if (!at) continue;
                    if (measure(s.substr(lineBegin, cs[q].at - lineBegin), px) > width) break;
                    best = q;
                }
                if (best) end = cs[best].at;
            }
            lines.push_back(lineOf(lineBegin, end));
            while (start < nl && cs[start].at < end) ++start;
            while (start < nl && cs[start].cp == ' ') ++start; // the spaces at a break belong to no line
        } while (start < nl);
        if (nl >= cs.size()) break;
        k = nl + 1;
    }
    return lines;
}

// The same number of lines, as even as they go: the narrowest width that still breaks into that many, so a
// wrapped label reads "Taille / du texte" rather than leaving one word or one character alone below.
std::vector<TextLine> balanced(std::string_view s, float px, float width, std::vector<TextLine> lines,
                               const TextMeasure& measure) {
    if (lines.size() < 2) return lines;
    float lo = 0, hi = width;
    for (int i = 0; i < 8; ++i) {
        const float mid = (lo + hi) * 0.5f;
        std::vector<TextLine> tried = breakLines(s, px, mid, true, measure);
        if (tried.size() == lines.size()) {
            hi = mid;
            lines = std::move(tried);
        } else {
            lo = mid;
        }
    }
    return lines;
}

} // namespace

TextFit fitText(std::string_view text, float px, float width, float height, bool wrap, const TextMeasure& measure) {
    TextFit fit;
    const bool boxed = width > 0 && height > 0;
    // Ten steps from the full size down to the smallest: each a tenth of a size smaller than the last.
    for (int step = 0;; ++step) {
        fit.px = px * (1.0f - (1.0f - kMinFit) * float(step) / 10.0f);
        fit.lines = breakLines(text, fit.px, width, wrap, measure);
        if (wrap && width > 0) fit.lines = balanced(text, fit.px, width, std::move(fit.lines), measure);
        if (!boxed) return fit;
        float widest = 0;
        for (const TextLine& l : fit.lines) widest = std::max(widest, l.width);
        fit.fits = widest <= width + 0.5f && fit.px * kLineHeight * float(fit.lines.size()) <= height + 0.5f;
        if (fit.fits || step == 10) return fit;
    }
}

float measureText(std::string_view utf8, float px, bool bold) {
    const stbtt_fontinfo* main = fonts::fileFace(bold ? fonts::kBold : fonts::kRegular);
    const stbtt_fontinfo* fallback = fonts::info(fonts::Face::Fallback);
    if (!main) return 0;
    float w = 0;
    for (char32_t cp : fonts::decode(fonts::drawable(std::string(utf8)))) {
        if (cp == '\n') continue;
        const stbtt_fontinfo* f = fonts::faceFor(cp) == fonts::Face::Fallback && fallback ? fallback : main;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(f, static_cast<int>(cp), &advance, &bearing);
        w += float(advance) * stbtt_ScaleForPixelHeight(f, px);
    }
    return w;
}

} // namespace pw
