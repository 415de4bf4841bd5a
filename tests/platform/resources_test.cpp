// Where the data files are found.
#include "platform/core/resources.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pw;
using pw::test::WorldFixture;

TEST(Resources, TheAssetFolderIsTheEnvironmentsThenTheInstalledOneThenTheSourceTrees) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("plankway-assetdir-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "installed/bin");
    fs::create_directories(root / "installed/share/plankway/assets/levels");
    fs::create_directories(root / "bare/bin");
    fs::create_directories(root / "bare/share/plankway/assets"); // no levels: not a data folder
    const fs::path rel = "../share/plankway/assets", source = "/src/assets";
    struct Case {
        const char* what;
        std::string env;
        fs::path exe;
        fs::path expected;
    };
    const Case cases[] = {
        {"environment first", "/elsewhere", root / "installed/bin/plankway", "/elsewhere"},
        {"installed beside the executable", "", root / "installed/bin/plankway",
         root / "installed/share/plankway/assets"},
        {"a folder without levels is passed over", "", root / "bare/bin/plankway", source},
        {"executable unknown", "", "", source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pw::findAssetDir(c.env, c.exe, rel, source), c.expected);
    }
    fs::remove_all(root);
}

// The asset store reads a picture's size at once and its pixels only when they are wanted; a file that is
// not a picture is refused at once, and one that breaks off after its header gives no pixels, not a crash.
TEST(Resources, PicturesAreSizedAtOnceAndDecodedWhenFirstWanted) {
    namespace fs = std::filesystem;
    WorldFixture w;
    const fs::path dir = fs::temp_directory_path() / ("plankway-lazypng-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "pic");
    w.engine.resources().setAssetDir(dir);
    Image pattern;
    pattern.width = 3;
    pattern.height = 2;
    for (int i = 0; i < 3 * 2 * 4; ++i) pattern.rgba.push_back(static_cast<unsigned char>(i * 37));
    ASSERT_TRUE(savePng(dir / "pic/good.png", pattern));
    const auto bytes = fs::file_size(dir / "pic/good.png");
    fs::copy_file(dir / "pic/good.png", dir / "pic/cut.png");
    fs::resize_file(dir / "pic/cut.png", 40); // the header and size survive, the pixel data does not
    { std::ofstream(dir / "pic/text.png") << "not a picture"; }
    ASSERT_GT(bytes, 40u);

    ImagePtr good = w.engine.resources().image("pic/good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->width, 3);
    EXPECT_EQ(good->height, 2);
    EXPECT_TRUE(good->rgba.empty()) << "nothing is decoded before it is wanted";
    EXPECT_EQ(good->pixels(), pattern.rgba);

    EXPECT_FALSE(w.engine.resources().image("pic/text"));
    ImagePtr cut = w.engine.resources().image("pic/cut");
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->pixels().empty());
    EXPECT_TRUE(w.logged("cannot be read"));
    fs::remove_all(dir);
}
