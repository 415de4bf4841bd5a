/*
 * Gathers each frame's duration and condenses the list into one printed line. frameDone appends a
 * duration and sets each of the two start-up marks once, the first time its condition holds, both
 * measured from kLoaded. print sorts a copy, so the recorded order stays intact, and reads peak
 * memory at the moment it is called.
 */
#include "app/run_stats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace plankway {

namespace {
// Initialised with the program's other statics, before main: as close to exec as the program can see.
const RunStats::Clock::time_point kLoaded = RunStats::Clock::now();

double msSince(RunStats::Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(RunStats::Clock::now() - t).count();
}

// The q-quantile of sorted frame times (nearest rank).
double quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return -1;
    // Adding 0.5 before the truncating cast rounds to the nearest index: ten samples at q 0.95
    // give 9.05, so index 9, the largest.
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}
} // namespace

RunStats::Clock::time_point RunStats::processStart() { return kLoaded; }

void RunStats::frameDone(Clock::time_point frameStart, bool lobbyTakesInput) {
    frameMs_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
    if (startupMs_ < 0) startupMs_ = msSince(kLoaded);
    if (lobbyMs_ < 0 && lobbyTakesInput) lobbyMs_ = msSince(kLoaded);
}

void RunStats::print(std::ostream& out) const {
    std::vector<double> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    char line[256];
    std::snprintf(line, sizeof line,
                  "stats startup-ms %.0f lobby-ms %.0f frames %zu p50-ms %.2f p95-ms %.2f p99-ms %.2f rss-mb %.0f\n",
                  startupMs_, lobbyMs_, sorted.size(), quantile(sorted, 0.50), quantile(sorted, 0.95),
                  quantile(sorted, 0.99), peakResidentMb());
    out << line << std::flush;
}

double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            if (status >> kb) return kb / 1024.0;
            return -1;
        }
        // Drops the rest of the line, so the next read starts at a label and not at a value.
        status.ignore(4096, '\n');
    }
    return -1;
}

} // namespace plankway
