// The language tables: what a file must be to be used, and what the player sees when a table or a key is
// missing.

#include "platform/core/resources.h"
#include "platform/core/translations.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pw {
namespace {

namespace fs = std::filesystem;

TEST(TranslationTable, RefusesAFileThatIsNotATableAndSaysWhichLine) {
    struct Case {
        const char* what;
        std::string contents;
        const char* error; // empty: the file is a table
    };
    const Case cases[] = {
        {"comments, blanks, a byte-order mark, CRLF", "\xEF\xBB\xBF# hi\r\n\r\na.b = Hello\r\n", ""},
        {"a line without '='", "a = A\nb B\n", "line 2: no '='"},
        {"an empty key", " = A\n", "line 1: a key is"},
        {"a key with a slash", "a/b = A\n", "line 1: a key is"},
        {"a key twice", "a = A\nb = B\na = C\n", "line 3: key a comes twice"},
        {"a control character", "a = A\x1b[31m\n", "line 1: text is not printable"},
        {"a broken UTF-8 sequence", "a = \xC3\n", "line 1: text is not printable"},
        {"a text too long", "a = " + std::string(401, 'x') + "\n", "line 1: text longer than 400"},
        {"a huge file", std::string(70000, '#'), "larger than 64 KB"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto t = Translations::parseTable(c.contents, &error);
        EXPECT_EQ(t.has_value(), *c.error == 0) << c.what;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }
    const auto t = Translations::parseTable("greet = Hi {0},\\nwelcome\n", nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->at("greet"), "Hi {0},\nwelcome");
}

struct LangFolder {
    fs::path dir = fs::temp_directory_path() / ("plankway_lang_" + std::to_string(::getpid()));
    LangFolder() { fs::create_directories(dir / "lang"); }
    ~LangFolder() { fs::remove_all(dir); }
    void write(const std::string& code, const std::string& text) const {
        std::ofstream(dir / "lang" / (code + ".lang"), std::ios::binary) << text;
    }
};

// A language lacking a key shows it in English; a key no table has shows as itself; a bad or missing table,
// or a code that is no file name, speaks English with one warning.
TEST(Translations, FallsBackToEnglishKeyByKeyAndForABadTable) {
    LangFolder f;
    f.write("en", "play = PLAY\nlevel = Level {0} of {1}\nonly = English only\n");
    f.write("de", "play = SPIELEN\nlevel = Stufe {0} von {1}\n");
    f.write("xx", "play SPIELEN\n");
    test::WorldFixture w;
    w.engine.resources().setAssetDir(f.dir);
    Translations lang(w.engine);

    EXPECT_EQ(lang.text("play"), "PLAY");
    EXPECT_TRUE(lang.use("de"));
    EXPECT_EQ(lang.code(), "de");
    EXPECT_EQ(lang.text("play"), "SPIELEN");
    EXPECT_EQ(lang.text("level", {"3", "50"}), "Stufe 3 von 50");
    EXPECT_EQ(lang.text("only"), "English only");
    EXPECT_EQ(lang.text("no.such.key"), "no.such.key");

    const unsigned before = lang.version();
    for (const char* bad : {"xx", "fr", "../en", ""}) {
        EXPECT_FALSE(lang.use(bad)) << bad;
        EXPECT_EQ(lang.code(), "en") << bad;
        EXPECT_EQ(lang.text("play"), "PLAY") << bad;
    }
    EXPECT_GT(lang.version(), before) << "a change of language, even to English, redraws the texts";
    EXPECT_TRUE(w.logged("xx.lang: line 1: no '='"));
    EXPECT_TRUE(w.logged("fr.lang: cannot be read"));
}

} // namespace
} // namespace pw
