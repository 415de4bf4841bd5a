// ui_preview: draws a sample screen of the retained UI in a real window and saves it as a PNG, so a
// change to the UI's look can be checked by eye without the whole game.
//
//   ui_preview OUT.png [WIDTH HEIGHT] [FRAMES]
//
// A flat two-colour backdrop stands in for the 3D scene, so only the UI changes between pictures.

#include "platform/core/resources.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_demo.h"
#include "platform/window/window.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pw;

namespace {

// The renderer's place in the frame: something for the UI to be drawn over.
class Backdrop : public Subsystem {
public:
    explicit Backdrop(Engine&) {}
    void endFrame() override {
        glViewport(0, 0, w, h);
        glClearColor(0.33f, 0.72f, 0.93f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // A band of "sea" for the lower part, so outlines are judged over both.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, w, h * 45 / 100);
        glClearColor(0.10f, 0.45f, 0.70f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    int w = 0, h = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_preview OUT.png [WIDTH HEIGHT] [FRAMES]\n");
        return 2;
    }
    int w = argc >= 4 ? std::atoi(argv[2]) : 540, h = argc >= 4 ? std::atoi(argv[3]) : 960;
    int frames = argc >= 5 ? std::atoi(argv[4]) : 3;
    WindowOptions opts;
    opts.width = w;
    opts.height = h;
    opts.vsync = false;
    std::string err;
    auto window = Window::open(opts, &err);
    if (!window) {
        std::fprintf(stderr, "ui_preview: no window: %s\n", err.c_str());
        return 1;
    }
    Engine engine;
    engine.setHeadless(false);
    auto& backdrop = engine.subsystem<Backdrop>();
    backdrop.w = w;
    backdrop.h = h;
    auto& ui = engine.subsystem<UiSystem>();
    ui.attach(window.get());
    buildUiDemo(engine);
    for (int i = 0; i < frames; ++i) {
        window->pollEvents();
        engine.step(1.0f / 60);
        if (i + 1 < frames) window->present();
    }
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(img.rgba.begin() + size_t(y) * w * 4, img.rgba.begin() + size_t(y + 1) * w * 4,
                         img.rgba.begin() + size_t(h - 1 - y) * w * 4);
    std::printf("ui draw commands: %d\n", ui.lastDrawCommands());
    ui.attach(nullptr);
    return savePng(argv[1], img) ? 0 : 1;
}
