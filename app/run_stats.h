#pragma once
// What a run cost, for `--stats`: start-up (exec to the first frame on screen), the lobby (to the first
// frame in which it takes input), every frame's time, and the peak resident memory. One line at exit:
//
//   stats startup-ms S lobby-ms L frames N p50-ms A p95-ms B p99-ms C rss-mb M
//
// A figure the run never reached (no lobby in a headless run of a few frames) reads as -1.

#include <chrono>
#include <ostream>
#include <vector>

namespace plankway {

class RunStats {
public:
    using Clock = std::chrono::steady_clock;

    // When the process began: taken while the program is loaded, before main runs.
    static Clock::time_point processStart();

    // Once per frame, after it is presented; `frameStart` is when the frame began.
    void frameDone(Clock::time_point frameStart, bool lobbyTakesInput);
    void print(std::ostream& out) const;

    [[nodiscard]] long frames() const noexcept { return static_cast<long>(frameMs_.size()); }

private:
    std::vector<double> frameMs_;
    double startupMs_ = -1, lobbyMs_ = -1;
};

// Peak resident memory of this process in MB (from the kernel's accounting); -1 where it cannot be read.
double peakResidentMb();

} // namespace plankway
