#pragma once
// What a run cost, for `--stats`: start-up (exec to the first frame on screen), the lobby (to the first
// frame in which it takes input), every frame's time, and the peak resident memory. One line at exit:
//
//   stats startup-ms S lobby-ms L frames N p50-ms A p95-ms B p99-ms C rss-mb M scale R race-p50-ms D race-p95-ms E
//
// `scale` is the share of the window the 3D scene was drawn at when the run ended (the software rasterizer
// lowers it when it cannot keep up); the race percentiles count only the frames of a race, from the
// countdown to the finish, where the lobby's idle frames would otherwise hide the frames that matter.
// A figure the run never reached (no lobby in a headless run of a few frames, no scale without a window,
// no race) reads as -1.
//
// Frame times are counted in a histogram of fixed size, not kept one by one: a run of a thousand races is
// millions of frames, and a list of them grew the process by tens of megabytes (and doubled again when it
// was sorted for the percentiles at exit). Below 100 ms a bucket is a hundredth of a millisecond, so those
// percentiles print exactly as the frame times would; from 100 ms to 10 s a bucket is a millisecond; a
// longer frame counts in the last bucket, which reads as the longest frame seen.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

namespace plankway {

class RunStats {
public:
    using Clock = std::chrono::steady_clock;

    RunStats();

    // When the process began: taken while the program is loaded, before main runs.
    static Clock::time_point processStart();

    // Once per frame, after it is presented; `frameStart` is when the frame began.
    void frameDone(Clock::time_point frameStart, bool lobbyTakesInput, bool inRace = false);
    // Counts one frame that took `ms` milliseconds (what frameDone measured), and again among the race
    // frames when it was one. Allocates nothing.
    void countFrame(double ms, bool inRace = false) noexcept;
    // The 3D scale the run ends at; -1 (the default) when nothing was drawn.
    void setScale(double scale) noexcept { scale_ = scale; }
    void print(std::ostream& out) const;

    [[nodiscard]] long frames() const noexcept { return all_.frames; }
    [[nodiscard]] long raceFrames() const noexcept { return race_.frames; }
    // The q-quantile of the frame times counted so far (nearest rank), in milliseconds; -1 before any.
    [[nodiscard]] double frameMsQuantile(double q) const noexcept { return all_.quantile(q); }
    // The same over the race frames only.
    [[nodiscard]] double raceFrameMsQuantile(double q) const noexcept { return race_.quantile(q); }

private:
    struct Histogram {
        Histogram();
        void count(double ms) noexcept;
        [[nodiscard]] double quantile(double q) const noexcept;
        std::vector<std::uint64_t> buckets; // sized once: see the note at the top
        long frames = 0;
        double longestMs = 0;
    };
    Histogram all_, race_;
    double startupMs_ = -1, lobbyMs_ = -1, scale_ = -1;
};

// Peak resident memory of this process in MB (from the kernel's accounting); -1 where it cannot be read.
double peakResidentMb();

} // namespace plankway
