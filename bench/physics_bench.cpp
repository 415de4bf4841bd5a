// A level-sized physics world: 60 islands, 8 racers running with a solid capsule and a trigger each,
// 40 trigger pickups, and a few hundred to a few thousand laid planks. Reports the median cost of one
// physics step, of one ground probe (a 0.35-unit downward ray), and of laying one plank.

#include "platform/physics/physics_world.h"
#include "tests/support/world_fixture.h"
#include "values/tags.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace pw;

namespace {

constexpr int kIslandsX = 10, kIslandsZ = 6;
constexpr float kSpacing = 20, kIsland = 10;
constexpr int kLanes = 8, kLanePlanks = 36; // 288 planks under the racers' lanes
constexpr float kLaneGap = 3, kLaneLength = 15;

struct Level {
    explicit Level(int planks) {
        physics = &w.engine.subsystem<PhysicsWorld>();
        physics->setLayerCollision(9, 9, false); // planks never touch each other
        for (int ix = 0; ix < kIslandsX; ++ix)
            for (int iz = 0; iz < kIslandsZ; ++iz) {
                Object& o = w.create("island");
                o.setTag(tag::Ground);
                o.transform().setPosition({ix * kSpacing, -2.5f, iz * kSpacing});
                o.addComponent<BoxCollider>(Vec3(kIsland, 5, kIsland));
            }
        for (int i = 0; i < 40; ++i) {
            Object& o = w.create("pickup");
            o.setTag(i % 2 ? tag::itemSpeed : tag::itemBoxing);
            o.transform().setPosition({(i % kIslandsX) * kSpacing + 3, 0.5f, (i / kIslandsX) * kSpacing + 3});
            o.addComponent<BoxCollider>(Vec3(1, 1, 1)).setTrigger(true);
        }
        for (int i = 0; i < planks; ++i) layPlank();
        for (int i = 0; i < 8; ++i) {
            Object& o = w.create("racer");
            o.setTag(i == 0 ? tag::Player : tag::ai);
            // Each racer runs up and down its lane, over island and bridge.
            o.transform().setPosition({i * 1.5f, 1, i * kLaneGap});
            o.addComponent<CapsuleCollider>(0.5f, 2.0f);
            Object& sensor = w.create("sensor", o);
            sensor.addComponent<SphereCollider>(0.7f).setTrigger(true);
            auto& rb = o.addComponent<Rigidbody>();
            rb.setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
            rb.setUseGravity(false);
            rb.setVelocity({10, 0, 0});
            racers.push_back(&rb);
        }
        step(); // everything built and settled into the broadphase
    }

    // The first planks are the bridges the racers are running on now, one lane each; the rest are
    // bridges laid earlier elsewhere in the level, which nobody touches any more. So every size has the
    // same work under the racers and the figures show what the idle planks cost.
    void layPlank() {
        Object& o = w.create("plank");
        o.setTag(tag::bridge);
        o.setLayer(content::kLaidPlankLayer);
        const int p = plankCount++;
        if (p < kLanes * kLanePlanks)
            o.transform().setPosition({(p % kLanePlanks) * 0.4f, -0.1f, (p / kLanePlanks) * kLaneGap});
        else
            o.transform().setPosition({20 + ((p - kLanes * kLanePlanks) % 100) * 0.4f, -0.1f,
                                       40 + ((p - kLanes * kLanePlanks) / 100) * kLaneGap});
        o.addComponent<BoxCollider>(Vec3(0.35f, 0.2f, 1.0f));
    }

    void step() {
        for (Rigidbody* rb : racers) {
            const float x = rb->position().x;
            Vec3 v = rb->velocity();
            if (x > kLaneLength && v.x > 0) v.x = -10;
            if (x < 0 && v.x < 0) v.x = 10;
            rb->setVelocity(v);
        }
        physics->physicsStep(0.02f);
    }

    test::WorldFixture w;
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody*> racers;
    int plankCount = 0;
};

double medianMicros(std::vector<double>& samples) {
    if (samples.empty()) return 0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

template <class F> double timeMicros(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PhysicsStep(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) level.step(); // warm the pair cache and the broadphase stages
    std::vector<double> samples;
    for (auto _ : state) samples.push_back(timeMicros([&] { level.step(); }));
    state.counters["median_us"] = medianMicros(samples);
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Arg(1500)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_GroundProbe(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) level.step();
    std::vector<double> samples;
    std::size_t n = 0, hits = 0;
    for (auto _ : state) {
        const Vec3 from = level.racers[n++ % level.racers.size()]->position() - Vec3(0, 0.7f, 0);
        RaycastHit hit;
        samples.push_back(timeMicros([&] { hits += level.physics->raycast(from, {0, -1, 0}, 0.35f, hit); }));
    }
    state.counters["median_us"] = medianMicros(samples);
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(n, 1));
}
BENCHMARK(BM_GroundProbe)->Arg(300)->Arg(1500)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The same level while every racer carries a stack of 20 planks, each a kinematic body of its own riding
// on the racer's transform: the planks follow their racer after every step.
void BM_PhysicsStepCarrying(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (Rigidbody* rb : level.racers) {
        Object& stack = level.w.create("stack", rb->object());
        stack.transform().setLocalPosition({0, 0, -0.8f});
        for (int i = 0; i < 20; ++i) {
            Object& plank = level.w.create("plank", stack);
            plank.setLayer(10);
            plank.transform().setLocalPosition({0, 0.15f * i, 0});
            plank.addComponent<Rigidbody>().setKinematic(true);
            plank.addComponent<BoxCollider>(Vec3(0.35f, 0.1f, 1.0f)).setEnabled(i < 18);
        }
    }
    level.physics->setLayerCollision(10, 0, false); // carried planks stay out of the racers' way
    for (int i = 0; i < 100; ++i) level.step();
    std::vector<double> samples;
    for (auto _ : state) samples.push_back(timeMicros([&] { level.step(); }));
    state.counters["median_us"] = medianMicros(samples);
}
BENCHMARK(BM_PhysicsStepCarrying)->Arg(1500)->Unit(benchmark::kMicrosecond);

// One plank laid (object, collider, into the world) and the step it is laid in, against a plain step.
void BM_LayPlank(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) level.step();
    std::vector<double> lay, stepWithPlank, plainStep;
    for (auto _ : state) {
        plainStep.push_back(timeMicros([&] { level.step(); }));
        lay.push_back(timeMicros([&] {
            level.layPlank();
            level.step();
        }));
    }
    const double withPlank = medianMicros(lay), plain = medianMicros(plainStep);
    state.counters["step_with_plank_us"] = withPlank;
    state.counters["plain_step_us"] = plain;
    state.counters["lay_cost_us"] = withPlank - plain;
}
BENCHMARK(BM_LayPlank)->Arg(1500)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
