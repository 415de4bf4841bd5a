/*
 * Reads race log lines back into results, adds them up, and writes the sums as Markdown tables and
 * JSON lines. raceFromLog turns one line into a result or refuses it; sumRaces then picks the
 * races of one skill and a range of levels out of the whole list. The tables ask sumRaces afresh
 * for every band and for every single level, so nothing is cached and a figure depends only on the
 * list passed in. The slots of BalanceFigures::field tie the summing to the printing and to the
 * chart, so their order must change in all of them together.
 */
#include "app/balance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace plankway {

namespace {

// A word outside these three gives nothing, and raceFromLog then refuses the whole line.
std::optional<RaceResult::Outcome> raceOutcome(const std::string& s) {
    if (s == "finished") return RaceResult::Outcome::Finished;
    if (s == "fell") return RaceResult::Outcome::Fell;
    if (s == "timeout") return RaceResult::Outcome::Timeout;
    return std::nullopt;
}

std::optional<OpponentResult::Outcome> opponentOutcome(const std::string& s) {
    if (s == "finished") return OpponentResult::Outcome::Finished;
    if (s == "fell") return OpponentResult::Outcome::Fell;
    if (s == "knocked") return OpponentResult::Outcome::Knocked;
    if (s == "running") return OpponentResult::Outcome::Running;
    return std::nullopt;
}

// A missing key and a value of another type (2.5, "2") both give the fallback, so get<int> is not
// reached with a type it would throw on.
int intOr(const nlohmann::json& j, const char* key, int fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string stringOr(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// Rounds to the decimals asked for: 66.67 gives "67" with none. The buffer holds 31 characters and
// snprintf cuts off the rest.
std::string fixed(double v, int decimals = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A whole of 0 prints a dash instead of dividing by zero. Each share is rounded alone, so a row
// need not add up to 100: three shares of 1 in 3 print as 33, 33 and 33.
std::string percent(int part, int whole) { return whole ? fixed(100.0 * part / whole) : "-"; }

// Finished / fell / knocked / running as % of the kind's entries.
std::string fieldCell(const std::array<int, 5>& k) {
    // k[0] is the number of entries, so a kind that did not race gets one dash, not four.
    if (k[0] == 0) return "-";
    return percent(k[1], k[0]) + " / " + percent(k[2], k[0]) + " / " + percent(k[3], k[0]) + " / " +
           percent(k[4], k[0]);
}

// One band's row of a skill's table, cell by cell.
std::vector<std::string> bandRow(const std::string& name, const BalanceFigures& f) {
    const int field = f.fieldSize();
    const auto& pf = f.field[0];
    const auto& sp = f.field[1];
    std::string races = std::to_string(f.races);
    // Timed-out races are part of f.races, missing ones are not: of 60 races with two timed out
    // and one missing the cell reads "59 (2 timed out) (1 missing)".
    if (f.timeouts) races += " (" + std::to_string(f.timeouts) + " timed out)";
    if (f.missing) races += " (" + std::to_string(f.missing) + " missing)";
    std::string places;
    // Shares of all played races, so timeouts leave a gap: 10 races with 4 firsts, 1 second, 2
    // fourths, 2 falls and 1 timeout give "40 / 10 / 0 / 20 / 20".
    for (int p : f.places) places += percent(p, f.races) + " / ";
    places += percent(f.fell, f.races);
    const bool finished = !f.finishSeconds.empty();
    std::string byOpponent = std::to_string(f.knockedByOpponent) + " (" + percent(f.knockedByOpponent, field) + ")";
    if (f.knockedByNobody) byOpponent += ", " + std::to_string(f.knockedByNobody) + " by nobody known";
    // Twelve cells, in the order of the header in skillTable; a column added here needs its title
    // and its alignment mark there.
    return {name,
            races,
            fixed(f.winPercent()),
            places,
            finished ? fixed(f.meanPlace(), 2) : "-",
            finished ? fixed(f.finishQuantile(0.5), 1) + " / " + fixed(f.finishQuantile(0.9), 1) : "-",
            percent(pf[1] + sp[1], field),
            fieldCell(pf),
            fieldCell(sp),
            std::to_string(f.knockedByPlayer),
            byOpponent,
            std::to_string(f.mutualPairs)};
}

void skillTable(std::ostream& out, const std::vector<BalanceRace>& races, const BalanceSetup& setup, Skill skill) {
    out << "## " << skillName(skill) << "\n\n"
        << "| levels | races | win % | places 1st / 2nd / 3rd / 4th+ / fell, % | mean place | finish s median "
           "/ p90 | field finished % | path-finding fin / fell / KO / run, % | spline fin / fell / KO / run, % "
           "| KO by player | KO by opponent (% of field) | mutual KO pairs |\n"
        << "| --- | ---: | ---: | --- | ---: | --- | ---: | --- | --- | ---: | --- | ---: |\n";
    for (auto band : balanceBands(setup)) {
        out << "|";
        for (const std::string& cell : bandRow(bandName(band), sumRaces(races, skill, band.first, band.second)))
            out << " " << cell << " |";
        out << "\n";
    }
    // The blank line ends the Markdown table, so that the next heading is not taken for a row.
    out << "\n";
}

// Wins per level and skill, and the levels one skill always or never wins.
void levelTable(std::ostream& out, const std::vector<BalanceRace>& races, const BalanceSetup& setup) {
    out << "## Wins per level\n\nOf " << setup.seeds
        << " races per skill; **bold**: won every race, _0_: none.\n\n| level |";
    for (Skill s : setup.skills) out << " " << skillName(s) << " |";
    out << "\n| ---: |";
    // One mark per skill, to match the header row; Markdown needs the same number of columns in
    // both to see a table.
    for (std::size_t i = 0; i < setup.skills.size(); ++i) out << " ---: |";
    out << "\n";
    std::map<Skill, std::vector<int>> always, never;
    for (int level = setup.firstLevel; level <= setup.lastLevel; ++level) {
        out << "| " << level << " |";
        for (Skill s : setup.skills) {
            const BalanceFigures f = sumRaces(races, s, level, level);
            // Without the test on races, a level where nothing was played has 0 wins of 0 and
            // would be listed as both always and never won. Missing races do not count against a
            // skill: 5 wins in 5 played races of 6 is still "always".
            if (f.races > 0 && f.wins == f.races) always[s].push_back(level);
            if (f.races > 0 && f.wins == 0) never[s].push_back(level);
            const std::string n = std::to_string(f.wins);
            // The test for no races comes first for the same reason: 0 wins of 0 would otherwise
            // be printed bold.
            out << " " << (f.races == 0 ? "-" : f.wins == f.races ? "**" + n + "**" : f.wins == 0 ? "_0_" : n) << " |";
        }
        out << "\n";
    }
    out << "\n";
    // Levels 3, 7 and 12 come out as "3, 7, 12 (3)", the count last.
    auto list = [&](const std::vector<int>& levels) {
        std::string s;
        for (int l : levels) s += (s.empty() ? "" : ", ") + std::to_string(l);
        return s.empty() ? std::string("none") : s + " (" + std::to_string(levels.size()) + ")";
    };
    for (Skill s : setup.skills)
        out << "- " << skillName(s) << ": always won " << list(always[s]) << "; never won " << list(never[s]) << "\n";
    out << "\n";
}

// The races that never ended, each with the command that plays it again.
void replayList(std::ostream& out, const std::vector<BalanceRace>& races) {
    std::string list;
    for (const BalanceRace& b : races) {
        // A race that was not played is listed whatever its outcome field holds. Its level is
        // still read from b.race, so whoever builds the list must set race.level even for a race
        // without a result; sumRaces needs it too, to count the race as missing in the right band.
        if (b.played && b.race.outcome != RaceResult::Outcome::Timeout) continue;
        list += "- level " + std::to_string(b.race.level) + ", " + skillName(b.skill) + ", seed " +
                std::to_string(b.seed) + (b.played ? ": timed out" : ": gave no result") +
                " (`plankway --headless --autoplay --races 1 --level " + std::to_string(b.race.level) + " --skill " +
                skillName(b.skill) + " --seed " + std::to_string(b.seed) + " --profile DIR`)\n";
    }
    if (!list.empty()) out << "## Races that never ended\n\n" << list << "\n";
}

} // namespace

// Levels count from 1, hence the -1: level 10 falls in band 0 and level 11 in band 1. Levels 5 to
// 23 give 5-10, 11-20 and 21-23, the first and last cut to the setup.
std::vector<std::pair<int, int>> balanceBands(const BalanceSetup& setup) {
    std::vector<std::pair<int, int>> out;
    for (int b = (setup.firstLevel - 1) / 10; b <= (setup.lastLevel - 1) / 10; ++b)
        out.emplace_back(std::max(setup.firstLevel, b * 10 + 1), std::min(setup.lastLevel, b * 10 + 10));
    return out;
}

std::string bandName(std::pair<int, int> b) {
    return b.first == b.second ? std::to_string(b.first) : std::to_string(b.first) + "-" + std::to_string(b.second);
}

std::optional<RaceResult> raceFromLog(const nlohmann::json& line, std::string* error) {
    // Every refusal leaves through here; error may be null when the caller does not want the
    // reason.
    auto fail = [&](const std::string& why) -> std::optional<RaceResult> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!line.is_object() || !line.contains("race")) return fail("not a race line");
    const auto player = line.find("player");
    const auto opponents = line.find("opponents");
    if (player == line.end() || !player->is_object() || opponents == line.end() || !opponents->is_array())
        return fail("a race line without its player or opponents");
    RaceResult r;
    // Numbers that are absent become 0 and the line is still accepted; only a broken structure or
    // an unknown outcome refuses it.
    r.level = intOr(line, "level", 0);
    auto frames = line.find("frames");
    r.frames = frames != line.end() && frames->is_number_integer() ? frames->get<long>() : 0;
    auto outcome = raceOutcome(stringOr(*player, "outcome"));
    if (!outcome) return fail("a race line whose player has no outcome");
    r.outcome = *outcome;
    r.place = intOr(*player, "place", 0);
    r.coins = intOr(*player, "coins", 0);
    r.planks = intOr(*player, "planks", 0);
    r.pickups = intOr(*player, "pickups", 0);
    r.knocked = intOr(*player, "knocked", 0);
    for (const auto& o : *opponents) {
        // One bad opponent refuses the whole race, so a race is never summed with part of its
        // field left out.
        if (!o.is_object()) return fail("an opponent that is not an object");
        OpponentResult res;
        res.slot = intOr(o, "slot", 0);
        // Any kind other than "spline", a missing one included, counts as path-finding.
        res.spline = stringOr(o, "kind") == "spline";
        auto oc = opponentOutcome(stringOr(o, "outcome"));
        if (!oc) return fail("an opponent with no outcome");
        res.outcome = *oc;
        res.place = intOr(o, "place", 0);
        res.coins = intOr(o, "coins", 0);
        // "by" holds either the word "player" or the slot number of the opponent that did the
        // knocking. sumRaces takes a bySlot of 0 or more as an opponent, a negative one as nobody
        // known.
        if (auto by = o.find("by"); by != o.end()) {
            res.byPlayer = by->is_string() && by->get<std::string>() == "player";
            if (by->is_number_integer()) res.bySlot = by->get<int>();
        }
        r.opponents.push_back(res);
    }
    return r;
}

// placeSum holds the real places, not the four buckets, so a 6th place weighs 6 although it is
// counted under "4th or later": places 1, 2 and 6 give 9 / 3 = 3.
double BalanceFigures::meanPlace() const {
    const int finished = places[0] + places[1] + places[2] + places[3];
    return finished ? placeSum / finished : 0;
}

double BalanceFigures::finishQuantile(double q) const {
    if (finishSeconds.empty()) return -1;
    // Needs the seconds sorted, as sumRaces leaves them. With 10 values, q 0.9 gives 8.1 + 0.5,
    // cut to index 8, the ninth value; q 0.5 gives index 5. The empty case has to return earlier,
    // because size() - 1 would wrap round.
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(finishSeconds.size() - 1) + 0.5);
    return finishSeconds[std::min(rank, finishSeconds.size() - 1)];
}

BalanceFigures sumRaces(const std::vector<BalanceRace>& races, Skill skill, int firstLevel, int lastLevel) {
    using O = OpponentResult::Outcome;
    BalanceFigures f;
    for (const BalanceRace& b : races) {
        const RaceResult& r = b.race;
        if (b.skill != skill || r.level < firstLevel || r.level > lastLevel) continue;
        // Counted apart and left out of f.races, so a lost process does not lower any percentage.
        if (!b.played) {
            ++f.missing;
            continue;
        }
        ++f.races;
        if (r.outcome == RaceResult::Outcome::Finished) {
            f.wins += r.place == 1;
            // The clamp keeps the index within 0 to 3: 4th, 5th and later places share the last
            // bucket.
            ++f.places[static_cast<std::size_t>(std::clamp(r.place, 1, 4) - 1)];
            f.placeSum += r.place;
            // Frames at 60 a second: 2700 frames are 45 s.
            f.finishSeconds.push_back(static_cast<double>(r.frames) / 60.0);
        }
        f.fell += r.outcome == RaceResult::Outcome::Fell;
        f.timeouts += r.outcome == RaceResult::Outcome::Timeout;
        for (const OpponentResult& o : r.opponents) {
            auto& kind = f.field[o.spline ? 1 : 0];
            ++kind[0];
            // Slot 0 counts entries and the outcome's enum value picks one of the next four. This
            // rests on the order Finished, Fell, Knocked, Running from 0, which fieldCell and the
            // chart read back by number.
            ++kind[1 + static_cast<std::size_t>(o.outcome)];
            if (o.outcome != O::Knocked) continue;
            // The player comes first: a knock marked byPlayer is not also put down to an opponent.
            if (o.byPlayer) ++f.knockedByPlayer;
            else if (o.bySlot >= 0) ++f.knockedByOpponent;
            else ++f.knockedByNobody;
            // A pair is counted once, from its lower slot.
            if (o.bySlot > o.slot)
                for (const OpponentResult& other : r.opponents)
                    if (other.slot == o.bySlot && other.outcome == O::Knocked && other.bySlot == o.slot)
                        ++f.mutualPairs;
        }
    }
    // finishQuantile picks by index and depends on this order.
    std::sort(f.finishSeconds.begin(), f.finishSeconds.end());
    return f;
}

void writeBalanceLines(std::ostream& out, const std::vector<BalanceRace>& races) {
    for (const BalanceRace& b : races) {
        if (!b.played || !b.line.is_object()) continue;
        // A copy, as the races are const. The ordered type keeps the log's key order and puts a
        // new key last.
        nlohmann::ordered_json line = b.line;
        line["seed"] = b.seed;
        // Indent -1 keeps each race on one line, and the replace handler swaps invalid UTF-8 for a
        // substitute character where the default would throw.
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
}

void writeBalanceMarkdown(std::ostream& out, const std::vector<BalanceRace>& races, const BalanceSetup& setup,
                          const std::string& chartFile) {
    int played = 0, missing = 0;
    for (const BalanceRace& b : races) (b.played ? played : missing)++;
    std::string skills;
    for (Skill s : setup.skills) skills += (skills.empty() ? "" : ", ") + std::string(skillName(s));
    // The last seed is first + count - 1: 6 seeds from 1 read "1-6".
    out << "# Balance\n\n"
        << played << " races" << (missing ? " (" + std::to_string(missing) + " gave no result)" : "") << ": levels "
        << setup.firstLevel << "-" << setup.lastLevel << ", skills " << skills << ", seeds " << setup.firstSeed << "-"
        << setup.firstSeed + static_cast<std::uint64_t>(setup.seeds) - 1 << ", each race on a fresh profile; played in "
        << fixed(setup.wallSeconds, 1) << " s, " << setup.jobs << " at a time.\n\n"
        << "![win % per band of levels](" << chartFile << ")\n\n"
        << "A win is 1st place. Places are shares of all races; `fell` is the player in the water. Finish seconds "
           "are of the finished races. The field's outcomes are shares of that kind's opponents: finished, fell "
           "into the water, knocked out, still running 40 s after the player was done. A mutual pair is two "
           "opponents that knocked each other out.\n\n";
    for (Skill s : setup.skills) skillTable(out, races, setup, s);
    levelTable(out, races, setup);
    replayList(out, races);
}

} // namespace plankway
