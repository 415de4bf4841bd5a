// What the retained UI costs the frame.
// - BM_UiLayoutAndPointer: headless, the layout pass, hit tests and pointer over the demo screen plus a
//   shop-sized scroll view, while a finger drags the scroll view.
// - BM_RaceFrameWithUi_*: a whole frame in a real window (run under Xvfb for software GL): the race view
//   with 3,000 planks and 8 racers, with the demo screen drawn over it, then the present.
//
//   xvfb-run -a -s "-screen 0 1280x1920x24" ./build/plankway_bench --benchmark_filter=Ui
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_demo.h"
#include "platform/window/window.h"
#include "tests/support/render_scene.h"
#include "tests/support/world_fixture.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UiLayoutAndPointer(benchmark::State& state) {
    pw::test::WorldFixture w;
    auto& ui = w.engine.subsystem<pw::UiSystem>();
    ui.setScreenSize(1080, 1920);
    pw::Object& root = pw::buildUiDemo(w.engine);
    // 60 more tiles with a label each, as the character shop has.
    pw::Object& content = root.transform().find("Scroll/Content")->object();
    for (int i = 0; i < 60; ++i) {
        auto& t = w.create("Extra" + std::to_string(i), content);
        t.addComponent<pw::RectTransform>();
        t.addComponent<pw::UiImage>().cornerRadius = 32;
        t.addComponent<pw::UiButton>();
        auto& l = w.create("Text", t);
        l.addComponent<pw::RectTransform>().stretch();
        l.addComponent<pw::UiText>().text = "250";
    }
    w.step(2);
    int frame = 0;
    for (auto _ : state) {
        // Press on the scroll view, drag up and down, release: every phase of the pointer.
        int phase = frame++ % 40;
        if (phase == 39) w.release();
        else w.hold({540, 1700.0f - 10.0f * float(phase < 20 ? phase : 39 - phase)});
        w.step();
    }
    state.counters["ui_objects"] = double(ui.nodes().size());
    state.SetLabel("goal: well under 0.5 ms per frame");
}
BENCHMARK(BM_UiLayoutAndPointer)->Unit(benchmark::kMicrosecond);

void raceFrameWithUi(benchmark::State& state, int w, int h) {
    pw::WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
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
        auto& ui = world.engine.subsystem<pw::UiSystem>();
        ui.attach(window.get());
        pw::test::RenderSceneOptions opts;
        opts.planks = 3000;
        opts.characters = 8;
        pw::test::buildRenderScene(world.engine, opts);
        pw::buildUiDemo(world.engine);
        for (int i = 0; i < 10; ++i) { window->pollEvents(); world.step(); window->present(); }
        for (auto _ : state) {
            window->pollEvents();
            world.step();
            window->present();
        }
        state.counters["draw_calls"] = renderer.drawCalls() + ui.lastDrawCommands();
        state.counters["ui_draw_calls"] = ui.lastDrawCommands();
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel("goal: median under 16.7 ms at 1280x720, under 100 draw calls");
        ui.attach(nullptr);
        renderer.attach(nullptr); // GL goes while the window's context still exists
    }
}

void BM_RaceFrameWithUi_1280x720(benchmark::State& s) { raceFrameWithUi(s, 1280, 720); }
void BM_RaceFrameWithUi_1080x1920(benchmark::State& s) { raceFrameWithUi(s, 1080, 1920); }
BENCHMARK(BM_RaceFrameWithUi_1280x720)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RaceFrameWithUi_1080x1920)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
