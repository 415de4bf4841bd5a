// Navigation costs on a level-sized world: building and loading its mesh, a path search across it, and the
// per-step cost of eight steering agents.

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace pw {
namespace {

// About 200 x 170 units: a 6 x 5 grid of islands of 16 x 14, neighbours joined by corridors 3 wide, with an
// obstacle box cut into every other corridor (the way levels mark path-change boxes).
NavGeometry largeLevel() {
    NavGeometry g;
    constexpr int cols = 6, rows = 5;
    constexpr float dx = 36, dz = 36;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const Vec3 at(c * dx, -0.5f, r * dz);
            g.walkable.push_back({at, {16, 1, 14}});
            if (c + 1 < cols) {
                g.walkable.push_back({at + Vec3(dx / 2, 0.45f, 0), {dx - 14, 0.1f, 3}});
                if ((r + c) % 2 == 0) g.obstacles.push_back({at + Vec3(dx / 2, 1.0f, 0), {2, 1, 4}});
            }
            if (r + 1 < rows) g.walkable.push_back({at + Vec3(0, 0.45f, dz / 2), {3, 0.1f, dz - 12}});
        }
    }
    return g;
}

const Vec3 kCorner0{0, 0, 0}, kCorner1{180, 0, 144};

std::filesystem::path bakedLargeLevel() {
    static const std::filesystem::path file = [] {
        auto f = std::filesystem::temp_directory_path() / ("pw_nav_bench_" + std::to_string(::getpid()) + ".nav");
        std::string error;
        if (!NavMesh::bake(largeLevel(), f, &error)) throw std::runtime_error(error);
        return f;
    }();
    return file;
}

void BM_NavMeshBuildLargeLevel(benchmark::State& state) {
    const NavGeometry g = largeLevel();
    std::size_t polys = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::build(g, nullptr);
        polys = static_cast<std::size_t>(mesh->polygonCount());
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = static_cast<double>(polys);
}
BENCHMARK(BM_NavMeshBuildLargeLevel)->Unit(benchmark::kMillisecond);

void BM_NavMeshLoadLargeLevel(benchmark::State& state) {
    const auto file = bakedLargeLevel();
    for (auto _ : state) {
        auto mesh = NavMesh::load(file, nullptr);
        if (!mesh) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
}
BENCHMARK(BM_NavMeshLoadLargeLevel)->Unit(benchmark::kMicrosecond);

// One corner-to-corner search: what every agent pays when an obstacle is shown or hidden.
void BM_NavFindPathAcrossLargeLevel(benchmark::State& state) {
    auto mesh = NavMesh::build(largeLevel(), nullptr);
    std::vector<Vec3> corners;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh->findPath(kCorner0, kCorner1, corners));
    }
    state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_NavFindPathAcrossLargeLevel)->Unit(benchmark::kMicrosecond);

// Eight agents steering their bodies across the level, per physics step.
void BM_NavEightAgentsStep(benchmark::State& state) {
    const bool wholeFrame = state.range(0) != 0;
    test::WorldFixture w;
    auto& nav = w.engine.subsystem<NavSystem>();
    nav.setMesh(NavMesh::build(largeLevel(), nullptr));
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 8; ++i) {
        Object& o = w.create("bot" + std::to_string(i));
        o.transform().setPosition(Vec3(-4.0f + i, 0, -3.0f + (i % 3)));
        // Racers as the game makes them: a capsule body that runs with rotation and height frozen.
        o.addComponent<CapsuleCollider>(0.35f, 1.0f);
        auto& body = o.addComponent<Rigidbody>();
        body.setUseGravity(false);
        body.setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
        auto& a = o.addComponent<NavAgent>();
        a.setSpeed(6);
        agents.push_back(&a);
    }
    auto send = [&](NavAgent& a, int i) { a.setDestination(i % 2 ? kCorner1 : Vec3(180, 0, 0)); };
    for (int i = 0; i < 8; ++i) send(*agents[i], i);
    for (auto _ : state) {
        if (wholeFrame) w.engine.step(0.02f); // one physics step: the agents steer, the bodies move
        else
            for (NavAgent* a : agents) a->fixedUpdate();
        // An arrived agent starts over; its new plan is part of the cost, as in a race, but rare.
        for (int i = 0; i < 8; ++i)
            if (!agents[i]->hasPath()) {
                agents[i]->transform().setPosition(Vec3(-4.0f + i, 0, 0));
                send(*agents[i], i);
            }
    }
}
// 0: the agents' fixedUpdate alone; 1: a whole engine frame with the physics world stepping the 8 bodies.
BENCHMARK(BM_NavEightAgentsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pw
