// --stats counts every frame of a run; a run of a thousand races is millions of frames, so what the counting
// holds must not grow with them, and the percentiles it prints must still be those of the frame times.
#include "app/run_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using plankway::RunStats;

namespace {

// The q-quantile by nearest rank over the times themselves, as --stats has always defined it.
double exactQuantile(std::vector<double> ms, double q) {
    std::sort(ms.begin(), ms.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1) + 0.5);
    return ms[std::min(rank, ms.size() - 1)];
}

std::string printed(double ms) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", ms);
    return s;
}

} // namespace

#ifdef __GLIBC__
// The heap the allocator holds in use, over all its arenas. The sanitizer's allocator keeps its own books,
// so under it the figure does not move and the test shows nothing.
static std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(RunStats, AMillionFramesHoldNoMoreMemoryThanTheFirst) {
    RunStats stats;
    stats.frameDone(RunStats::Clock::now(), true);
    const std::size_t before = heapInUse();
    for (int i = 0; i < 1'000'000; ++i) stats.frameDone(RunStats::Clock::now(), true);
    EXPECT_EQ(heapInUse(), before);
    EXPECT_EQ(stats.frames(), 1'000'001);
}
#endif

// The percentiles print as the exact ones wherever frames take under 100 ms, and to the millisecond beyond.
TEST(RunStats, PercentilesAreThoseOfTheFrameTimes) {
    struct Case {
        const char* name;
        std::vector<double> ms;
        bool toTheMillisecond;
    };
    std::vector<double> headless, hitches, slow;
    for (int i = 0; i < 5000; ++i) headless.push_back(0.02 + 0.0137 * (i % 37) + (i % 211 == 0 ? 3.3 : 0));
    for (int i = 0; i < 997; ++i) hitches.push_back(16.6 + 0.01 * (i % 7));
    hitches.insert(hitches.end(), {250.4, 1800.2, 42000.0});
    for (int i = 0; i < 300; ++i) slow.push_back(120.3 + 3.07 * i);
    const Case cases[] = {
        {"one frame", {7.25}, false},
        {"headless frames with a few slow ones", headless, false},
        {"frames at the display's rate, three hitches", hitches, false},
        {"every frame over 100 ms", slow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunStats stats;
        for (double ms : c.ms) stats.countFrame(ms);
        EXPECT_EQ(stats.frames(), static_cast<long>(c.ms.size()));
        for (double q : {0.0, 0.5, 0.95, 0.99, 1.0}) {
            SCOPED_TRACE(q);
            if (c.toTheMillisecond) {
                EXPECT_NEAR(stats.frameMsQuantile(q), exactQuantile(c.ms, q), 0.5);
            } else {
                EXPECT_EQ(printed(stats.frameMsQuantile(q)), printed(exactQuantile(c.ms, q)));
            }
        }
    }
    EXPECT_EQ(RunStats().frameMsQuantile(0.5), -1) << "no frames, no figure";
    RunStats longest;
    longest.countFrame(42000.0);
    EXPECT_EQ(longest.frameMsQuantile(1.0), 42000.0) << "a frame past every bucket reads as the longest seen";
}

// The race figures count the race frames only: a race of slow frames between idle lobby frames reads as the
// slow frames it was, while the whole run's median is the lobby's.
TEST(RunStats, RaceFiguresCountOnlyTheRaceFrames) {
    RunStats stats;
    for (int i = 0; i < 300; ++i) stats.countFrame(1.5);
    for (int i = 0; i < 100; ++i) stats.countFrame(20.0 + 0.01 * i, true);
    for (int i = 0; i < 300; ++i) stats.countFrame(1.5);
    EXPECT_EQ(stats.frames(), 700);
    EXPECT_EQ(stats.raceFrames(), 100);
    EXPECT_EQ(printed(stats.frameMsQuantile(0.5)), "1.50");
    EXPECT_EQ(printed(stats.raceFrameMsQuantile(0.5)), "20.50");
    EXPECT_EQ(printed(stats.raceFrameMsQuantile(0.95)), "20.94");
    EXPECT_EQ(RunStats().raceFrameMsQuantile(0.5), -1) << "no race, no figure";
}
