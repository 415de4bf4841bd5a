// Installed like any other program: cmake --install into a prefix puts the game, its data, a desktop entry
// and an icon in the usual places, and the installed game finds its data there and plays.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome run(const std::string& cmd) {
    Outcome r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(Install, TheInstalledGameFindsItsDataBesideItAndPlays) {
    const fs::path root = fs::temp_directory_path() / ("plankway-install-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path prefix = root / "prefix";
    Outcome inst = run(std::string("\"") + PLANKWAY_CMAKE + "\" --install \"" + PLANKWAY_BINARY_DIR + "\" --prefix \"" +
                       prefix.string() + "\"");
    ASSERT_EQ(inst.status, 0) << inst.out;

    const fs::path exe = prefix / "bin" / "plankway";
    const fs::path data = prefix / "share" / "plankway" / "assets";
    EXPECT_TRUE(fs::is_regular_file(exe));
    EXPECT_TRUE(fs::is_regular_file(data / "levels" / "Level1.json"));
    EXPECT_TRUE(fs::is_regular_file(data / "sounds" / "music.wav"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "icons" / "hicolor" / "256x256" / "apps" / "plankway.png"));
    std::ifstream desktop(prefix / "share" / "applications" / "plankway.desktop");
    std::stringstream entry;
    entry << desktop.rdbuf();
    EXPECT_NE(entry.str().find("Exec=plankway"), std::string::npos);
    EXPECT_NE(entry.str().find("Icon=plankway"), std::string::npos);

    // Not the source tree's folder: the one installed beside the executable.
    Outcome version = run("env -u PLANKWAY_ASSETS \"" + exe.string() + "\" --version");
    ASSERT_EQ(version.status, 0) << version.out;
    EXPECT_NE(version.out.find("assets: " + data.string()), std::string::npos) << version.out;

    Outcome race = run("env -u PLANKWAY_ASSETS \"" + exe.string() +
                       "\" --headless --autoplay --races 1 --seed 3 --profile \"" + (root / "profile").string() + "\"");
    EXPECT_EQ(race.status, 0) << race.out;
    EXPECT_NE(race.out.find("race 1"), std::string::npos) << race.out;
    fs::remove_all(root);
}
