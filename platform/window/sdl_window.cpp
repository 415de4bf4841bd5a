// The SDL2 window with a GL 3.3 core context, and the pointer input it feeds (mouse or first finger).

#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pw {
namespace {

// Pointer state written by the event pump and read by the input backend once per frame. Shared so an
// input backend that outlives its window reads a frozen pointer instead of freed memory.
struct PointerState {
    // A press that came and went between two samples: the next sample still reports it held, once, so a
    // quick click or tap is never lost (the engine then sees the release a frame later).
    bool pressPending = false;
    bool mouseDown = false;
    glm::vec2 mouse{0, 0};
    bool fingerDown = false;
    SDL_FingerID finger = 0;
    glm::vec2 fingerPos{0, 0};
    int width = 1080, height = 1920;
    // Keys through the bindings gameplay set; the stick and the pad's buttons as they are.
    Keyboard keyboard;
    float stick = 0;
    bool main = false, pause = false, back = false; // pad buttons pressed since the last sample
};

// Physical keys are SDL's scancodes, which are the USB HID usage ids keyboard.h names.
static_assert(SDL_SCANCODE_A == keycode::A && SDL_SCANCODE_D == keycode::D && SDL_SCANCODE_P == keycode::P &&
              SDL_SCANCODE_RETURN == keycode::Return && SDL_SCANCODE_ESCAPE == keycode::Escape &&
              SDL_SCANCODE_SPACE == keycode::Space && SDL_SCANCODE_F11 == keycode::F11 &&
              SDL_SCANCODE_RIGHT == keycode::Right && SDL_SCANCODE_LEFT == keycode::Left &&
              SDL_SCANCODE_KP_ENTER == keycode::KeypadEnter && SDL_NUM_SCANCODES == keycode::kEnd);

// A stick at rest never sits exactly at zero: a small dead zone, then the rest of the travel mapped to 0..1.
float stickValue(Sint16 raw) {
    constexpr float kDeadZone = 0.2f;
    float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(v) < kDeadZone) return 0;
    return (v - std::copysign(kDeadZone, v)) / (1 - kDeadZone);
}

class SdlInput final : public InputBackend {
public:
    explicit SdlInput(std::shared_ptr<PointerState> s) : state_(std::move(s)) {}
    Sample sample() override {
        Sample out;
        PointerState& s = *state_;
        out.held = s.fingerDown || s.mouseDown || s.pressPending;
        s.pressPending = false;
        out.position = s.fingerDown ? s.fingerPos : s.mouse;
        out.windowWidth = float(s.width);
        out.windowHeight = float(s.height);
        const Keyboard::Read keys = s.keyboard.read();
        out.steer = keys.steer != 0 ? keys.steer : s.stick;
        out.main = std::exchange(s.main, false) || keys.main;
        out.pause = std::exchange(s.pause, false) || keys.pause;
        out.back = std::exchange(s.back, false) || keys.back;
        return out;
    }
    Keyboard* keyboard() override { return &state_->keyboard; }

private:
    std::shared_ptr<PointerState> state_;
};

class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* w, SDL_GLContext ctx, int samples, bool fixedMode)
        : window_(w), context_(ctx), samples_(samples), fixedMode_(fixedMode) {
        refreshSize();
        // Controllers already plugged in arrive as "added" events on the first poll.
        padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~SdlWindow() override {
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool pollEvents() override {
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            for (auto& fn : listeners_) fn(&e);
            handle(e, open);
        }
        return open;
    }

    void present() override { SDL_GL_SwapWindow(window_); }
    [[nodiscard]] int width() const override { return pointer_->width; }
    [[nodiscard]] int height() const override { return pointer_->height; }
    void setSize(int w, int h) override {
        SDL_SetWindowSize(window_, w, h);
        refreshSize();
    }
    void toggleFullscreen() override { setFullscreen(!fullscreen()); }
    void setFullscreen(bool on) override {
        if (fixedMode_ || on == fullscreen()) return;
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        refreshSize();
    }
    [[nodiscard]] bool fullscreen() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    void setVsync(bool on) override {
        if (fixedMode_) return;
        if (SDL_GL_SetSwapInterval(on ? -1 : 0) != 0 && on) SDL_GL_SetSwapInterval(1);
    }
    void setPauseListener(std::function<void(bool)> fn) override { pauseListener_ = std::move(fn); }
    [[nodiscard]] std::unique_ptr<InputBackend> makeInput() override { return std::make_unique<SdlInput>(pointer_); }
    void addEventListener(std::function<void(const void*)> fn) override { listeners_.push_back(std::move(fn)); }
    [[nodiscard]] SDL_Window* sdlWindow() const override { return window_; }
    [[nodiscard]] void* glContext() const override { return context_; }
    [[nodiscard]] int msaaSamples() const override { return samples_; }

private:
    void refreshSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        if (w > 0 && h > 0) {
            pointer_->width = w;
            pointer_->height = h;
        }
    }

    // Mouse coordinates come in window points; the game works in drawable pixels (they differ on HiDPI).
    glm::vec2 toPixels(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        return {float(x) * float(pointer_->width) / float(std::max(ww, 1)),
                float(y) * float(pointer_->height) / float(std::max(wh, 1))};
    }

    void handle(const SDL_Event& e, bool& open) {
        PointerState& p = *pointer_;
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                refreshSize();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                // Steering keys held while the window went away would never see their release.
                p.keyboard.releaseAll();
                p.stick = 0;
                reportPause(true);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                reportPause(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(e.key, e.type == SDL_KEYDOWN); break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                p.stick = 0;
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p.stick = stickValue(e.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) p.main = true;
            else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) p.pause = true;
            else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) p.back = true;
            break;
        // Touch screens also send synthetic mouse events; those are skipped so one finger is one pointer.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                p.mouseDown = true;
                p.pressPending = true;
                p.mouse = toPixels(e.button.x, e.button.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                p.mouseDown = false;
                p.mouse = toPixels(e.button.x, e.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) p.mouse = toPixels(e.motion.x, e.motion.y);
            break;
        case SDL_FINGERDOWN:
            if (!p.fingerDown) {
                p.fingerDown = true;
                p.pressPending = true;
                p.finger = e.tfinger.fingerId;
                p.fingerPos = {e.tfinger.x * float(p.width), e.tfinger.y * float(p.height)};
            }
            break;
        case SDL_FINGERMOTION:
            if (p.fingerDown && e.tfinger.fingerId == p.finger)
                p.fingerPos = {e.tfinger.x * float(p.width), e.tfinger.y * float(p.height)};
            break;
        case SDL_FINGERUP:
            if (p.fingerDown && e.tfinger.fingerId == p.finger) {
                p.fingerDown = false;
                p.fingerPos = {e.tfinger.x * float(p.width), e.tfinger.y * float(p.height)};
                // the pointer stays where the finger left, so a release is reported at the lift point
                p.mouse = p.fingerPos;
            }
            break;
        default: break;
        }
    }

    // By the key's place (scancode), not what the layout prints on it: see keyboard.h. F11 is the window's.
    void key(const SDL_KeyboardEvent& k, bool down) {
        const int code = k.keysym.scancode;
        if (code == keycode::F11) {
            if (down && !k.repeat) toggleFullscreen();
            return;
        }
        pointer_->keyboard.key(code, down, k.repeat != 0);
    }

    // Focus and minimise events come in pairs and repeats (a minimised window also loses focus): only
    // changes are reported.
    void reportPause(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        if (pauseListener_) pauseListener_(paused);
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool padsReady_ = false;
    bool paused_ = false;
    std::function<void(bool)> pauseListener_;
    int samples_ = 0;
    bool fixedMode_ = false;
    std::shared_ptr<PointerState> pointer_ = std::make_shared<PointerState>();
    std::vector<std::function<void(const void*)>> listeners_;
};

