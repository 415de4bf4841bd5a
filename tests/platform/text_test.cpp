// Outside text on its way to the screen (names) and to the terminal (the log).

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/render/text_raster.h"
#include "platform/ui/widgets.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// A limit of 0 means no limit, as the rows that use it keep every visible character. Dropping
// works on single characters, not on whole terminal sequences: of ESC[31m just the ESC goes, and
// the visible tail [31m stays in the text.
TEST(PrintableText, KeepsOnlyValidVisibleCharactersUpToTheLimit) {
    struct Case {
        const char* what;
        std::string in;
        std::size_t limit;
        std::string out;
    };
    // Several inputs are split into adjacent literals because a hex escape takes in every hex
    // digit after it: "\x7fB" would be read as one escape, not as DEL followed by B.
    const Case cases[] = {
        {"plain", "Ana", 16, "Ana"},
        {"accents and CJK stay", "Zoë 山田", 16, "Zoë 山田"},
        {"C0 controls and ESC", "A\x1b[31mB\nC\tD", 0, "A[31mBCD"},
        {"NUL inside", std::string("A\0B", 3), 0, "AB"},
        {"DEL",
         "A\x7f"
         "B",
         0, "AB"},
        {"C1 control (U+009B CSI)",
         "A\xc2\x9b"
         "B",
         0, "AB"},
        {"right-to-left override",
         "abc\xe2\x80\xae"
         "def",
         0, "abcdef"},
        {"isolates, zero width, BOM",
         "a\xe2\x81\xa6"
         "b\xe2\x80\x8b"
         "c\xef\xbb\xbf",
         0, "abc"},
        {"stray continuation byte",
         "a\x80"
         "b",
         0, "ab"},
        {"overlong slash",
         "a\xc0\xaf"
         "b",
         0, "ab"},
        {"surrogate half",
         "a\xed\xa0\x80"
         "b",
         0, "ab"},
        {"truncated sequence at the end", "ab\xe2\x82", 0, "ab"},
        {"past U+10FFFF", "a\xf4\x90\x80\x80", 0, "a"},
        {"limit counts characters, not bytes", "ééééé", 3, "ééé"},
        {"limit after dropping",
         "\x01\x02"
         "abcdef",
         4, "abcd"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::printable(c.in, c.limit), c.out) << c.what;
}

// Blanks here include the no-break space (C2 A0) and the ideographic space (E3 80 80), which have
// to be matched as whole UTF-8 sequences. Text made of blanks alone comes out empty.
TEST(TrimmedText, BlanksAtEitherEndGoAndBlanksInsideStay) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t Ann ", "Ann"},
        {"Ann Lee", "Ann Lee"},
        {"\xC2\xA0Zo\xC3\xAB\xE3\x80\x80", "Zo\xC3\xAB"},
        {"\xE3\x80\x80\xE3\x80\x80", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pw::text::trimmed(c.in), c.out) << "'" << c.in << "'";
}

TEST(EscapedText, LogLinesCarryNoTerminalControls) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Level\x1b]0;owned\x07", "Level\\x1B]0;owned\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"line\nbreak\r", "line\\x0Abreak\\x0D"},
        {"a\xc2\x9b"
         "b",
         "a\\u{009B}b"},
        {"abc\xe2\x80\xae"
         "def",
         "abc\\u{202E}def"},
        {"bad\xff", "bad\\xFF"},
        {"Zoë 山田 C:\\path", "Zoë 山田 C:\\path"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::escaped(c.in), c.out);

    LogSink log;
    log.echo = false;
    log.write(LogLevel::Error, "level \x1b[2J name");
    EXPECT_EQ(log.lines().back().text, "level \\x1B[2J name");
}

TEST(InputField, TypedAndSetTextKeepOnlyPrintableCharactersWithinTheLimit) {
    test::WorldFixture w;
    auto& field = w.create("field").addComponent<UiInputField>();
    field.characterLimit = 16;
    // DEL, the right-to-left override, U+0085 and the stray FF byte are dropped, which leaves "Bo"
    // and "b".
    field.typeText("Bo\x7f"
                   "b\xe2\x80\xae\xc2\x85\xff");
    EXPECT_EQ(field.text, "Bob");
    field.setText(std::string(100000, 'x'));
    EXPECT_EQ(field.text, std::string(16, 'x'));
    field.setText("Ann");
    // "Ann" takes 3 of the 16 places, so 13 of the accented letters fit. That is 16 characters but
    // 29 bytes, hence the check by characters and not by size().
    field.typeText("éééééééééééééééééééé");
    EXPECT_EQ(text::characters(field.text), 16u);
}

// A name that slipped past every limit still costs one bounded raster, not gigabytes.
TEST(TextRaster, AHugeStringIsCutToABoundedWidth) {
    ImagePtr img = rasterizeText(std::string(1000000, 'W'), 60, true);
    ASSERT_TRUE(img) << "no font";
    // The upper bound allows 16 pixels beyond 8192; the lower one shows that the text is
    // shortened, not refused.
    EXPECT_LE(img->width, 8192 + 16);
    EXPECT_GT(img->width, 4000);
}

} // namespace
} // namespace pw
