// What the game itself costs: building a level, and a frame of a race in progress (headless: gameplay,
// physics, tweens, routines; no drawing). Figures are per level so early and late courses can be compared,
// and the race frame is taken late in the race, where it costs most.
#include "app/autopilot.h"
#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/physics_world.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "scenes/content.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct Game {
    pw::test::WorldFixture w;
    plankway::Autopilot pilot{w.engine};
    int level;
    explicit Game(int level) : level(level) {
        w.engine.prefs().setInt(key::levelPlayer, level - 1);
        content::registerContent(w.engine);
        pilot.install();
        w.engine.scenes().loadNow(content::kFirstScene);
        w.step(120); // loading bar, lobby, level built
    }
};

// One level template instantiated under the anchor, from the level file (the frame that builds it).
// Every level: the goal holds at each of them, and the late ones are the dense ones.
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
BENCHMARK(BM_LevelBuild)->DenseRange(1, 50)->Unit(benchmark::kMillisecond)->MinTime(0.2);

bool raceOver() {
    auto* p = hideShowPanel::Instance.get();
    const int panel = p ? p->shownPanel() : -1;
    return panel == 2 || panel == 3;
}

// From the play button to the result (or the fall) with the autopilot steering; returns the frames it took,
// each frame's time in `frameUs` when asked, and in `goAt` the first frame after the countdown's "GO!";
// in `rebalancing`, what each frame left the broadphase to rebalance (see PhysicsWorld::StepCounts).
long playRace(Game& g, std::vector<double>* frameUs, long maxFrames = 20000, long* goAt = nullptr,
              std::vector<double>* rebalancing = nullptr) {
    if (auto* pg = playGame::Instance.get()) pg->eventPlayGame();
    g.pilot.setSteering(true);
    long frames = 0;
    if (goAt) *goAt = -1;
    while (!raceOver() && frames < maxFrames) {
        if (goAt && *goAt < 0)
            if (auto* gm = GameManager::Instance.get(); gm && gm->startGame) *goAt = frames;
        const auto t0 = std::chrono::steady_clock::now();
        g.w.step();
        if (frameUs)
            frameUs->push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (rebalancing) rebalancing->push_back(g.w.engine.subsystem<pw::PhysicsWorld>().stepCounts().rebalancing);
        ++frames;
    }
    return frames;
}

// The same level again (a finish has moved the profile on to the next one).
void restartRace(Game& g) {
    g.pilot.setSteering(false);
    g.w.engine.prefs().setInt(key::levelPlayer, g.level - 1);
    infoPlayer::levelPlayer = g.level - 1;
    if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    g.w.step(90); // the rebuild under the reset bar
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A frame of a race late on, the autopilot steering: the last quarter before the finish, where most planks
// are laid and the course is busiest. The race is played up to three quarters untimed, the frames from there
// to the finish are timed, and the next race starts again from the lobby.
void BM_RaceFrame(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)));
    const long length = playRace(g, nullptr);
    restartRace(g);
    const long from = length * 3 / 4, to = length - 30; // clear of the finish line's own step
    long frame = 0;
    auto begin = [&] {
        if (auto* pg = playGame::Instance.get()) pg->eventPlayGame();
        g.pilot.setSteering(true);
        for (frame = 0; frame < from && !raceOver(); ++frame) g.w.step();
    };
    begin();
    std::vector<double> frameUs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        g.w.step();
        frameUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (++frame >= to || raceOver()) {
            state.PauseTiming();
            restartRace(g);
            begin();
            state.ResumeTiming();
        }
    }
    const auto n = g.w.engine.subsystem<pw::PhysicsWorld>().stepCounts();
    state.counters["race_frames"] = static_cast<double>(length);
    state.counters["median_us"] = medianOf(frameUs); // the time above is the mean: a few busy frames weigh
    std::sort(frameUs.begin(), frameUs.end());
    state.counters["p99_us"] = frameUs.empty() ? 0 : frameUs[frameUs.size() * 99 / 100];
    state.counters["bodies_awake"] = n.awake;
    state.counters["bodies_asleep"] = n.asleep;
    state.counters["touching_pairs"] = n.manifolds;
    state.counters["overlapping_pairs"] = n.pairs;
    state.counters["bodies_stepped"] = n.stepped;
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(25)->Arg(50)->Unit(benchmark::kMicrosecond);

// Whether a race's frame stays flat from "GO!" to its end: one iteration is one whole race, and the counters
// give the median frame of the first and last tenth of the racing (and their ratio, near 1 when flat). The
// countdown before "GO!" is left out of the tenths: nobody moves in it, and on a short course it filled the
// whole first tenth, so the ratio compared standing still with racing. Its own median is given beside.
// Every level: the frame is to stay flat at each of them. Beside them, the mean of what the broadphase had to
// rebalance in the first and last tenth: Bullet's own upkeep of its tree of settled objects, which laying
// planks keeps busy and collecting them does not, and which decides the order pairs are found in.
void BM_RaceFrameThroughRace(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)));
    std::vector<double> first, last, countdown, frameUs, passes, firstPasses, lastPasses;
    long frames = 0;
    for (auto _ : state) {
        frameUs.clear();
        passes.clear();
        long goAt = -1;
        frames += playRace(g, &frameUs, 20000, &goAt, &passes);
        state.PauseTiming();
        const long at = std::clamp<long>(goAt, 0, static_cast<long>(frameUs.size()));
        const auto go = frameUs.begin() + at;
        countdown.insert(countdown.end(), frameUs.begin(), go);
        const std::size_t tenth = static_cast<std::size_t>(frameUs.end() - go) / 10;
        first.insert(first.end(), go, go + static_cast<long>(tenth));
        last.insert(last.end(), frameUs.end() - static_cast<long>(tenth), frameUs.end());
        firstPasses.insert(firstPasses.end(), passes.begin() + at, passes.begin() + at + static_cast<long>(tenth));
        lastPasses.insert(lastPasses.end(), passes.end() - static_cast<long>(tenth), passes.end());
        restartRace(g);
        state.ResumeTiming();
    }
    auto meanOf = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    const double a = medianOf(first), b = medianOf(last), c = medianOf(countdown);
    state.counters["first_tenth_us"] = a;
    state.counters["last_tenth_us"] = b;
    state.counters["last_over_first"] = a > 0 ? b / a : 0;
    state.counters["race_frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["countdown_us"] = c;
    state.counters["last_over_countdown"] = c > 0 ? b / c : 0;
    state.counters["first_tenth_rebalancing"] = meanOf(firstPasses);
    state.counters["last_tenth_rebalancing"] = meanOf(lastPasses);
}
BENCHMARK(BM_RaceFrameThroughRace)->DenseRange(1, 50)->Unit(benchmark::kMillisecond);

} // namespace
