/*
 * Turns frame durations into the one-line summary of a run. Each finished frame goes through
 * frameDone, which measures it and passes it to countFrame; that adds it to the histogram of all
 * frames and, in a race, to a second one. Percentiles are found only on request, by walking the
 * bucket counts, so print can be called at any point. Start-up and lobby times are measured from a
 * clock reading taken during static initialisation, and each is set once.
 */
#include "app/run_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace plankway {

namespace {
// Initialised with the program's other statics, before main: as close to exec as the program can see.
const RunStats::Clock::time_point kLoaded = RunStats::Clock::now();

// Hundredths of a millisecond below 100 ms, whole milliseconds up to 10 s, then one bucket for the rest.
constexpr double kFineLimitMs = 100, kCoarseLimitMs = 10000;
constexpr std::size_t kFineBuckets = 10000, kCoarseBuckets = 9900, kBuckets = kFineBuckets + kCoarseBuckets + 1;

double msSince(RunStats::Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(RunStats::Clock::now() - t).count();
}

std::size_t bucketOf(double ms) {
    // Rounded to the bucket's unit, so a fine bucket holds exactly the times that print as its value.
    const double fine = std::round(std::max(ms, 0.0) * 100);
    if (fine < static_cast<double>(kFineBuckets)) return static_cast<std::size_t>(fine);
    // Never negative: only times of 99.995 ms and up get here, and they round to at least 100. So
    // 250.4 ms gives 150, bucket 10150, which valueOf turns back into 250.
    const double coarse = std::round(ms) - kFineLimitMs;
    if (coarse < static_cast<double>(kCoarseBuckets)) return kFineBuckets + static_cast<std::size_t>(coarse);
    return kBuckets - 1;
}

double valueOf(std::size_t bucket, double longestMs) {
    if (bucket < kFineBuckets) return static_cast<double>(bucket) / 100;
    if (bucket < kFineBuckets + kCoarseBuckets) return kFineLimitMs + static_cast<double>(bucket - kFineBuckets);
    return std::max(longestMs, kCoarseLimitMs);
}
} // namespace

RunStats::RunStats() = default;

RunStats::Histogram::Histogram() : buckets(kBuckets, 0) {}

RunStats::Clock::time_point RunStats::processStart() { return kLoaded; }

void RunStats::frameDone(Clock::time_point frameStart, bool lobbyTakesInput, bool inRace) {
    countFrame(msSince(frameStart), inRace);
    // Negative means not yet reached, so only the first frame sets it.
    if (startupMs_ < 0) startupMs_ = msSince(kLoaded);
    if (lobbyMs_ < 0 && lobbyTakesInput) lobbyMs_ = msSince(kLoaded);
}

void RunStats::countFrame(double ms, bool inRace) noexcept {
    all_.count(ms);
    if (inRace) race_.count(ms);
}

void RunStats::Histogram::count(double ms) noexcept {
    // NaN fails both comparisons in bucketOf and would be counted among the longest frames.
    if (std::isnan(ms)) return;
    ++buckets[bucketOf(ms)];
    ++frames;
    longestMs = std::max(longestMs, ms);
}

double RunStats::Histogram::quantile(double q) const noexcept {
    if (frames == 0) return -1;
    // Zero-based rank, rounded to nearest: with 10 frames, q 0.95 gives 9.05, so rank 9, the
    // slowest frame.
    const auto rank = static_cast<long>(q * static_cast<double>(frames - 1) + 0.5);
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        seen += buckets[b];
        if (seen > static_cast<std::uint64_t>(rank)) return valueOf(b, longestMs);
    }
    return valueOf(buckets.size() - 1, longestMs);
}

void RunStats::print(std::ostream& out) const {
    char line[320];
    std::snprintf(line, sizeof line,
                  "stats startup-ms %.0f lobby-ms %.0f frames %ld p50-ms %.2f p95-ms %.2f p99-ms %.2f rss-mb %.0f "
                  "scale %.2f race-p50-ms %.2f race-p95-ms %.2f\n",
                  startupMs_, lobbyMs_, all_.frames, frameMsQuantile(0.50), frameMsQuantile(0.95),
                  frameMsQuantile(0.99), peakResidentMb(), scale_, raceFrameMsQuantile(0.50),
                  raceFrameMsQuantile(0.95));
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
        // Drops the rest of the line, so the next word read is a key again.
        status.ignore(4096, '\n');
    }
    return -1;
}

} // namespace plankway
