// The executable as a user meets it: its arguments, its exit status, and the headless race runner's report
// and the profile it leaves behind.
#include "app/app.h"
#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/storage/prefs.h"
#include "progression/profile_keys.h"
#include "tests/support/stored_keys.h"

#include "tests/support/game_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using pw::test::GameRun;
using pw::test::runGame;

namespace {

// Clears the path but does not create it: a test that writes there first must make the folder, and
// the others leave that to the game. The same name gives the same path within one process, so a
// loop calling this starts each turn without the previous turn's files.
std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("plankway-cli-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

} // namespace

// Accepted cases check only that options come back. For refused ones, reasonPart is a piece of the
// message that must appear, so the wording around it can change without touching the table.
TEST(CommandLine, ArgumentsAreParsedOrRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string reasonPart;
    };
    // Several rows sit on an edge. Levels 0 and 51 lie just outside the range and 50 just inside;
    // 4294967296 is 2^32, which does not fit a 32-bit int and must get the same message as any
    // other bad level. In "--seed --headless" the next option must not be swallowed as the value.
    const Case cases[] = {
        {{"--headless", "--frames", "600", "--seed", "7", "--profile", "/tmp/x"}, true, ""},
        {{"--headless", "--autoplay", "--races", "3", "--level", "12"}, true, ""},
        {{"--frobnicate"}, false, "unknown argument: --frobnicate"},
        {{"--frames"}, false, "--frames"},
        {{"--frames", "ten"}, false, "--frames"},
        {{"--frames", "-3"}, false, "--frames"},
        {{"--seed", "--headless"}, false, "--seed"},
        {{"--level", "0"}, false, "--level needs a level number from 1 to 50"},
        {{"--level", "51"}, false, "--level needs a level number from 1 to 50"},
        {{"--level", "4294967296"}, false, "--level needs a level number from 1 to 50"},
        {{"--level", "-1"}, false, "--level needs a level number from 1 to 50"},
        {{"--level", "50"}, true, ""},
        {{"--races", "2"}, false, "--races needs --autoplay"},
        {{"--profile"}, false, "--profile"},
        {{"--headless", "--autoplay", "--skill", "idle"}, true, ""},
        {{"--autoplay", "--skill", "expert"}, false, "--skill needs idle, novice or skilled, not 'expert'"},
        {{"--autoplay", "--skill"}, false, "--skill needs idle, novice or skilled"},
        {{"--autoplay", "--skill", "--races", "2"}, false, "--skill needs idle, novice or skilled"},
        {{"--skill", "novice"}, false, "--skill needs --autoplay or --balance"},
        {{"--balance", "--skill", "novice", "--seeds", "2", "--jobs", "3", "--out", "/tmp/b"}, true, ""},
        {{"--balance", "--seeds", "0"}, false, "--seeds needs a whole number"},
        {{"--balance", "--jobs", "x"}, false, "--jobs needs a whole number"},
        {{"--balance", "--out"}, false, "--out needs a folder"},
        {{"--balance", "--autoplay"}, false, "--balance plays its own races"},
        {{"--autoplay", "--seeds", "3"}, false, "--seeds, --jobs and --out need --balance"},
        {{"--headless", "--replay", "race.replay"}, true, ""},
        {{"--replay"}, false, "--replay needs a replay file"},
        {{"--replay", "race.replay", "--autoplay"}, false, "not with --autoplay"},
        {{"--window", "720x1280"}, true, ""},
        {{"--window", "3000x400"}, true, ""},
        {{"--window"}, false, "--window needs a size WxH in pixels, 64 to 16384 each, such as 1080x1920 (got nothing)"},
        {{"--window", "1080"}, false, "(got \"1080\")"},
        {{"--window", "1080x"}, false, "(got \"1080x\")"},
        {{"--window", "x1920"}, false, "(got \"x1920\")"},
        {{"--window", "1080x1920x3"}, false, "(got \"1080x1920x3\")"},
        {{"--window", "-1080x1920"}, false, "(got \"-1080x1920\")"},
        {{"--window", "20x1920"}, false, "(got \"20x1920\")"},
        {{"--window", "1080x99999"}, false, "(got \"1080x99999\")"},
        {{"--language", "pt_br"}, true, ""},
        {{"--language", "xx"}, false, "--language needs one of en de es fr pt-BR it pl tr ru ja ko zh-CN (not xx)"},
        {{"--language"}, false, "--language needs one of"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // search of a later one.
        std::string error;
        auto o = plankway::parseOptions(c.args, &error);
        EXPECT_EQ(o.has_value(), c.ok) << c.args.front();
        if (!c.ok) {
            EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
        }
    }
    // The table shows only that parsing succeeds; from here on the parsed values are checked.
    // These calls pass null for the error, as none of them is expected to fail.
    auto o = plankway::parseOptions({"--headless", "--frames", "600", "--seed", "7"}, nullptr);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 600);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_FALSE(o->skill) << "no skill named: the autopilot plays skilled";
    struct Named {
        const char* name;
        plankway::Skill skill;
    };
    for (const Named& n : {Named{"idle", plankway::Skill::Idle}, Named{"novice", plankway::Skill::Novice},
                           Named{"skilled", plankway::Skill::Skilled}}) {
        auto with = plankway::parseOptions({"--autoplay", "--skill", n.name}, nullptr);
        // Both levels are tested before the value is read: the options themselves, and the skill
        // within them, which stays empty when none is named.
        ASSERT_TRUE(with && with->skill) << n.name;
        EXPECT_EQ(*with->skill, n.skill) << n.name;
    }
    auto balance = plankway::parseOptions({"--balance"}, nullptr);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->seeds, 6) << "six seeds unless told";
    o = plankway::parseOptions({"--window", "1280x720"}, nullptr);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->windowW, 1280);
    EXPECT_EQ(o->windowH, 720);
    // The language is matched without regard to case and with an underscore taken as a hyphen, but
    // it is stored in the listed spelling, so "ZH_cn" becomes "zh-CN".
    EXPECT_EQ(plankway::parseOptions({"--language", "ZH_cn"}, nullptr)->language, "zh-CN");
}

