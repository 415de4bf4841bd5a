// Which font draws a character, and the text as the name field and the 3D label both draw it.
#include "platform/render/fonts.h"
#include "platform/render/text_raster.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pw;

namespace {
// Opaque pixels of a label picture: how much ink a text leaves.
int ink(const ImagePtr& img) {
    int n = 0;
    for (std::size_t i = 3; i < img->rgba.size(); i += 4) n += img->rgba[i] > 128;
    return n;
}
const std::string kBox = "\xEF\xBF\xBD"; // U+FFFD
} // namespace

TEST(Fonts, NamesInEveryScriptAFaceHasAreDrawnAsTheyAreTheRestAsTheReplacementMark) {
    if (!std::filesystem::exists(fonts::kFallback)) GTEST_SKIP() << "fallback font not installed: " << fonts::kFallback;
    struct Case {
        std::string name, drawn;
    };
    const Case cases[] = {
        {"Marta", "Marta"},
        {"Ωμέγα", "Ωμέγα"},
        {"Дмитрий", "Дмитрий"},
        {"李小龍", "李小龍"},
        {"さくら", "さくら"},
        {"민준", "민준"},
        {"Ann\xF0\x9F\x98\x80", "Ann" + kBox}, // an emoji: past what the atlas holds
        {"a\xC3", "a" + kBox},                 // cut in the middle of a character
        {"\xFF\xFEx", kBox + kBox + "x"},      // bytes that are no UTF-8 at all
        {"\xE0\xA4\x95", fonts::faceFor(0x0915) == fonts::Face::None ? kBox : "\xE0\xA4\x95"}, // Devanagari
    };
    for (const Case& c : cases) EXPECT_EQ(fonts::drawable(c.name), c.drawn) << c.name;
    EXPECT_EQ(fonts::faceFor(U'Ω'), fonts::Face::Main);
    EXPECT_EQ(fonts::faceFor(U'李'), fonts::Face::Fallback);
    EXPECT_EQ(fonts::faceFor(0x1F600), fonts::Face::None);
}

// The label draws CJK from the fallback face: real glyphs, not the replacement box of the same width.
TEST(Fonts, ALabelDrawsCjkFromTheFallbackFace) {
    if (!std::filesystem::exists(fonts::kFallback)) GTEST_SKIP() << "fallback font not installed";
    auto cjk = rasterizeText("李小龍", 64, false);
    auto boxes = rasterizeText(kBox + kBox + kBox, 64, false);
    ASSERT_TRUE(cjk && boxes);
    EXPECT_GT(ink(cjk), 0);
    EXPECT_NE(ink(cjk), ink(boxes));
    auto emoji = rasterizeText("\xF0\x9F\x98\x80", 64, false);
    auto box = rasterizeText(kBox, 64, false);
    ASSERT_TRUE(emoji && box);
    EXPECT_EQ(emoji->width, box->width) << "what no face has is the replacement mark";
    EXPECT_EQ(ink(emoji), ink(box));
}
