// The profile store under a game's write pattern: many small writes of changing values (coins, progress,
// settings), each of which must not stall the frame.
//
//   PrefsWrite/*        the store as the game uses it: median and worst of 10,000 writes
//   PrefsMaintenance    what a checkpoint costs where the game chooses to run it (scene load, quit)
//   SqliteFull          the same write through plain SQLite with synchronous=FULL: what power-loss safety costs
//   SqliteAutoCheckpoint plain SQLite with its automatic checkpoint: the stall the store avoids
//
// Files go to $PLANKWAY_BENCH_DIR or the temp folder; put it on the disk the profile lives on.

#include "platform/core/log.h"
#include "platform/storage/prefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWrites = 10000;
constexpr int kKeys = 64; // a profile's worth of distinct keys

struct TempDir {
    fs::path path;
    TempDir() {
        const char* base = std::getenv("PLANKWAY_BENCH_DIR");
        std::string tmpl = ((base && *base) ? fs::path(base) : fs::temp_directory_path()).string() + "/pw-bench-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~TempDir() { fs::remove_all(path); }
};

// Times each call of write(i) and reports the median, the 99th percentile and the worst, in microseconds.
template <class F> void timeWrites(benchmark::State& state, int n, F&& write) {
    std::vector<double> us(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const auto t0 = Clock::now();
            write(i);
            us[i] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[n / 2];
    state.counters["p99_us"] = us[n * 99 / 100];
    state.counters["worst_us"] = us.back();
    state.counters["over_1ms"] =
        static_cast<double>(std::count_if(us.begin(), us.end(), [](double v) { return v > 1000; }));
}

void PrefsWrite(benchmark::State& state) {
    TempDir dir;
    pw::LogSink log;
    auto prefs = pw::openSqlitePrefs(dir.path, log);
    const bool strings = state.range(0) == 1;
    timeWrites(state, kWrites, [&](int i) {
        const std::string key = "key" + std::to_string(i % kKeys);
        if (strings) prefs->setString(key, "racer name number " + std::to_string(i));
        else prefs->setInt(key, i);
    });
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().text.c_str());
}
BENCHMARK(PrefsWrite)->Arg(0)->Arg(1)->ArgName("string")->Iterations(1)->Unit(benchmark::kMillisecond);

// A WAL of ~256 pages (what the background worker lets build up) folded in and truncated on the game thread.
void PrefsMaintenance(benchmark::State& state) {
    TempDir dir;
    pw::LogSink log;
    auto prefs = pw::openSqlitePrefs(dir.path, log);
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < state.range(0); ++i) prefs->setInt("key" + std::to_string(i % kKeys), ++v);
        state.ResumeTiming();
        prefs->maintenance();
    }
}
BENCHMARK(PrefsMaintenance)->Arg(250)->ArgName("writes_before")->Iterations(20)->Unit(benchmark::kMicrosecond);

// Plain SQLite, one upsert per write, for comparison with the store's choices.
void plainSqlite(benchmark::State& state, const char* pragmas, int n) {
    TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path / "plain.db").c_str(), &db);
    sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES(?1, 0, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, &st, nullptr);
    timeWrites(state, n, [&](int i) {
        const std::string key = "key" + std::to_string(i % kKeys);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, i);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void SqliteFull(benchmark::State& state) {
    plainSqlite(state, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", 2000);
}
BENCHMARK(SqliteFull)->Iterations(1)->Unit(benchmark::kMillisecond);

void SqliteAutoCheckpoint(benchmark::State& state) {
    plainSqlite(state, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", kWrites);
}
BENCHMARK(SqliteAutoCheckpoint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
