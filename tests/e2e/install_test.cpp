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
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "man" / "man6" / "plankway.6.gz"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "plankway" / "copyright"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "plankway" / "changelog.gz"));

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

// The manual page is written from --help at build time: every option and variable the help lists has an
// entry of its own, named as typed (roff's minus signs, not hyphens, so a search or a copy finds it), and
// man formats the page without a warning.
TEST(Install, TheManualPageHasAnEntryForEveryItemOfTheHelp) {
    const fs::path build = PLANKWAY_BINARY_DIR;
    Outcome help = run("\"" + (build / "plankway").string() + "\" --help");
    ASSERT_EQ(help.status, 0) << help.out;
    std::ifstream in(build / "plankway.6");
    std::stringstream page;
    page << in.rdbuf();
    ASSERT_FALSE(page.str().empty());

    std::istringstream lines(help.out);
    int items = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        std::string roff;
        for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.str().find(".TP\n\\fB" + roff + "\\fR"), std::string::npos) << name;
        ++items;
    }
    EXPECT_GT(items, 0) << help.out;
    EXPECT_NE(page.str().find(".SH ENVIRONMENT\n.TP\n\\fBPLANKWAY_ASSETS\\fR"), std::string::npos);

    if (run("command -v man").status != 0) GTEST_SKIP() << "no man to format the page with";
    Outcome warnings =
        run("{ man --warnings -E UTF-8 -l -Tutf8 -Z \"" + (build / "plankway.6").string() + "\" 2>&1 >/dev/null; }");
    EXPECT_EQ(warnings.status, 0) << warnings.out;
    EXPECT_EQ(warnings.out, "");
}
