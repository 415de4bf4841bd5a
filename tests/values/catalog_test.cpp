// The catalogue files (looks, plank skins, themes) are outside input: a field of the wrong type is
// reported with its file and field, and the built-in value takes its place.

#include "tests/support/world_fixture.h"
#include "values/catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes one malformed JSON file per case into its own temporary asset folder, loads the catalogue
// through a headless world and looks for the warning in that world's log. A last load checks that
// only the bad field is replaced. No case calls expectError, so the fixture's destructor also
// fails the test if loading logs anything at error level.
TEST(Catalog, FieldsOfTheWrongTypeFallBackAndNameTheirFileAndField) {
    struct Case {
        const char* file;
        const char* text;
        const char* warning;
    };
    // Indexes in the messages count from zero: [1].body is the second look. A number can be
    // refused too: 1e300 and -5 both count as "not a whole number" here.
    const Case cases[] = {
        {"characters/looks.json", R"([{"name": 5}])", "asset characters/looks.json: [0].name: expected a string"},
        {"characters/looks.json", R"([{"name": "A"}, {"body": [1, "x", 0]}])",
         "characters/looks.json: [1].body: expected [r, g, b]"},
        {"characters/looks.json", R"([{"hat": {"a": 1}}])", "characters/looks.json: [0].hat: expected a string"},
        {"characters/looks.json", R"([{"hairColor": 7}])", "characters/looks.json: [0].hairColor: expected [r, g, b]"},
        {"planks/skins.json", R"([{"price": "cheap"}])", "planks/skins.json: [0].price: expected a whole number"},
        {"planks/skins.json", R"([{"openLevel": 1e300}])", "planks/skins.json: [0].openLevel: expected a whole number"},
        {"planks/skins.json", R"([{"price": -5}])", "planks/skins.json: [0].price: expected a whole number"},
        {"themes/theme_0.json", R"({"name": [], "skyTop": [0, 0]})",
         "themes/theme_0.json: [0].name: expected a string"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // The process id keeps parallel test runs apart, and n keeps the cases apart.
        const fs::path dir =
            fs::temp_directory_path() / ("pw_catalog_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories((dir / c.file).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // loadCatalog reads it.
        std::ofstream(dir / c.file) << c.text;
        pw::test::WorldFixture w;
        w.engine.resources().setAssetDir(dir);
        content::Catalog cat;
        ASSERT_NO_THROW(cat = content::loadCatalog());
        EXPECT_TRUE(w.logged(c.warning));
        // Each folder holds just one file, so the other lists must be filled without theirs.
        ASSERT_FALSE(cat.looks.empty());
        ASSERT_FALSE(cat.skins.empty());
        ASSERT_FALSE(cat.themes.empty());
        fs::remove_all(dir);
    }
    // The fallback is the built-in value of just that field.
    const fs::path dir = fs::temp_directory_path() / ("pw_catalog_" + std::to_string(::getpid()) + "_fallback");
    fs::create_directories(dir / "characters");
    std::ofstream(dir / "characters/looks.json") << R"([{"name": 5, "hat": "crown"}])";
    pw::test::WorldFixture w;
    w.engine.resources().setAssetDir(dir);
    const content::Catalog cat = content::loadCatalog();
    // The number 5 gives way to "Racer", while the valid hat beside it survives.
    EXPECT_EQ(cat.looks.at(0).name, "Racer");
    EXPECT_EQ(cat.looks.at(0).hat, "crown");
    fs::remove_all(dir);
}

} // namespace
