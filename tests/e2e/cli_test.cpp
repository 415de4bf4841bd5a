// The executable as a user meets it: its arguments, its exit status, and the headless race runner's report
// and the profile it leaves behind.
#include "app/app.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

struct GameRun {
    int status = -1;
    std::string out;
};

// Runs the built game with arguments; stdout and stderr together.
GameRun runGame(const std::string& args) {
    const std::string cmd = std::string(PLANKWAY_BINARY_DIR) + "/plankway " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("plankway-cli-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

} // namespace

TEST(CommandLine, ArgumentsAreParsedOrRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string reasonPart;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "600", "--seed", "7", "--profile", "/tmp/x"}, true, ""},
        {{"--headless", "--autoplay", "--races", "3", "--level", "12"}, true, ""},
        {{"--frobnicate"}, false, "unknown argument: --frobnicate"},
        {{"--frames"}, false, "--frames"},
        {{"--frames", "ten"}, false, "--frames"},
        {{"--frames", "-3"}, false, "--frames"},
        {{"--seed", "--headless"}, false, "--seed"},
        {{"--level", "0"}, false, "--level"},
        {{"--races", "2"}, false, "--races needs --autoplay"},
        {{"--profile"}, false, "--profile"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = plankway::parseOptions(c.args, &error);
        EXPECT_EQ(o.has_value(), c.ok) << c.args.front();
        if (!c.ok) {
            EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
        }
    }
    auto o = plankway::parseOptions({"--headless", "--frames", "600", "--seed", "7"}, nullptr);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 600);
    EXPECT_EQ(o->seed, 7u);
}

TEST(CommandLine, BadArgumentPrintsOneLineAndUsageAndExitsWithTwo) {
    GameRun r = runGame("--frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("plankway: unknown argument: --frobnicate\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("usage: plankway"), std::string::npos);
    EXPECT_EQ(runGame("--version").status, 0);
}

TEST(CommandLine, HeadlessRacesReportEachRaceAndLeaveTheProfileOnDisk) {
    auto dir = freshDir("races");
    std::filesystem::create_directories(dir);
    const auto logFile = dir / "races.jsonl";
    GameRun r = runGame("--headless --autoplay --races 2 --level 3 --seed 5 --profile " + dir.string() +
                        " --race-log " + logFile.string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::regex line(R"(race (\d+) level (\d+) (finished|fell|timeout) place (\d+|-) coins (\d+) frames (\d+))");
    std::smatch m;
    int races = 0, coins = 0, finished = 0;
    std::string rest = r.out;
    std::ifstream logIn(logFile);
    while (std::regex_search(rest, m, line)) {
        ++races;
        EXPECT_EQ(std::stoi(m[1]), races);
        // The race log's line for the same race says the same.
        std::string json;
        ASSERT_TRUE(std::getline(logIn, json)) << "no race-log line for race " << races;
        auto entry = nlohmann::json::parse(json);
        EXPECT_EQ(entry["race"], races);
        EXPECT_EQ(entry["level"], std::stoi(m[2]));
        EXPECT_EQ(entry["frames"], std::stol(m[6]));
        EXPECT_EQ(entry["player"]["outcome"], m[3].str());
        EXPECT_EQ(entry["player"]["coins"], std::stoi(m[5]));
        EXPECT_TRUE(entry["opponents"].is_array());
        if (m[3] == "finished") {
            ++finished;
            coins += std::stoi(m[5]);
        }
        rest = m.suffix();
    }
    EXPECT_EQ(races, 2) << r.out;
    EXPECT_NE(r.out.find("level 3 "), std::string::npos) << "--level 3 plays level 3 first";
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(summary races 2 finished \d+ fell \d+ timeout 0 frames \d+ seconds [0-9.]+ fps \d+)")))
        << r.out;

    // What the report says is what the profile keeps.
    pw::LogSink log;
    log.echo = false;
    auto prefs = pw::openSqlitePrefs(dir, log);
    EXPECT_EQ(prefs->getInt("levelPlayer", -1), 2 + finished);
    EXPECT_EQ(prefs->getInt("cointPlayer", -1), coins);
    std::filesystem::remove_all(dir);
}

// --stats closes any run with one line of what it cost; the lobby comes after the first frame, and a run that
// never reaches the lobby says so with -1.
TEST(CommandLine, StatsLineClosesARunWithItsCost) {
    auto dir = freshDir("stats");
    const std::regex stats(
        R"(stats startup-ms (-?\d+) lobby-ms (-?\d+) frames (\d+) p50-ms ([0-9.]+) p95-ms ([0-9.]+) p99-ms ([0-9.]+) rss-mb (\d+)\n$)");
    struct Case {
        std::string args;
        long frames; // -1: whatever the races took
        bool lobby;
    };
    const Case cases[] = {
        {"--headless --frames 300", 300, true},
        {"--headless --frames 2", 2, false},
        {"--headless --autoplay --races 1 --level 2", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameRun r = runGame(c.args + " --stats --profile " + dir.string());
        ASSERT_EQ(r.status, 0) << r.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, stats)) << r.out;
        const long startup = std::stol(m[1]), lobby = std::stol(m[2]), frames = std::stol(m[3]);
        EXPECT_GE(startup, 0);
        if (c.frames >= 0) EXPECT_EQ(frames, c.frames);
        else EXPECT_GT(frames, 100);
        if (c.lobby) EXPECT_GE(lobby, startup);
        else EXPECT_EQ(lobby, -1);
        EXPECT_LE(std::stod(m[4]), std::stod(m[5]));
        EXPECT_LE(std::stod(m[5]), std::stod(m[6]));
        EXPECT_GT(std::stol(m[7]), 0);
        std::filesystem::remove_all(dir);
    }
    EXPECT_EQ(runGame("--headless --frames 3").out.find("stats "), std::string::npos) << "only when asked";
}