TEST(CommandLine, BadArgumentPrintsOneLineAndUsageAndExitsWithTwo) {
    GameRun r = runGame("--frobnicate");
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the message; the usage text follows it.
    EXPECT_EQ(r.out.rfind("plankway: unknown argument: --frobnicate\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("usage: plankway"), std::string::npos);
    EXPECT_EQ(runGame("--headless --level 51").status, 2);
    GameRun skill = runGame("--headless --autoplay --skill expert");
    EXPECT_EQ(skill.status, 2);
    EXPECT_EQ(skill.out.rfind("plankway: --skill needs idle, novice or skilled, not 'expert'\n", 0), 0u) << skill.out;
    EXPECT_EQ(runGame("--window 1080by1920").status, 2);
    EXPECT_EQ(runGame("--headless --language klingon").status, 2);
    EXPECT_EQ(runGame("--version").status, 0);
}

// Between races the autopilot claims the daily reward, collects a ready gift and buys what it can; each
// lobby event has its race-log line, and the balance is what the races paid, less what was spent, plus what
// was claimed.
TEST(CommandLine, HeadlessRacesReportEachRaceAndLeaveTheProfileOnDisk) {
    // The test reads three accounts of the same races, namely the printed report, the race log and
    // the stored profile, and checks them against one another. It walks the report line by line
    // and pulls the matching log entry for each.
    auto dir = freshDir("races");
    std::filesystem::create_directories(dir);
    {
        // The block closes the store before the game is started, so the child process opens a
        // profile that this one has let go of.
        pw::LogSink log;
        log.echo = false;
        auto seed = pw::openSqlitePrefs(dir, log);
        seed->setInt(key::isGiveGif, 1); // a gift left ready by an earlier session
    }
    const auto logFile = dir / "races.jsonl";
    GameRun r = runGame("--headless --autoplay --races 3 --level 3 --seed 5 --profile " + dir.string() +
                        " --race-log " + logFile.string());
    ASSERT_EQ(r.status, 0) << r.out;
    // Groups used below: 1 race, 2 level, 3 outcome, 4 place, 5 coins, 6 frames, 7 opponents, 8
    // arrived, 9 fell, 10 knocked, 11 spline, 12 splineArrived. The place is a dash when there is
    // none.
    std::regex line(R"(race (\d+) level (\d+) (finished|fell|timeout) place (\d+|-) coins (\d+) frames (\d+) )"
                    R"(opponents (\d+) arrived (\d+) fell (\d+) knocked (\d+) spline (\d+) splineArrived (\d+)\n)");
    std::smatch m;
    int races = 0, coins = 0, finished = 0, spent = 0, claimed = 0;
    std::map<std::string, int> events;
    std::ifstream logIn(logFile);
    // The next race line of the log; the lobby events before it are tallied on the way.
    auto nextRace = [&](nlohmann::json& entry) {
        std::string json;
        // The stream is shared between calls, so each call goes on where the last one stopped. A
        // line without an "event" key is taken as a race. At the end of the file the result is
        // false, and entry may still hold the last lobby event.
        while (std::getline(logIn, json)) {
            entry = nlohmann::json::parse(json);
            if (!entry.contains("event")) return true;
            const std::string what = entry["event"];
            ++events[what];
            if (what == "buy") {
                EXPECT_TRUE(entry["what"] == "speed" || entry["what"] == "planks") << json;
                EXPECT_GE(entry["level"].get<int>(), 1) << json;
                spent += entry["price"].get<int>();
            } else if (what == "daily") {
                EXPECT_EQ(entry["day"], 1) << json;
                claimed += entry["coins"].get<int>();
            } else if (what == "gift") {
                claimed += entry["coins"].get<int>();
            } else {
                // This branch takes whatever is left, so an event of a kind not handled above
                // fails here with its line shown.
                EXPECT_EQ(what, "skin") << json;
                EXPECT_GT(entry["progress"].get<double>(), 0) << json;
            }
        }
        return false;
    };
    std::string rest = r.out;
    while (std::regex_search(rest, m, line)) {
        ++races;
        EXPECT_EQ(std::stoi(m[1]), races);
        // The race log's line for the same race says the same.
        nlohmann::json entry;
        // The pairing relies on order alone: the n-th race line printed must go with the n-th race
        // entry logged. Without an entry the checks below would have nothing to read, so the test
        // stops.
        ASSERT_TRUE(nextRace(entry)) << "no race-log line for race " << races;
        EXPECT_EQ(entry["race"], races);
        EXPECT_EQ(entry["level"], std::stoi(m[2]));
        EXPECT_EQ(entry["frames"], std::stol(m[6]));
        EXPECT_EQ(entry["player"]["outcome"], m[3].str());
        EXPECT_EQ(entry["player"]["coins"], std::stoi(m[5]));
        EXPECT_TRUE(entry["player"]["pickups"].is_number_integer()) << entry;
        EXPECT_TRUE(entry["player"]["knocked"].is_number_integer()) << entry;
        // One entry per opponent, in slot order, adding up to the race line's counts.
        ASSERT_TRUE(entry["opponents"].is_array());
        ASSERT_EQ(entry["opponents"].size(), std::stoul(m[7]));
        // The three counts are finished, fell and knocked, in that order. They are tallied from
        // the opponents' own entries and then held against the totals of the printed line.
        int counted[3] = {0, 0, 0}, splines = 0, splinesArrived = 0, byPlayer = 0;
        for (std::size_t i = 0; i < entry["opponents"].size(); ++i) {
            const auto& o = entry["opponents"][i];
            EXPECT_EQ(o["slot"], i);
            EXPECT_TRUE(o["kind"] == "pathFinding" || o["kind"] == "spline") << o;
            EXPECT_FALSE(o["name"].get<std::string>().empty()) << o;
            EXPECT_TRUE(o["flag"].is_string());
            const std::string outcome = o["outcome"];
            counted[0] += outcome == "finished";
            counted[1] += outcome == "fell";
            counted[2] += outcome == "knocked";
            splines += o["kind"] == "spline";
            splinesArrived += o["kind"] == "spline" && outcome == "finished";
            // The place is null exactly when the opponent did not finish; the check fails both for
            // a finisher without a place and for a place given to one that fell.
            EXPECT_EQ(o["place"].is_null(), outcome != "finished") << o;
            EXPECT_TRUE(o["coins"].is_number_integer());
            // A knocked-out opponent names who did it: the player or another opponent's slot.
            byPlayer += o["by"] == "player";
            // A knocked-out opponent may also have a null "by", which goes to the else branch and
            // passes. What is ruled out is an opponent naming itself, or a name on one that was
            // not knocked out.
            if (outcome == "knocked" && !o["by"].is_null())
                EXPECT_TRUE(o["by"] == "player" || (o["by"].is_number_integer() && o["by"] != o["slot"])) << o;
            else EXPECT_TRUE(o["by"].is_null()) << o;
        }
        EXPECT_EQ(counted[0], std::stoi(m[8]));
        EXPECT_EQ(counted[1], std::stoi(m[9]));
        EXPECT_EQ(counted[2], std::stoi(m[10]));
        EXPECT_EQ(entry["player"]["knocked"], byPlayer);
        EXPECT_EQ(splines, std::stoi(m[11]));
        EXPECT_EQ(splinesArrived, std::stoi(m[12]));
        // An opponent in any other state, such as still running, would leave this sum short of the
        // field's size.
        EXPECT_EQ(counted[0] + counted[1] + counted[2], std::stoi(m[7])) << "the field races on to its end";
        // Coins are added up for finished races only, because the balance check at the end expects
        // a fall to pay nothing into the profile.
        if (m[3] == "finished") {
            ++finished;
            coins += std::stoi(m[5]);
        }
        // The match m points into rest, so rest may be replaced only after the last use of m in
        // this turn.
        rest = m.suffix();
    }
    nlohmann::json after;
    // This call also reads the log to its end and tallies the lobby events after the last race, so
    // it has to come before the event counts are checked.
    EXPECT_FALSE(nextRace(after)) << "a race line the report does not have";
    EXPECT_EQ(races, 3) << r.out;
    EXPECT_EQ(events["daily"], 1) << "a fresh profile's first lobby has its daily reward";
    EXPECT_EQ(events["gift"], 1);
    EXPECT_EQ(events["skin"], finished - 1) << "the progress follows every finish but the last";
    EXPECT_GE(events["buy"], 1);
    EXPECT_NE(r.out.find("level 3 "), std::string::npos) << "--level 3 plays level 3 first";
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(R"(summary races 3 finished \d+ fell \d+ timeout 0 frames \d+ seconds [0-9.]+ fps \d+ )"
                          R"(opponents \d+ arrived \d+ fell \d+ knocked \d+ spline \d+ splineArrived \d+\n)")))
        << r.out;

    // What the report says is what the profile keeps.
    pw::LogSink log;
    log.echo = false;
    auto prefs = pw::openSqlitePrefs(dir, log);
    // The key holds the level to play next, less one. Starting at level 3 stores 2, and each
    // finish adds one: three finishes leave 5, two finishes and a fall leave 4. The default of -1
    // makes a missing key fail.
    EXPECT_EQ(prefs->getInt(key::levelPlayer, -1), 2 + finished);
    EXPECT_EQ(prefs->getInt(key::cointPlayer, -1), coins - spent + claimed);
    std::filesystem::remove_all(dir);
}

