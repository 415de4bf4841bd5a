#include "app/balance.h"

#include "app/balance_report.h"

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

extern char** environ;

namespace plankway {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A race that takes longer than this on the wall clock is stopped and counted as missing; a race stops
// itself after 10 simulated minutes, which headless takes well under a minute.
constexpr auto kRaceWallLimit = std::chrono::seconds(300);

struct Running {
    std::size_t index = 0;
    Clock::time_point started;
};

// The race's process: this game, headless, one race of the level on the seed, on a fresh profile.
pid_t startRace(const fs::path& game, const BalanceRace& b, const fs::path& dir) {
    fs::create_directories(dir);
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
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("race")) continue;
        const int level = b.race.level;
        if (auto r = raceFromLog(j, nullptr)) {
            b.race = *r;
            b.race.level = level;
            b.played = true;
        }
    }
}

} // namespace

int runBalance(const Options& opts, std::ostream& out) {
    BalanceSetup setup;
    if (opts.skill) setup.skills = {*opts.skill};
    else setup.skills.assign(std::begin(kSkills), std::end(kSkills));
    if (opts.level > 0) setup.firstLevel = setup.lastLevel = opts.level;
    setup.firstSeed = opts.seed.value_or(1);
    setup.seeds = opts.seeds;
    setup.jobs = opts.jobs > 0 ? opts.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
    const fs::path scratch = fs::temp_directory_path() / ("plankway-balance-" + std::to_string(::getpid()));
    fs::remove_all(scratch, ec);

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
    out << "balance: " << races.size() << " races, " << setup.jobs << " at a time\n" << std::flush;
    const auto start = Clock::now();
    std::map<pid_t, Running> running;
    std::size_t next = 0, done = 0;
    const std::size_t step = std::max<std::size_t>(1, races.size() / 20);
    auto dirOf = [&](std::size_t i) { return scratch / std::to_string(i); };
    while (done < races.size()) {
        while (next < races.size() && running.size() < static_cast<std::size_t>(setup.jobs)) {
            const pid_t pid = startRace(game, races[next], dirOf(next));
            if (pid > 0) running[pid] = {next, Clock::now()};
            else {
                races[next].played = false;
                ++done;
            }
            ++next;
        }
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            for (auto& [p, r] : running)
                if (Clock::now() - r.started > kRaceWallLimit) ::kill(p, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        BalanceRace& b = races[it->second.index];
        readRace(b, dirOf(it->second.index));
        if (!b.played)
            std::cerr << "plankway: level " << b.race.level << " " << skillName(b.skill) << " seed " << b.seed
                      << " gave no race (see " << dirOf(it->second.index).string() << ")\n";
        else fs::remove_all(dirOf(it->second.index), ec);
        running.erase(it);
        ++done;
        if (done % step == 0 || done == races.size()) {
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            char buf[96];
            std::snprintf(buf, sizeof buf, "balance: %zu/%zu races, %.0f s\n", done, races.size(), s);
            out << buf << std::flush;
        }
    }
    setup.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    bool kept = false;
    for (const BalanceRace& b : races) kept |= !b.played;
    if (!kept) fs::remove_all(scratch, ec);

    const fs::path md = outDir / "balance.md", png = outDir / "balance.png";
    std::ofstream report(md);
    writeBalanceMarkdown(report, races, setup, png.filename().string());
    report.close();
    if (!report) {
        std::cerr << "plankway: cannot write " << md.string() << "\n";
        return 1;
    }
    if (!writeBalanceChart(png, races, setup)) {
        std::cerr << "plankway: cannot write " << png.string() << "\n";
        return 1;
    }
    out << "balance: wrote " << md.string() << " and " << png.string() << "\n";
    return 0;
}

} // namespace plankway
