// Frame cost of the engine runtime itself: what the loop pays per object and per tween.
#include "platform/core/tween.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

namespace {

struct EmptyA : pw::Component {
    void update() override {}
};
struct EmptyB : pw::Component {
    void update() override {}
    void lateUpdate() override {}
};

// 1,000 objects with two components that take part in the frame but do nothing: the loop's own overhead.
void BM_FrameOverhead1000Objects(benchmark::State& state) {
    pw::test::WorldFixture w;
    for (int i = 0; i < 1000; ++i) {
        auto& o = w.create("o" + std::to_string(i));
        o.addComponent<EmptyA>();
        o.addComponent<EmptyB>();
    }
    w.step(2);
    for (auto _ : state) w.step();
    state.SetLabel("goal: under 20 us per frame");
}
BENCHMARK(BM_FrameOverhead1000Objects)->Unit(benchmark::kMicrosecond);

// 10,000 tweens running at once on 10,000 objects (moves, endless yoyo so they never finish).
void BM_TenThousandTweens(benchmark::State& state) {
    struct Sway : pw::Component {};
    pw::test::WorldFixture w;
    auto& owner = w.create("owner").addComponent<Sway>();
    for (int i = 0; i < 10000; ++i) {
        auto& o = w.create("t");
        pw::tween::move(owner, o.transform(), pw::Vec3(float(i % 100), 1, float(i / 100)), 2.0f).loopsYoyo();
    }
    w.step(2);
    for (auto _ : state) w.step();
    state.SetLabel("goal: under 1 ms per frame");
}
BENCHMARK(BM_TenThousandTweens)->Unit(benchmark::kMicrosecond);

} // namespace
