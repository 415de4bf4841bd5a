// The balance report: its sums over a small fixture of race-log lines, and a run of the game's own
// --balance on one level, written to a folder and replayed.
#include "app/balance_report.h"

#include "platform/core/resources.h"

#include "tests/support/game_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using plankway::BalanceRace;
using plankway::Skill;

namespace {

// One race line as the race log writes it; opponents as (kind, outcome, by) with by "" for null.
std::string raceLine(int level, const char* outcome, int place, long frames,
                     std::vector<std::array<std::string, 3>> opponents) {
    // Builds one opponent entry per triple, with the slot taken from its position in the list, so
    // the "by" numbers in the fixtures refer to that order.
    nlohmann::json o = nlohmann::json::array();
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        const auto& [kind, result, by] = opponents[i];
        // The string stands for three JSON forms: "" becomes null, "player" stays text, and
        // anything else must be a number, since std::stoi throws otherwise. "1" thus becomes the
        // integer 1, the slot of the opponent that did the knocking.
        nlohmann::json b = by.empty()       ? nlohmann::json(nullptr)
                           : by == "player" ? nlohmann::json(by)
                                            : nlohmann::json(std::stoi(by));
        o.push_back({{"slot", i},
                     {"kind", kind},
                     {"name", "n"},
                     {"flag", "default"},
                     {"outcome", result},
                     {"place", nullptr},
                     {"coins", 0},
                     {"by", b}});
    }
    // A place of 0 or less is written as null, which is how the fixtures describe a race the
    // player did not finish.
    nlohmann::json line = {{"race", 1},
                           {"level", level},
                           {"frames", frames},
                           {"player",
                            {{"name", ""},
                             {"flag", "default"},
                             {"outcome", outcome},
                             {"place", place > 0 ? nlohmann::json(place) : nlohmann::json(nullptr)},
                             {"coins", 0},
                             {"planks", 0},
                             {"pickups", 0},
                             {"knocked", 0}}},
                           {"opponents", o},
                           {"skill", "skilled"}};
    return line.dump();
}

// Runs the fixture text through the real log reader, so the sums below are tested on what
// raceFromLog makes of a line. A refused line is reported but does not stop the test; the race
// then keeps its default values and the later counts are off as well.
BalanceRace fromLine(Skill skill, const std::string& line) {
    std::string error;
    auto r = plankway::raceFromLog(nlohmann::json::parse(line), &error);
    EXPECT_TRUE(r) << error << ": " << line;
    BalanceRace b;
    b.skill = skill;
    if (r) b.race = *r;
    return b;
}

