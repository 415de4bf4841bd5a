#pragma once
// How a UiText's words sit in its rect: where its lines break and the size it is drawn at. The renderer
// draws what this decides, with the atlas's own widths; the overflow test asks the same question with the
// fonts' widths (measureText), which are the atlas's to the pixel.
//
// Lines break at '\n', then at spaces, after a hyphen inside a word, and between two characters of a
// script written without spaces (Chinese, Japanese kana; never before a closing mark such as 。 or 」), and
// a wrapped text's lines are made as even as their count allows. A text that does not fit its rect at its
// size - a word wider than the rect, or more lines than its height holds - is drawn smaller,
// down to kMinFit of its size; past that it overflows, which the overflow test reports.

#include "platform/ui/rect_transform.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

inline constexpr float kMinFit = 0.6f;
inline constexpr float kLineHeight = 1.12f; // a line's height, in text sizes

struct TextLine {
    std::size_t begin = 0, end = 0; // bytes of the text
    float width = 0;
};

struct TextFit {
    float px = 0; // the size drawn at
    std::vector<TextLine> lines;
    bool fits = true; // false: it overflows its rect even at kMinFit of its size
};

// The width of text[begin, end) drawn at `px` pixels.
using TextMeasure = std::function<float(std::string_view text, float px)>;

// Lays `text` (already drawable: see fonts::drawable) out in a rect of `width` x `height` pixels at `px`,
// smaller when it must. A zero width or height lays out on one line a hard break, no fitting.
[[nodiscard]] TextFit fitText(std::string_view text, float px, float width, float height, bool wrap,
                              const TextMeasure& measure);

// The width of UTF-8 text at `px` pixels in the UI's bold or regular face (and the fallback face), as
// the atlas lays it out: glyph advances, no kerning.
[[nodiscard]] float measureText(std::string_view utf8, float px, bool bold);

} // namespace pw
