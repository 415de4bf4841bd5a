// What the game itself costs: building a level, and a frame of a race in progress (headless: gameplay,
// physics, tweens, routines; no drawing). Figures are per level so early and late courses can be compared.
#include "app/autopilot.h"
#include "content/content.h"
#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/loadLevel.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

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
};

// One level template instantiated under the anchor, from the level file (the frame that builds it).
void BM_LevelBuild(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Game g(level);
    auto* lv = loadLevel::Instance.get();
    for (auto _ : state) {
        auto* o = g.w.engine.resources().instantiate("Level/Level" + std::to_string(level), lv->posLevel.get());
        g.w.step(2); // plank spots lay their planks in their start step
        state.PauseTiming();
        o->destroy();
        g.w.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelBuild)->Arg(1)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// A frame of a race after "GO!", the autopilot steering: what the loop pays per frame while racing.
void BM_RaceFrame(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)));
    if (auto* pg = playGame::Instance.get()) pg->eventPlayGame();
    g.pilot.setSteering(true);
    g.w.step(180); // past the countdown, out on the course
    long frames = 0;
    for (auto _ : state) {
        g.w.step();
        if (++frames % 1200 == 0) { // keep it a race: back to the start before the finish
            state.PauseTiming();
            if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
            g.w.step(60);
            if (auto* pg = playGame::Instance.get()) pg->eventPlayGame();
            g.w.step(120);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(25)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
