// ui_preview: draws a sample screen of the retained UI in a real window and saves it as a PNG, so a
// change to the UI's look can be checked by eye without the whole game.
//
//   ui_preview OUT.png [WIDTH HEIGHT] [FRAMES]
//
// It opens its own bare SDL window: the game's window lives in platform/window and is not needed here.

#include "platform/core/resources.h"
#include "platform/ui/ui.h"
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

Object& element(Engine& e, const std::string& name, Object& parent) {
    Object& o = e.create(name, &parent.transform());
    o.addComponent<RectTransform>();
    return o;
}

UiText& label(Engine& e, Object& parent, const std::string& s, float size, Vec4 color, bool outline = false) {
    Object& o = element(e, "Text", parent);
    o.getComponent<RectTransform>()->stretch();
    auto& t = o.addComponent<UiText>();
    t.text = s;
    t.fontSize = size;
    t.color = color;
    t.bold = true;
    t.outline = outline;
    return t;
}

Object& button(Engine& e, Object& parent, const std::string& name, Vec2 at, Vec2 size, Vec4 color,
               const std::string& text, bool usable = true) {
    Object& o = element(e, name, parent);
    o.getComponent<RectTransform>()->place(at, size);
    auto& img = o.addComponent<UiImage>();
    img.color = color;
    img.cornerRadius = size.y * 0.3f;
    img.shadow = true;
    o.addComponent<UiButton>().interactable = usable;
    label(e, o, text, size.y * 0.42f, {1, 1, 1, 1}, true);
    return o;
}

