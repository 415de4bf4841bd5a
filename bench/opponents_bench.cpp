// What the field costs: a racing frame of a late level with every opponent on the course, and the
// headless run of fifty races from level 1 (the balancing run), as frames per second.
#include "app/autopilot.h"
#include "app/race_runner.h"
#include "core/playGame.h"
#include "opponents/aiScript.h"
#include "opponents/eventLoadAi.h"
#include "platform/core/scene_manager.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/loadLevel.h"
#include "scenes/content.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ostream>
#include <streambuf>

namespace {

struct Game {
    pw::test::WorldFixture w;
    plankway::Autopilot pilot{w.engine};
    explicit Game(int level) {
        w.engine.prefs().setInt(key::levelPlayer, level - 1);
        content::registerContent(w.engine);
        pilot.install();
        w.engine.scenes().loadNow(content::kFirstScene);
        w.step(120); // loading bar, lobby, level built
    }
    void startRace() {
        if (auto* pg = playGame::Instance.get()) pg->eventPlayGame();
        pilot.setSteering(true);
        w.step(180); // the field revealed, past the countdown, out on the course
    }
};

// Path-finding opponents still racing (started, neither out nor finished).
int racing() {
    using pw::Transform;
    int n = 0;
    if (auto* roster = eventLoadAi::Instance.get())
        for (auto& t : roster->characterGame)
            if (Transform* tr = t.get())
                if (auto* ai = tr->object().getComponent<aiScript>();
                    ai && ai->enabled() && ai->isStartGame && !ai->isDie && !ai->isFinish)
                    ++n;
    return n;
}

void BM_RaceFrameWithField(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Game g(level);
    g.startRace();
    // Back to the start of the same level before anyone finishes, so every frame measured is racing.
    const long window = level < 10 ? 240 : 900;
    long frames = 0, racingSum = 0;
    for (auto _ : state) {
        g.w.step();
        racingSum += racing();
        if (++frames % window == 0) {
            state.PauseTiming();
            infoPlayer::levelPlayer = level - 1;
            if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
            g.w.step(60);
            g.startRace();
            state.ResumeTiming();
        }
    }
    auto* roster = eventLoadAi::Instance.get();
    state.counters["opponents"] = roster ? static_cast<double>(roster->arrIdAi.size()) : 0;
    state.counters["racing"] = frames ? static_cast<double>(racingSum) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_RaceFrameWithField)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// The whole balancing run, as the command line plays it: fifty races from level 1, the field racing on
// after each finish. Reported as simulated frames per second of wall time.
void BM_FiftyRaces(benchmark::State& state) {
    NullBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        pw::test::WorldFixture w(3);
        content::registerContent(w.engine);
        plankway::RaceRunner runner(w.engine, out);
        long frames = 0;
        runner.setFrame([&] {
            w.engine.step(1.0f / 60.0f);
            ++frames;
            return true;
        });
        const auto start = std::chrono::steady_clock::now();
        runner.run(50);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["fps"] = wall > 0 ? static_cast<double>(frames) / wall : 0;
    }
}
BENCHMARK(BM_FiftyRaces)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