// A start level on the command line is where the session plays from: a profile further on keeps its level,
// one behind it is brought up to it.
TEST(CommandLine, AStartLevelPlaysFromThereWithoutLoweringTheSavedLevel) {
    struct Case {
        int saved; // "levelPlayer": the level played next, less one
        int start;
        int savedAfterAtLeast, savedAfterAtMost;
    };
    // The first profile is at level 30, and racing level 2 must leave its 29 alone whether the
    // race is won or not. The second is raised from 0 to 4 for level 5; a finish then makes it 5
    // and a fall leaves it at 4, hence the range.
    for (const Case c : {Case{29, 2, 29, 29}, Case{0, 5, 4, 5}}) {
        SCOPED_TRACE("saved " + std::to_string(c.saved) + ", --level " + std::to_string(c.start));
        auto dir = freshDir("level");
        std::filesystem::create_directories(dir);
        pw::LogSink log;
        log.echo = false;
        // The store is a temporary that goes away at the end of this statement, before the game
        // opens the profile. The call needs no pw:: because the LogSink argument brings that
        // namespace into the lookup.
        openSqlitePrefs(dir, log)->setInt(key::levelPlayer, c.saved);
        GameRun r = runGame("--headless --autoplay --races 1 --seed 3 --level " + std::to_string(c.start) +
                            " --profile " + dir.string());
        ASSERT_EQ(r.status, 0) << r.out;
        // The space after the number matters: without it, level 2 would also match level 20.
        EXPECT_NE(r.out.find("race 1 level " + std::to_string(c.start) + " "), std::string::npos) << r.out;
        const int after = pw::openSqlitePrefs(dir, log)->getInt(key::levelPlayer, -1);
        EXPECT_GE(after, c.savedAfterAtLeast);
        EXPECT_LE(after, c.savedAfterAtMost);
        std::filesystem::remove_all(dir);
    }
}