// A file that cannot be opened gives an empty string, so a report that was not written shows up as
// failed searches in the caller.
std::string fileText(const std::filesystem::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The expected figures are worked out by hand from the list: skilled races in levels 1-10 are
// those of levels 3, 7, 9 and 9, plus the unplayed one of level 4 added further down.
TEST(BalanceReport, SumsTheRacesOfAFixtureBySkillAndBand) {
    const std::string pf = "pathFinding", sp = "spline";
    std::vector<BalanceRace> races = {
        // Won in 10 s; opponents 0 and 1 knocked each other out.
        fromLine(Skill::Skilled,
                 raceLine(3, "finished", 1, 600, {{pf, "knocked", "1"}, {sp, "knocked", "0"}, {pf, "finished", ""}})),
        // 3rd in 20 s; one knocked out by the player, one by opponent 0, which fell: not a pair.
        fromLine(Skill::Skilled,
                 raceLine(7, "finished", 3, 1200, {{sp, "fell", ""}, {pf, "knocked", "player"}, {pf, "knocked", "0"}})),
        // 2nd in 30 s, the field still running.
        fromLine(Skill::Skilled, raceLine(9, "finished", 2, 1800, {{sp, "running", ""}})),
        fromLine(Skill::Skilled, raceLine(9, "fell", 0, 300, {{sp, "finished", ""}})),
        // Another band, and another skill: neither counts in the band of skilled 1-10.
        fromLine(Skill::Skilled, raceLine(12, "finished", 1, 900, {{pf, "knocked", "player"}})),
        fromLine(Skill::Novice, raceLine(3, "finished", 1, 600, {{pf, "knocked", "player"}})),
    };
    // The log line carries no seed, so it is set by hand; the report needs it to print the command
    // that plays this race again. Being a novice race, it stays out of the skilled sums.
    BalanceRace stuck = fromLine(Skill::Novice, raceLine(2, "timeout", 0, 36000, {{pf, "finished", ""}}));
    stuck.seed = 9;
    races.push_back(stuck);
    // A race that gave no result has no log line to read, so it is put together directly. It must
    // raise the missing count without entering the races that the percentages are divided by.
    BalanceRace lost;
    lost.skill = Skill::Skilled;
    lost.race.level = 4;
    lost.played = false;
    races.push_back(lost);

    const plankway::BalanceFigures f = plankway::sumRaces(races, Skill::Skilled, 1, 10);
    EXPECT_EQ(f.races, 4);
    EXPECT_EQ(f.missing, 1);
    EXPECT_EQ(f.wins, 1);
    // One win in the four played races; counting the missing race would give 20.
    EXPECT_DOUBLE_EQ(f.winPercent(), 25);
    EXPECT_EQ(f.fell, 1);
    // Index 0 is first place. The three finishes came 1st, 3rd and 2nd, and the fall has no place,
    // so these add up to 3 while there are 4 races.
    EXPECT_EQ(f.places, (std::array<int, 4>{1, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(f.meanPlace(), 2);
    // At 60 frames a second the finishes took 600, 1200 and 1800 frames, that is 10, 20 and 30 s.
    // The fall after 300 frames, or 5 s, must not enter, as it would shift the median.
    EXPECT_DOUBLE_EQ(f.finishQuantile(0.5), 20) << "the median of the finished races only";
    EXPECT_DOUBLE_EQ(f.finishQuantile(0.9), 30);
    // Path-finding: 4 entries, 1 finished, 3 knocked; spline: 4 entries, 1 each way.
    EXPECT_EQ(f.field[0], (std::array<int, 5>{4, 1, 0, 3, 0}));
    // The first number is the entries, the second those that finished and the fourth those knocked
    // out. The spline opponents are slot 1 of the level 3 race, slot 0 of the level 7 race and the
    // single opponent of both level 9 races.
    EXPECT_EQ(f.field[1], (std::array<int, 5>{4, 1, 1, 1, 1}));
    // The player's one is slot 1 at level 7. The other three are slots 0 and 1 at level 3, which
    // name each other and make the pair, and slot 2 at level 7, whose attacker fell and so makes
    // none.
    EXPECT_EQ(f.knockedByPlayer, 1);
    EXPECT_EQ(f.knockedByOpponent, 3);
    EXPECT_EQ(f.mutualPairs, 1);

    plankway::BalanceSetup setup;
    setup.skills = {Skill::Novice, Skill::Skilled};
    setup.firstLevel = 1;
    setup.lastLevel = 12;
    setup.seeds = 2;
    std::ostringstream md;
    plankway::writeBalanceMarkdown(md, races, setup, "balance.png");
    const std::string text = md.str();
    // After the win percentage come the shares of places 1 to 4 and of falls, then the mean place,
    // then the median and 0.9 quantile in seconds. These are the figures checked above, now as
    // printed text.
    EXPECT_NE(text.find("| 1-10 | 4 (1 missing) | 25 | 25 / 25 / 25 / 0 / 25 | 2.00 | 20.0 / 30.0 |"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("| 11-12 | 1 | 100 |"), std::string::npos) << "the last band is cut to the levels played";
    // The columns follow setup.skills, novice before skilled. Level 3 has a won race in both,
    // while level 9 was raced by skilled alone, hence the dash in its novice column.
    EXPECT_NE(text.find("| 3 | **1** | **1** |"), std::string::npos) << "won every race of the level";
    EXPECT_NE(text.find("| 9 | - | _0_ |"), std::string::npos) << "or none";
    EXPECT_NE(text.find("| 5 | - | - |"), std::string::npos) << "a level nobody played";
    // Level 4 belongs in neither list: its race gave no result, so it says nothing about winning.
    // The number in brackets is how many levels were listed.
    EXPECT_NE(text.find("- skilled: always won 3, 12 (2); never won 7, 9 (2)"), std::string::npos) << text;
    EXPECT_NE(text.find("- level 2, novice, seed 9: timed out (`plankway --headless --autoplay --races 1 --level 2 "
                        "--skill novice --seed 9 --profile DIR`)"),
              std::string::npos)
        << "a race that never ended can be played again";
    EXPECT_NE(text.find("- level 4, skilled, seed 0: gave no result"), std::string::npos);
}

// The four lines are valid JSON, so the refusal has to come from raceFromLog: a lobby event, a
// race with no player, an outcome word it does not know, and an opponent whose outcome is a
// number.
TEST(BalanceReport, RaceLinesWithoutAnOutcomeAreRefused) {
    const char* broken[] = {
        R"({"event": "daily", "day": 1, "coins": 50})",
        R"({"race": 1, "level": 2, "frames": 5, "opponents": []})",
        R"({"race": 1, "level": 2, "frames": 5, "player": {"outcome": "won"}, "opponents": []})",
        R"({"race": 1, "level": 2, "frames": 5, "player": {"outcome": "fell"}, "opponents": [{"outcome": 3}]})",
    };
    for (const char* line : broken) {
        std::string error;
        EXPECT_FALSE(plankway::raceFromLog(nlohmann::json::parse(line), &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

// Six races (every skill, two seeds) of level 2 in child processes; the report is the same played two at
// a time or one at a time.
TEST(BalanceReport, TheGamePlaysALevelWithEverySkillAndWritesTheReportAndItsChart) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("plankway-balance-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string reports[2];
    for (int jobs = 1; jobs <= 2; ++jobs) {
        const auto out = dir / std::to_string(jobs);
        // One level, three skills and two seeds make the six races; seeds count up from --seed,
        // giving 3 and 4.
        const auto run = pw::test::runGame("--balance --level 2 --seeds 2 --seed 3 --jobs " + std::to_string(jobs) +
                                           " --out " + out.string());
        const std::string& printed = run.out;
        ASSERT_EQ(run.status, 0) << printed;
        EXPECT_NE(printed.find("balance: 6/6 races"), std::string::npos) << printed;
        const std::string md = fileText(out / "balance.md");
        for (const char* part : {"## idle", "## novice", "## skilled", "seeds 3-4", "| 2 | 2 |",
                                 "![win % per band of levels](balance.png)"})
            EXPECT_NE(md.find(part), std::string::npos) << part << "\n" << md;
        std::ifstream lines(out / "balance.jsonl");
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            // ordered_json keeps the keys as they stand in the file. The plain json type sorts
            // them by name, and back() would then give "skill" and not the key written last.
            const auto j = nlohmann::ordered_json::parse(line);
            EXPECT_EQ(j["level"], 2);
            EXPECT_EQ(j.back(), j["seed"]) << "the seed closes each race's line";
            EXPECT_TRUE(j["seed"] == 3 || j["seed"] == 4) << line;
            ++n;
        }
        EXPECT_EQ(n, 6);
        auto chart = pw::loadPng(out / "balance.png");
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->width, 1200);
        EXPECT_EQ(chart->height, 1160);
        // Comparison starts at the chart link, so the text ahead of it may differ between the two
        // runs. If the link were absent, find would give npos and substr would throw.
        reports[jobs - 1] = md.substr(md.find("![win"));
    }
    EXPECT_EQ(reports[0], reports[1]);
    // /dev/null is not a directory, so no folder can be made beneath it, whatever rights the test
    // runs with.
    EXPECT_EQ(pw::test::runGame("--balance --level 2 --seeds 1 --out /dev/null/report").status, 1)
        << "a folder it cannot make";
    std::filesystem::remove_all(dir);
}