void buildSample(Engine& e) {
    Object& root = e.create("Canvas");
    root.addComponent<Canvas>();

    // Top bar: level and coins.
    Object& coins = element(e, "Coins", root);
    coins.getComponent<RectTransform>()->anchor({1, 1}).place({-40, -60}, {300, 96});
    auto& pill = coins.addComponent<UiImage>();
    pill.color = {0.08f, 0.15f, 0.30f, 0.55f};
    pill.cornerRadius = 48;
    Object& coin = element(e, "Icon", coins);
    coin.getComponent<RectTransform>()->anchor({0, 0.5f}).place({12, 0}, {72, 72});
    auto& ci = coin.addComponent<UiImage>();
    ci.color = {1, 0.8f, 0.15f, 1};
    ci.cornerRadius = 36;
    auto& ct = label(e, coins, "1,250", 52, {1, 1, 1, 1});
    ct.align = UiText::Align::Right;
    ct.object().getComponent<RectTransform>()->stretch(0, 28, 0, 0);

    Object& level = element(e, "Level", root);
    level.getComponent<RectTransform>()->anchor({0.5f, 1}).place({0, -200}, {800, 110});
    label(e, level, "LEVEL 7", 96, {1, 1, 1, 1}, true);

    Object& bar = element(e, "Progress", root);
    bar.getComponent<RectTransform>()->anchor({0.5f, 1}).place({0, -310}, {640, 44});
    auto& bb = bar.addComponent<UiImage>();
    bb.color = {0.05f, 0.12f, 0.25f, 0.6f};
    bb.cornerRadius = 22;
    Object& fill = element(e, "Fill", bar);
    fill.getComponent<RectTransform>()->stretch(6, 6, 6, 6);
    auto& fi = fill.addComponent<UiImage>();
    fi.color = {1, 0.78f, 0.2f, 1};
    fi.cornerRadius = 16;
    fi.fill = UiImage::Fill::Horizontal;
    fi.fillAmount = 0.62f;

    // Middle panel: the name field and the buttons.
    Object& panel = element(e, "Panel", root);
    panel.getComponent<RectTransform>()->place({0, -80}, {880, 820});
    auto& pi = panel.addComponent<UiImage>();
    pi.color = {1, 0.97f, 0.92f, 0.96f};
    pi.cornerRadius = 56;
    pi.shadow = true;
    auto& title = label(e, panel, "YOUR NAME", 60, {0.16f, 0.22f, 0.38f, 1});
    title.object().getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1}).place({0, -50}, {0, 80});

    Object& field = element(e, "Name", panel);
    field.getComponent<RectTransform>()->anchor({0.5f, 1}).place({0, -170}, {720, 120});
    auto& fb = field.addComponent<UiImage>();
    fb.color = {0.88f, 0.91f, 0.96f, 1};
    fb.cornerRadius = 30;
    auto& input = field.addComponent<UiInputField>();
    input.characterLimit = 12;
    auto& ft = label(e, field, "", 56, {0.12f, 0.16f, 0.28f, 1});
    ft.align = UiText::Align::Left;
    ft.bold = false;
    ft.object().getComponent<RectTransform>()->stretch(36, 36, 0, 0);
    input.textComponent = &ft;
    input.setText("Captain Ana");

    button(e, panel, "Play", {0, -40}, {560, 170}, {0.27f, 0.78f, 0.33f, 1}, "PLAY");
    button(e, panel, "Shop", {-150, -270}, {260, 120}, {1, 0.55f, 0.18f, 1}, "SHOP");
    button(e, panel, "Skins", {150, -270}, {260, 120}, {0.3f, 0.55f, 1, 1}, "SKINS", false);

    // Bottom: a radial timer and a row of tiles in a scroll view.
    Object& timer = element(e, "Timer", root);
    timer.getComponent<RectTransform>()->anchor({0, 1}).place({40, -40}, {150, 150});
    auto& tb = timer.addComponent<UiImage>();
    tb.color = {0.05f, 0.12f, 0.25f, 0.5f};
    tb.cornerRadius = 80;
    Object& sweep = element(e, "Sweep", timer);
    sweep.getComponent<RectTransform>()->stretch(14, 14, 14, 14);
    auto& sw = sweep.addComponent<UiImage>();
    sw.color = {1, 0.35f, 0.3f, 1};
    sw.fill = UiImage::Fill::Radial360;
    sw.fillAmount = 0.7f;
    sw.cornerRadius = 80;
    label(e, timer, "3", 80, {1, 1, 1, 1}, true);

    Object& scroll = element(e, "Scroll", root);
    scroll.getComponent<RectTransform>()->anchor({0, 0}, {1, 0}, {0.5f, 0}).place({0, 60}, {-80, 420});
    auto& sb = scroll.addComponent<UiImage>();
    sb.color = {0.05f, 0.12f, 0.25f, 0.45f};
    sb.cornerRadius = 40;
    auto& sv = scroll.addComponent<UiScrollView>();
    Object& content = element(e, "Content", scroll);
    content.getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1});
    auto& grid = content.addComponent<UiGridLayout>();
    grid.cellSize = {200, 200};
    grid.spacing = {30, 30};
    grid.columns = 4;
    grid.paddingTop = 30;
    const Vec4 tiles[] = {{0.95f, 0.4f, 0.4f, 1}, {0.4f, 0.8f, 0.5f, 1}, {0.45f, 0.6f, 1, 1}, {1, 0.8f, 0.3f, 1},
                          {0.8f, 0.5f, 0.9f, 1}, {0.3f, 0.85f, 0.85f, 1}, {1, 0.6f, 0.7f, 1}, {0.7f, 0.7f, 0.7f, 1}};
    for (int i = 0; i < 8; ++i) {
        Object& t = element(e, "Tile" + std::to_string(i), content);
        auto& ti = t.addComponent<UiImage>();
        ti.color = tiles[i];
        ti.cornerRadius = 32;
        t.addComponent<UiButton>();
        label(e, t, std::to_string(100 * (i + 1)), 48, {1, 1, 1, 1}, true);
    }
    sv.content = content.getComponent<RectTransform>();
    sv.verticalNormalizedPosition = 1;
}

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
    buildSample(engine);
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