// Portrait 9:16 that fits the usable display area with a margin.
void defaultSize(int& w, int& h) {
    SDL_Rect r{0, 0, 1280, 800};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    h = std::max(480, static_cast<int>(r.h * 0.9f));
    w = h * 9 / 16;
    if (w > r.w) {
        w = static_cast<int>(r.w * 0.9f);
        h = w * 16 / 9;
    }
}

bool isSoftwareGl() {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r && (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe") || std::strstr(r, "swrast"));
}

} // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& opts, std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());

    int w = opts.width, h = opts.height;
    if (w <= 0 || h <= 0) defaultSize(w, h);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (opts.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);

    // Multisampling is fixed with the window's visual, and whether the driver is a software rasterizer (where
    // it costs more than it gives) is known only once a context exists. A window and context are made once:
    // without multisampling first, hidden while it is a probe; only a hardware driver with multisampling
    // asked for gets a second, multisampled one (made quickly there). A driver that offers no multisampled
    // visual keeps the first.
    const bool wantMsaa = opts.msaa > 0;
    auto attempt = [&](int samples, bool hidden, SDL_GLContext& ctx, std::string& why) -> SDL_Window* {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        const Uint32 f =
            (flags & ~(SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN)) | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        SDL_Window* win = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, f);
        if (!win) {
            why = std::string("no window: ") + SDL_GetError();
            return nullptr;
        }
        ctx = SDL_GL_CreateContext(win);
        if (!ctx) {
            why = std::string("no GL 3.3 core context: ") + SDL_GetError();
            SDL_DestroyWindow(win);
            return nullptr;
        }
        SDL_GL_MakeCurrent(win, ctx);
        return win;
    };
    auto finish = [&](SDL_Window* win, SDL_GLContext ctx, int samples) -> std::unique_ptr<Window> {
        int got = 0;
        if (samples > 0) SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
        if (SDL_GL_SetSwapInterval(opts.vsync ? -1 : 0) != 0 && opts.vsync) SDL_GL_SetSwapInterval(1);
        return std::make_unique<SdlWindow>(win, ctx, got, opts.fixedMode);
    };
    std::string why;
    SDL_GLContext ctx = nullptr;
    // Asked to multisample even on software GL (benchmarks comparing the two): straight to that visual.
    if (wantMsaa && opts.msaaOnSoftwareGl) {
        if (SDL_Window* win = attempt(opts.msaa, opts.hidden, ctx, why)) return finish(win, ctx, opts.msaa);
    }
    SDL_Window* probe = attempt(0, opts.hidden || wantMsaa, ctx, why);
    if (!probe) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    if (wantMsaa && !opts.msaaOnSoftwareGl && !isSoftwareGl()) {
        SDL_GLContext msaaCtx = nullptr;
        std::string ignored;
        if (SDL_Window* win = attempt(opts.msaa, opts.hidden, msaaCtx, ignored)) {
            SDL_GL_DeleteContext(ctx);
            SDL_DestroyWindow(probe);
            SDL_GL_MakeCurrent(win, msaaCtx);
            return finish(win, msaaCtx, opts.msaa);
        }
        SDL_GL_MakeCurrent(probe, ctx);
    }
    if (!opts.hidden) SDL_ShowWindow(probe);
    return finish(probe, ctx, 0);
}

} // namespace pw
