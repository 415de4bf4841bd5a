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

// The race frame with the full UI on screen is measured in render_bench.cpp (BM_RaceFrameWithUi_*).

} // namespace