// Profiles holding an extreme in every key (or every key of the wrong kind) play their races to the end;
// the sanitizer pass runs this too, and halts on any overflow on the way.
TEST(CommandLine, RacesOnAProfileOfExtremeValuesPlayToTheEnd) {
    struct Case {
        int i;
        float f;
        bool wrongKind;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Besides the largest and smallest integers, the cases bring both infinities and a NaN, which
    // compares false with everything, itself included, and so slips past simple range checks. The
    // last case stores its values under the wrong kind; 3e38 is close to the largest finite float.
    for (const Case c : {Case{INT_MAX, inf, false}, Case{INT_MIN, -inf, false},
                         Case{-1, std::numeric_limits<float>::quiet_NaN(), false}, Case{INT_MAX, 3e38f, true}}) {
        SCOPED_TRACE(std::to_string(c.i) + (c.wrongKind ? " of the wrong kind" : ""));
        auto dir = freshDir("extremes");
        std::filesystem::create_directories(dir);
        {
            pw::LogSink log;
            log.echo = false;
            // As the store is a temporary here, it is closed by the end of the statement and the
            // game finds the values already written.
            pw::test::storeInEveryKey(*pw::openSqlitePrefs(dir, log), c.i, c.f, c.wrongKind);
        }
        GameRun r = runGame("--headless --autoplay --races 2 --seed 9 --profile " + dir.string());
        EXPECT_EQ(r.status, 0) << r.out;
        // "timeout 0" is the real check: with such values a race must still end in a finish or a
        // fall and not run until it is cut off.
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(summary races 2 finished \d+ fell \d+ timeout 0 )")))
            << r.out;
        std::filesystem::remove_all(dir);
    }
}

// --stats closes any run with one line of what it cost; the lobby comes after the first frame, and a run that
// never reaches the lobby says so with -1.
TEST(CommandLine, StatsLineClosesARunWithItsCost) {
    auto dir = freshDir("stats");
    // The optional minus signs stand on the fields that can be -1 for "no such figure". The frame
    // percentiles and the memory have none, so a negative number there makes the whole line fail
    // to match.
    const std::regex stats(
        R"(stats startup-ms (-?\d+) lobby-ms (-?\d+) frames (\d+) p50-ms ([0-9.]+) p95-ms ([0-9.]+) p99-ms ([0-9.]+) rss-mb (\d+) scale (-?[0-9.]+) race-p50-ms (-?[0-9.]+) race-p95-ms (-?[0-9.]+)\n$)");
    struct Case {
        std::string args;
        long frames; // -1: whatever the races took
        bool lobby;
    };
    // The first two cases fix the number of frames and run no race: 300 is enough to reach the
    // lobby, 2 is not. In the third, the race decides how long the run lasts, so its frames get a
    // lower bound only.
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
        // Percentiles of one set of frame times cannot fall as the rank rises, so p50, p95 and p99
        // have to come in this order. It holds on any machine, where fixed times would not.
        EXPECT_LE(std::stod(m[4]), std::stod(m[5]));
        EXPECT_LE(std::stod(m[5]), std::stod(m[6]));
        EXPECT_GT(std::stol(m[7]), 0);
        EXPECT_EQ(std::stod(m[8]), -1) << "headless: no 3D drawn, no scale";
        if (c.frames < 0) {
            // A race's frames are some of the run's, and a headless race frame costs about what any frame does.
            EXPECT_GT(std::stod(m[9]), 0);
            EXPECT_LE(std::stod(m[9]), std::stod(m[10]));
        } else {
            EXPECT_EQ(std::stod(m[9]), -1) << "no race, no race figures";
        }
        // The three cases share one path, so it is removed after each run to give the next one a
        // new profile.
        std::filesystem::remove_all(dir);
    }
    EXPECT_EQ(runGame("--headless --frames 3").out.find("stats "), std::string::npos) << "only when asked";
}

