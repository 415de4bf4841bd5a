// Where the data files are found.
#include "platform/core/resources.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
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
