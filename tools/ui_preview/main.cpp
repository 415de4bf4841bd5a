// ui_preview: draws a sample screen of the retained UI in a real window and saves it as a PNG, so a
// change to the UI's look can be checked by eye without the whole game.
//
//   ui_preview OUT.png [WIDTH HEIGHT] [FRAMES]
//
// It opens its own bare SDL window: the game's window lives in platform/window and is not needed here.

#include "platform/core/resources.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_demo.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pw;

namespace {

// Just enough of a window for the UI: a GL 3.3 core context, events passed to listeners, no input.
class BareWindow final : public Window {
public:
    static std::unique_ptr<BareWindow> open(int w, int h) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        auto win = std::make_unique<BareWindow>();
        win->w_ = w;
        win->h_ = h;
        win->window_ = SDL_CreateWindow("ui preview", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                        SDL_WINDOW_OPENGL);
        if (!win->window_) return nullptr;
        win->gl_ = SDL_GL_CreateContext(win->window_);
        if (!win->gl_) return nullptr;
        SDL_GL_MakeCurrent(win->window_, win->gl_);
        return win;
    }
    ~BareWindow() override {
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool pollEvents() override {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            for (auto& fn : listeners_) fn(&e);
            if (e.type == SDL_QUIT) open = false;
        }
        return open;
    }
    void present() override { SDL_GL_SwapWindow(window_); }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void setSize(int w, int h) override { w_ = w; h_ = h; SDL_SetWindowSize(window_, w, h); }
    void toggleFullscreen() override {}
    std::unique_ptr<InputBackend> makeInput() override { return std::make_unique<ScriptedInput>(); }
    void addEventListener(std::function<void(const void*)> fn) override { listeners_.push_back(std::move(fn)); }
    SDL_Window* sdlWindow() const override { return window_; }
    void* glContext() const override { return gl_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    int w_ = 0, h_ = 0;
    std::vector<std::function<void(const void*)>> listeners_;
};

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
    auto window = BareWindow::open(w, h);
    if (!window) {
        std::fprintf(stderr, "ui_preview: no window: %s\n", SDL_GetError());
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