// A second copy on a profile in use would keep its own cached progress and overwrite the first one's.
TEST(CommandLine, ASecondCopyOnAProfileInUseIsRefusedAndNamesIt) {
    auto dir = freshDir("lock");
    const std::string game = std::string(PLANKWAY_BINARY_DIR) + "/plankway";
    const std::string profile = dir.string();
    // The game is started by fork and exec, with no shell in between, so the id returned here is
    // the game's own and can be compared with the one in the lock file.
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // Keeps the first copy's race lines out of the test's output.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        // On success execl does not return. The large race count keeps the game, and with it the
        // lock, alive until the test ends it.
        execl(game.c_str(), game.c_str(), "--headless", "--autoplay", "--races", "100000", "--profile", profile.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the game could not be started. _exit leaves at once, without running the
        // exit handlers or flushing the output buffers that the child copied from the test
        // process.
        _exit(127);
    }
    // The first copy holds the lock once its process id is in the lock file.
    std::string holder;
    // Waits at most about 5 s, 500 turns of 10 ms. A file that is missing or still empty leaves
    // holder empty, and the loop tries again.
    for (int i = 0; i < 500 && holder.empty(); ++i) {
        std::ifstream in(dir / "profile.lock");
        std::getline(in, holder);
        if (holder.empty()) usleep(10000);
    }
    // An EXPECT and not an ASSERT: leaving the test here would skip the kill below and leave the
    // first copy running.
    EXPECT_EQ(holder, std::to_string(first));
    GameRun second = runGame("--headless --autoplay --races 1 --profile " + profile);
    EXPECT_EQ(second.status, 1) << second.out;
    EXPECT_NE(second.out.find("plankway: the profile " + profile + " is in use by another copy of the game (process " +
                              std::to_string(first) + ")"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(second.out.find("race 1"), std::string::npos) << "the second copy played";
    kill(first, SIGTERM);
    int st = 0;
    // Waits for the first copy to be gone before the profile is tried again; kill only sends the
    // signal and returns at once.
    waitpid(first, &st, 0);
    // Once the holder is gone the profile is free again.
    EXPECT_EQ(runGame("--headless --autoplay --races 1 --profile " + profile).status, 0);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, AMissingDataFolderIsNamedOnceAndExitsWithOne) {
    auto dir = freshDir("noassets");
    GameRun r = runGame("--headless --autoplay --races 1 --profile " + dir.string(),
                        "PLANKWAY_ASSETS=/nonexistent/plankway-data");
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so a second message, or a race line printed before the folder
    // is missed, would fail the test.
    EXPECT_EQ(r.out, "plankway: the game's data folder /nonexistent/plankway-data is missing; set PLANKWAY_ASSETS to "
                     "the folder that holds levels/, ui/ and sounds/\n");
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, FiveRacesLeaveTheirEventsInTheProfileFolder) {
    auto dir = freshDir("analytics");
    std::filesystem::create_directories(dir);
    const auto raceLog = dir / "races.jsonl";
    // A Japanese desktop and no location service: the flag comes from the locale.
    GameRun r = runGame("--headless --autoplay --races 5 --seed 3 --profile " + dir.string() + " --race-log " +
                            raceLog.string(),
                        "env -u PLANKWAY_LOCATION_URL LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream races(raceLog);
    int raceLines = 0;
    for (std::string line; std::getline(races, line);) {
        const auto entry = nlohmann::json::parse(line);
        if (entry.contains("event")) continue; // the lobby's lines between races
        ++raceLines;
        // The run's environment empties LC_ALL and LC_MESSAGES because both take precedence over
        // LANG. Otherwise the settings of the machine running the test could decide the flag.
        EXPECT_EQ(entry["player"]["flag"], "japan") << line;
    }
    EXPECT_EQ(raceLines, 5);

    const auto file = dir / pw::AnalyticsClient::kFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_LE(std::filesystem::file_size(file), pw::AnalyticsClient::kDefaultMaxBytes);

    std::ifstream in(file);
    int starts = 0, ends = 0, finished = 0, coins = 0;
    for (std::string line; std::getline(in, line);) {
        // With the last argument false, a malformed line gives a discarded value and no exception.
        // That value is not an object, so the next check stops the test and shows the line.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(event.is_object()) << line;
        ASSERT_TRUE(event["time"].is_string()) << line;
        const std::string name = event["event"];
        starts += name == "race_start";
        // A race closes with a finish or a fall event, so five races need five of the two
        // together; which of them came up is compared with the report further down.
        ends += name == "race_finish" || name == "race_fall";
        if (name == "race_finish") {
            ++finished;
            coins += event["coins"].get<int>();
            EXPECT_GE(event["place"].get<int>(), 1) << line;
        }
    }
    EXPECT_EQ(starts, 5);
    EXPECT_EQ(ends, 5);
    // The events agree with the race lines.
    int reportedCoins = 0, reportedFinished = 0;
    std::regex raceLine(R"(race \d+ level \d+ finished place \d+ coins (\d+))");
    // The pattern matches finished races only, so the number of matches is the number of finishes.
    // The default-constructed iterator marks the end of the matches.
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), raceLine), end; it != end; ++it, ++reportedFinished)
        reportedCoins += std::stoi((*it)[1]);
    EXPECT_EQ(finished, reportedFinished);
    EXPECT_EQ(coins, reportedCoins);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, HelpNamesTheEnvironment) {
    GameRun r = runGame("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("PLANKWAY_LOCATION_URL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PLANKWAY_ASSETS"), std::string::npos) << r.out;
}

// The game gets a data folder that mirrors the real one through links, apart from Level1.json,
// which is a changed copy. The real data is only read.
TEST(CommandLine, ALevelThatFailsItsCheckIsSkippedAndTheRacesGoOn) {
    namespace fs = std::filesystem;
    auto dir = freshDir("badlevel");
    // The asset path has to be absolute: a link with a relative target is resolved from the folder
    // the link is in, which here lies under the temporary folder.
    const fs::path assets = PLANKWAY_ASSET_DIR, data = dir / "data";
    fs::create_directories(data / "levels");
    for (const auto& entry : fs::directory_iterator(assets))
        if (entry.path().filename() != "levels")
            fs::create_directory_symlink(entry.path(), data / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(assets / "levels"))
        if (entry.path().filename() != "Level1.json")
            fs::create_symlink(entry.path(), data / "levels" / entry.path().filename());
    std::ifstream in(assets / "levels" / "Level1.json");
    auto level1 = nlohmann::json::parse(in);
    // Index 14 is the fifteenth win step; without it 14 are left, one short of the count the level
    // check asks for in its message.
    level1["winSteps"].erase(14);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game reads it.
    std::ofstream(data / "levels" / "Level1.json") << level1.dump();

    GameRun r = runGame("--headless --autoplay --races 2 --seed 7 --profile " + (dir / "profile").string(),
                        "PLANKWAY_ASSETS=" + data.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 1 cannot be played: Level1.json: winSteps: expected 15 win steps, found 14"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("level 1 is skipped: level 2 is raced in its place"), std::string::npos) << r.out;
    // The skipped level does not use up a race: the first race is run on level 2, and the summary
    // still has to count two.
    EXPECT_NE(r.out.find("race 1 level 2 "), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(summary races 2 finished \d+ fell \d+ timeout 0 )"))) << r.out;
    // remove_all deletes symbolic links themselves and does not follow them, so the real asset
    // folders behind the links stay as they are.
    fs::remove_all(dir);
}
