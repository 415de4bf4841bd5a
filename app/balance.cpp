/*
 * Plays a grid of levels, skills and seeds by running this same executable once per race as a
 * headless child process, then writes the results as Markdown, a chart and JSON lines. The races
 * live in one vector that is laid out up front and filled in place: a race's index names its
 * scratch folder and ties a child's pid back to its entry. Children hand their result back only
 * through the race log in that folder. A single thread starts, times and reaps them, so the shared
 * state needs no locking.
 */
#include "app/balance.h"

#include "app/balance_report.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed on to each race, so a PLANKWAY_ASSETS set for this run holds in the children too.
extern char** environ;

namespace plankway {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A race that takes longer than this on the wall clock is stopped and counted as missing; a race stops
// itself after 10 simulated minutes, which headless takes well under a minute.
constexpr auto kRaceWallLimit = std::chrono::seconds(300);

// Kept under the child's pid while it lives: the entry it will fill, and the moment its wall-clock
// limit counts from.
struct Running {
    std::size_t index = 0;
    Clock::time_point started;
};

// The race's process: this game, headless, one race of the level on the seed, on a fresh profile.
pid_t startRace(const fs::path& game, const BalanceRace& b, const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A profile folder per race also keeps parallel races from contending for the profile lock
    // that a headless run takes.
    const std::vector<std::string> args = {game.string(),
                                           "--headless",
                                           "--autoplay",
                                           "--races",
                                           "1",
                                           "--level",
                                           std::to_string(b.race.level),
                                           "--seed",
                                           std::to_string(b.seed),
                                           "--skill",
                                           skillName(b.skill),
                                           "--profile",
                                           (dir / "profile").string(),
                                           "--race-log",
                                           (dir / "race.jsonl").string()};
    // These pointers borrow from the strings in args, which must stay alive and unchanged until
    // the spawn returns. The list ends in a null pointer, as the call requires.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, STDERR_FILENO, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // posix_spawn returns its error and leaves pid unspecified on failure, so -1 is set here for
    // playRaces to recognise.
    if (posix_spawn(&pid, game.c_str(), &io, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&io);
    return pid;
}

// The race line its log holds; played false when there is none.
void readRace(BalanceRace& b, const fs::path& dir) {
    std::ifstream in(dir / "race.jsonl");
    std::string line;
    b.played = false;
    while (std::getline(in, line)) {
        // With exceptions off, a line cut short by a killed race comes back as discarded and is
        // skipped, as are log lines without a race.
        auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("race")) continue;
        const int level = b.race.level;
        if (auto r = raceFromLog(j, nullptr)) {
            b.race = *r;
            // The parsed result replaces the whole race, so the level asked for is put back and
            // the entry stays in its place in the grid.
            b.race.level = level;
            b.line = std::move(j);
            b.played = true;
        }
    }
}

BalanceSetup setupOf(const Options& opts) {
    BalanceSetup setup;
    if (opts.skill) setup.skills = {*opts.skill};
    else setup.skills.assign(std::begin(kSkills), std::end(kSkills));
    if (opts.level > 0) setup.firstLevel = setup.lastLevel = opts.level;
    setup.firstSeed = opts.seed.value_or(1);
    setup.seeds = opts.seeds;
    // hardware_concurrency may return 0. At least one job is needed, or playRaces would start
    // nothing and loop forever.
    setup.jobs = opts.jobs > 0 ? opts.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return setup;
}

// Every race of the report, level by level, in the order the report lists them.
std::vector<BalanceRace> raceList(const BalanceSetup& setup) {
    // Every level and skill gets the same seeds. Two levels, two skills and six seeds from 1 make
    // 24 races; index 7 is the first level, second skill, seed 2.
    std::vector<BalanceRace> races;
    for (int level = setup.firstLevel; level <= setup.lastLevel; ++level)
        for (Skill skill : setup.skills)
            for (int i = 0; i < setup.seeds; ++i) {
                BalanceRace b;
                b.skill = skill;
                b.seed = setup.firstSeed + static_cast<std::uint64_t>(i);
                b.race.level = level;
                races.push_back(b);
            }
    return races;
}

// Plays the races, `jobs` processes at a time, each in its own folder under `scratch`; the folder of a race
// that gave no result is kept for its stderr. Progress goes to `out` every twentieth of the way.
void playRaces(std::vector<BalanceRace>& races, int jobs, const fs::path& game, const fs::path& scratch,
               std::ostream& out) {
    const auto start = Clock::now();
    std::map<pid_t, Running> running;
    std::size_t next = 0, done = 0;
    // 360 races report every 18; under 20 the division gives 0, which is raised to 1 to keep the
    // remainder below defined.
    const std::size_t step = std::max<std::size_t>(1, races.size() / 20);
    auto dirOf = [&](std::size_t i) { return scratch / std::to_string(i); };
    // Runs once per race, whether it exited, was killed or never started. The log alone decides if
    // it was played.
    auto finished = [&](std::size_t i) {
        BalanceRace& b = races[i];
        std::error_code ec;
        readRace(b, dirOf(i));
        if (b.played) fs::remove_all(dirOf(i), ec);
        else
            std::cerr << "plankway: level " << b.race.level << " " << skillName(b.skill) << " seed " << b.seed
                      << " gave no race (see " << dirOf(i).string() << ")\n";
        if (++done % step == 0 || done == races.size()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "balance: %zu/%zu races, %.0f s\n", done, races.size(),
                          std::chrono::duration<double>(Clock::now() - start).count());
            out << buf << std::flush;
        }
    };
    while (done < races.size()) {
        for (; next < races.size() && running.size() < static_cast<std::size_t>(jobs); ++next) {
            const pid_t pid = startRace(game, races[next], dirOf(next));
            // A race that failed to start takes no slot but still counts as done, so the loop can
            // end.
            if (pid > 0) running[pid] = {next, Clock::now()};
            else finished(next);
        }
        int status = 0;
        // Does not block, so the time limits below are still checked while races run.
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            // A killed race stays in the map until waitpid reaps it, then finishes like the
            // others.
            for (auto& [p, r] : running)
                if (Clock::now() - r.started > kRaceWallLimit) ::kill(p, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (auto it = running.find(pid); it != running.end()) {
            // Copied out first, because the erase invalidates the iterator.
            const std::size_t i = it->second.index;
            running.erase(it);
            finished(i);
        }
    }
}

bool writeReport(const std::vector<BalanceRace>& races, const BalanceSetup& setup, const fs::path& outDir,
                 std::ostream& out) {
    const fs::path md = outDir / "balance.md", png = outDir / "balance.png", lines = outDir / "balance.jsonl";
    std::ofstream report(md), raceLines(lines);
    writeBalanceMarkdown(report, races, setup, png.filename().string());
    writeBalanceLines(raceLines, races);
    // Closing flushes what is buffered, so a late write error shows in the stream tests below.
    report.close();
    raceLines.close();
    if (!report || !raceLines || !writeBalanceChart(png, races, setup)) {
        std::cerr << "plankway: cannot write the balance report in " << outDir.string() << "\n";
        return false;
    }
    out << "balance: wrote " << md.string() << ", " << png.string() << " and " << lines.string() << "\n";
    return true;
}

} // namespace

