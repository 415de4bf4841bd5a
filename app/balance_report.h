#pragma once
// The balance report's figures: races read back from the race log, summed by skill and band of ten
// levels, written as balance.md (a table per skill, a table of wins per level) and drawn as balance.png
// (win % per band, a bar per skill).

#include "app/race_runner.h"
#include "app/skill.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plankway {

// One race of the report: who played, on which seed, and how it ended (played false: its process gave
// no race line, and it counts only as missing).
struct BalanceRace {
    Skill skill = Skill::Skilled;
    std::uint64_t seed = 0;
    bool played = true;
    RaceResult race;
    nlohmann::ordered_json line; // the race log's line, for balance.jsonl
};

// A race line of the race log back as a result; nothing (and *error says why) when it is not one.
std::optional<RaceResult> raceFromLog(const nlohmann::json& line, std::string* error);

// The sums over some races of one skill.
struct BalanceFigures {
    int races = 0, missing = 0, wins = 0, fell = 0, timeouts = 0;
    std::array<int, 4> places{}; // finished 1st, 2nd, 3rd, 4th or later
    double placeSum = 0;
    std::vector<double> finishSeconds; // of the finished races, sorted
    // Per kind of opponent (0 path-finding, 1 spline): entries, then finished, fell, knocked, running.
    std::array<std::array<int, 5>, 2> field{};
    int knockedByPlayer = 0, knockedByOpponent = 0, knockedByNobody = 0;
    int mutualPairs = 0; // two opponents that knocked each other out

    [[nodiscard]] double winPercent() const { return races ? 100.0 * wins / races : 0; }
    [[nodiscard]] double meanPlace() const;
    [[nodiscard]] int fieldSize() const { return field[0][0] + field[1][0]; }
    // The q-quantile (0..1) of the finished races' seconds, nearest rank; -1 with none.
    [[nodiscard]] double finishQuantile(double q) const;
};

BalanceFigures sumRaces(const std::vector<BalanceRace>& races, Skill skill, int firstLevel, int lastLevel);

struct BalanceSetup {
    std::vector<Skill> skills;
    int firstLevel = 1, lastLevel = 50;
    std::uint64_t firstSeed = 1;
    int seeds = 6;
    int jobs = 1;
    double wallSeconds = 0;
};

// The bands of ten levels the setup's levels fall in, each cut to those levels, and a band's name ("11-20").
std::vector<std::pair<int, int>> balanceBands(const BalanceSetup& setup);
std::string bandName(std::pair<int, int> band);

void writeBalanceMarkdown(std::ostream& out, const std::vector<BalanceRace>& races, const BalanceSetup& setup,
                          const std::string& chartFile);
// Every race's line of the race log, one a line, each with its "seed" added at the end.
void writeBalanceLines(std::ostream& out, const std::vector<BalanceRace>& races);
// The chart as a picture; false when it cannot be written.
bool writeBalanceChart(const std::filesystem::path& file, const std::vector<BalanceRace>& races,
                       const BalanceSetup& setup);

} // namespace plankway
