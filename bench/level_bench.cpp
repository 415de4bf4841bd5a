// Reading and checking the largest level file: the level build reads one of these per race.

#include "platform/level/level_data.h"
#include "platform/level/level_nav.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

std::string levelText(int n) {
    std::ifstream in(std::string(PLANKWAY_ASSET_DIR) + "/levels/Level" + std::to_string(n) + ".json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // A file that did not open adds nothing to the stream, so the caller gets an empty string and
    // no error.
    return s.str();
}

void BM_ParseLevel(benchmark::State& state) {
    // Read once before the loop, which keeps disk access out of the timing.
    const std::string text = levelText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<pw::level::Problem> problems;
        auto level = pw::level::parseLevel(text, "bench.json", problems);
        benchmark::DoNotOptimize(level);
    }
    // Total bytes parsed over all iterations, from which the library reports a throughput that can
    // be compared between the two level sizes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevel)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_CheckLevel(benchmark::State& state) {
    std::vector<pw::level::Problem> problems;
    const auto level = pw::level::parseLevel(levelText(static_cast<int>(state.range(0))), "bench.json", problems);
    for (auto _ : state) {
        // Emptied each pass so findings don't pile up; clear keeps the vector's capacity, so later
        // passes reuse its storage.
        problems.clear();
        pw::level::checkLevel(*level, "bench.json", problems);
        benchmark::DoNotOptimize(problems);
    }
}
BENCHMARK(BM_CheckLevel)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
