// Frame cost of the race view in a real window (run under Xvfb for software GL): 3,000 planks,
// 8 racers with name labels and a speed trail, water and sky, and a full UI screen over it (the UI demo:
// panel, buttons, input field, bars, a scroll view of tiles). One iteration is one whole frame: the
// engine step (which draws) and the present. Counters report draw calls and what was drawn.
//
//   xvfb-run -a -s "-screen 0 1280x1920x24" ./build/plankway_bench --benchmark_filter=Render

#include "platform/render/renderer.h"
#include "platform/ui/ui_demo.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "tests/support/render_scene.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

// CPU time of every thread of the process (the software rasterizer's workers included): steadier than
// wall time when other work shares the machine.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// `asTheGameOpensIt`: the window's own choice of multisampling (none on a software rasterizer) instead of
// forcing what was asked for.
// `scale`: the share of the window the 3D scene is drawn at (the UI stays at full size).
// `tickingCoins`: the coin counter shows another number every frame, so the UI's layer is drawn every
// frame (as in a race whose timer or counters move each frame); otherwise the UI holds still.
// `uiOnly`: the UI over an empty scene, what the UI alone costs; `layer` off draws it straight onto the frame.
void frameAt(benchmark::State& state, int w, int h, int msaa, bool empty = false, bool asTheGameOpensIt = false,
             float scale = 1, bool tickingCoins = false, bool uiOnly = false, bool layer = true) {
    pw::WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.msaa = msaa;
    o.msaaOnSoftwareGl = msaa > 0 && !asTheGameOpensIt;
    std::string err;
    auto window = pw::Window::open(o, &err);
    if (!window) {
        state.SkipWithError(("no GL window: " + err).c_str());
        return;
    }
    {
        pw::test::WorldFixture world;
        world.engine.setHeadless(false);
        auto& renderer = world.engine.subsystem<pw::Renderer>();
        renderer.attach(window.get());
        renderer.setResolutionScale(scale);
        pw::test::RenderSceneOptions opts;
        opts.planks = 3000;
        opts.characters = 8;
        auto& ui = world.engine.subsystem<pw::UiSystem>(); // after the renderer: drawn on top
        ui.setLayer(layer);
        ui.attach(window.get());
        pw::UiText* coins = nullptr;
        if (!empty) {
            if (!uiOnly) pw::test::buildRenderScene(world.engine, opts);
            pw::Object& demo = pw::buildUiDemo(world.engine);
            coins = demo.transform().find("Coins/Text")->object().getComponent<pw::UiText>();
        }
        int tick = 0;
        for (int i = 0; i < 10; ++i) {
            window->pollEvents();
            world.step();
            window->present();
        }
        const double cpu0 = processCpuMs();
        const long layerDraws0 = ui.layerDraws();
        std::vector<double> frameMs;
        frameMs.reserve(4096);
        for (auto _ : state) {
            if (tickingCoins && coins) coins->text = std::to_string(1250 + tick++);
            auto t0 = std::chrono::steady_clock::now();
            window->pollEvents();
            world.step();
            window->present();
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
        state.counters["median_frame_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
        state.counters["all_threads_cpu_ms"] = (processCpuMs() - cpu0) / double(state.iterations());
        state.counters["msaa"] = window->msaaSamples();
        state.counters["scale"] = renderer.resolutionScale();
        state.counters["draw_calls"] = renderer.drawCalls();
        state.counters["ui_draw_calls"] = ui.lastDrawCommands();
        state.counters["ui_layer_draws_per_frame"] =
            double(ui.layerDraws() - layerDraws0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["meshes"] = renderer.stats().meshes;
        state.counters["culled"] = renderer.stats().culled;
        ui.attach(nullptr); // GL goes while the window's context still exists
        renderer.attach(nullptr);
    }
}

void BM_RenderFrame_1280x720(benchmark::State& s) { frameAt(s, 1280, 720, 4); }
void BM_RenderFrame_1080x1920(benchmark::State& s) { frameAt(s, 1080, 1920, 4); }
void BM_RenderFrame_1080x1920_NoMsaa(benchmark::State& s) { frameAt(s, 1080, 1920, 0); }
void BM_RenderFrame_1280x720_NoMsaa(benchmark::State& s) { frameAt(s, 1280, 720, 0); }
// The floor: clearing, the sky and presenting an empty frame.
void BM_RenderFrame_1280x720_EmptyScene(benchmark::State& s) { frameAt(s, 1280, 720, 0, true); }
// The race frame with the full UI as the game opens its window: the frame-time goal.
void BM_RaceFrameWithUi_1280x720(benchmark::State& s) {
    frameAt(s, 1280, 720, 4, false, true);
    s.SetLabel("goal: median under 16.7 ms at 1280x720, under 100 draw calls");
}
void BM_RaceFrameWithUi_1080x1920(benchmark::State& s) { frameAt(s, 1080, 1920, 4, false, true); }
// The same with a label that changes every frame: the layer is drawn each frame, its worst case.
void BM_RaceFrameWithUi_1080x1920_TickingLabel(benchmark::State& s) { frameAt(s, 1080, 1920, 4, false, true, 1, true); }
// The UI alone over an empty frame, straight onto it as before the layer and through the layer, still and
// with a label changing every frame: what the layer saves and what a change costs.
void BM_UiOnly_1080x1920_Direct(benchmark::State& s) { frameAt(s, 1080, 1920, 4, false, true, 1, false, true, false); }
void BM_UiOnly_1080x1920_Layer(benchmark::State& s) { frameAt(s, 1080, 1920, 4, false, true, 1, false, true, true); }
void BM_UiOnly_1080x1920_TickingLabel_Direct(benchmark::State& s) {
    frameAt(s, 1080, 1920, 4, false, true, 1, true, true, false);
}
void BM_UiOnly_1080x1920_TickingLabel_Layer(benchmark::State& s) {
    frameAt(s, 1080, 1920, 4, false, true, 1, true, true, true);
}
// The race frame with the UI drawn straight onto it, as before the layer.
void BM_RaceFrameWithUi_1080x1920_Direct(benchmark::State& s) {
    frameAt(s, 1080, 1920, 4, false, true, 1, false, false, false);
}
// The floor at the portrait size, for the ratio of the race frame to it.
void BM_RenderFrame_1080x1920_EmptyScene(benchmark::State& s) { frameAt(s, 1080, 1920, 0, true); }
// The race frame as a software rasterizer that cannot keep up draws it: the 3D scene at 70 % and 50 %.
void BM_RaceFrameWithUi_1080x1920_Scale70(benchmark::State& s) { frameAt(s, 1080, 1920, 4, false, true, 0.7f); }
void BM_RaceFrameWithUi_1080x1920_Scale50(benchmark::State& s) { frameAt(s, 1080, 1920, 4, false, true, 0.5f); }
BENCHMARK(BM_RaceFrameWithUi_1280x720)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RaceFrameWithUi_1080x1920)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RaceFrameWithUi_1080x1920_TickingLabel)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RaceFrameWithUi_1080x1920_Direct)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_UiOnly_1080x1920_Direct)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_UiOnly_1080x1920_Layer)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_UiOnly_1080x1920_TickingLabel_Direct)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_UiOnly_1080x1920_TickingLabel_Layer)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RaceFrameWithUi_1080x1920_Scale70)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RaceFrameWithUi_1080x1920_Scale50)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RenderFrame_1080x1920_EmptyScene)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RenderFrame_1280x720_EmptyScene)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RenderFrame_1280x720_NoMsaa)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RenderFrame_1280x720)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RenderFrame_1080x1920)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RenderFrame_1080x1920_NoMsaa)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
