// Where a text's lines break and how small it is drawn to fit its rect, with a font whose every character is
// half a size wide.

#include "platform/ui/text_fit.h"

#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Counts characters, not bytes, so a three-byte Japanese character is as wide as a Latin letter:
// 10 at size 20.
float halfEm(std::string_view s, float px) { return float(text::characters(std::string(s))) * px * 0.5f; }

// The begin and end of a line are offsets into the fitted text, end excluded, so s must be the
// same text that was given to fitText.
std::vector<std::string> lines(std::string_view s, const TextFit& f) {
    std::vector<std::string> out;
    for (const TextLine& l : f.lines) out.emplace_back(s.substr(l.begin, l.end - l.begin));
    return out;
}

TEST(TextFit, BreaksWhereTheScriptAllowsEvenlyAndShrinksOnlyWhatMust) {
    struct Case {
        const char* what;
        std::string text;
        float width, height;
        std::vector<std::string> lines;
        float px; // the size drawn at, of 20
    };
    // At size 20, "Taille du texte" is 150 wide against 120; filling the first line would give 90
    // and 50, the even break gives 60 and 80. The ten letters need 100 of 80, hence 16.
    const Case cases[] = {
        {"fits as it is", "PLAY", 100, 30, {"PLAY"}, 20},
        {"two even lines, not one word left alone", "Taille du texte", 120, 60, {"Taille", "du texte"}, 20},
        {"a hard break", "a\nb", 100, 60, {"a", "b"}, 20},
        {"between Japanese characters, evenly", "動きを減らす", 50, 60, {"動きを", "減らす"}, 20},
        {"never before a closing mark", "あいう！", 35, 60, {"あい", "う！"}, 20},
        {"after a hyphen inside a word", "Farb-kontrast", 100, 60, {"Farb-", "kontrast"}, 20},
        {"one word too wide: drawn smaller", "ABCDEFGHIJ", 80, 30, {"ABCDEFGHIJ"}, 16},
        {"two lines too tall: drawn smaller", "aaaa bbbb", 50, 40, {"aaaa", "bbbb"}, 17.6f},
    };
    for (const Case& c : cases) {
        const TextFit f = fitText(c.text, 20, c.width, c.height, true, halfEm);
        // A text that had to shrink still counts as fitting.
        EXPECT_TRUE(f.fits) << c.what;
        EXPECT_EQ(lines(c.text, f), c.lines) << c.what;
        EXPECT_NEAR(f.px, c.px, 0.01f) << c.what;
    }
    // Twenty letters are 200 wide at size 20 and would need size 8, so the size stops at the
    // kMinFit share.
    const TextFit tooLong = fitText("ABCDEFGHIJKLMNOPQRST", 20, 80, 30, true, halfEm);
    EXPECT_FALSE(tooLong.fits) << "even at its smallest: an overflow";
    EXPECT_NEAR(tooLong.px, 20 * kMinFit, 0.01f);
}

} // namespace
} // namespace pw