// Returns 0 once the report is written, even if some races gave no result.
int runBalance(const Options& opts, std::ostream& out) {
    BalanceSetup setup = setupOf(opts);
    const fs::path outDir = opts.outDir.empty() ? fs::current_path() : fs::path(opts.outDir);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) {
        std::cerr << "plankway: cannot write the balance report in " << outDir.string() << "\n";
        return 1;
    }
    const fs::path game = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "plankway: cannot find this game's own program to play the races: " << ec.message() << "\n";
        return 1;
    }
    // The pid keeps simultaneous runs apart; clearing the folder stops readRace from picking up an
    // old log left under a reused pid.
    const fs::path scratch = fs::temp_directory_path() / ("plankway-balance-" + std::to_string(::getpid()));
    fs::remove_all(scratch, ec);
    std::vector<BalanceRace> races = raceList(setup);
    out << "balance: " << races.size() << " races, " << setup.jobs << " at a time\n" << std::flush;
    const auto start = Clock::now();
    playRaces(races, setup.jobs, game, scratch, out);
    // Set before writeReport, which passes the setup to the writers.
    setup.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (std::all_of(races.begin(), races.end(), [](const BalanceRace& b) { return b.played; }))
        fs::remove_all(scratch, ec);
    return writeReport(races, setup, outDir, out) ? 0 : 1;
}

} // namespace plankway
