#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context. Portrait by default, resizable, vsync, F11 toggles
// fullscreen. The app opens one, pumps its events every frame, lets the engine draw, then presents.
// Its input is the pointer (mouse or first finger), the keyboard through the bindings gameplay sets (A/D and
// the arrows steer, Space and Enter the main button, P pause, Escape back by default: keyboard.h) and any game
// controller, plugged in at start or later (left stick steers, A main, Start pause, B back).

#include "platform/core/input.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace pw {

struct WindowOptions {
    std::string title = "Plankway";
    int width = 0, height = 0; // 0: a portrait window that fits the display
    bool vsync = true;
    bool hidden = false; // for screenshots on the offscreen driver
    int msaa = 4;        // samples where the driver offers them
    // A software rasterizer (llvmpipe under Xvfb) pays for every sample on the CPU: by default it gets a
    // window without multisampling, which roughly halves its frame time.
    bool msaaOnSoftwareGl = false;
    // Screenshots keep the window as opened: the player's fullscreen and vsync settings do not change it.
    bool fixedMode = false;
};

class Window {
public:
    // Opens a window; null (with the reason in *error) when no display or GL 3.3 is available.
    static std::unique_ptr<Window> open(const WindowOptions& opts, std::string* error);
    virtual ~Window() = default;

    // Handles window and input events. Returns false when the user closed the window.
    virtual bool pollEvents() = 0;
    virtual void present() = 0;
    [[nodiscard]] virtual int width() const = 0; // drawable size in pixels
    [[nodiscard]] virtual int height() const = 0;
    virtual void setSize(int w, int h) = 0;
    virtual void toggleFullscreen() = 0;
    virtual void setFullscreen(bool /*on*/) {}
    [[nodiscard]] virtual bool fullscreen() const { return false; }
    virtual void setVsync(bool /*on*/) {}
    // Called with true when the window loses the keyboard focus or is minimised, false when it is back.
    virtual void setPauseListener(std::function<void(bool paused)> /*fn*/) {}
    // The input as the engine wants it: pointer, keys and game controllers.
    [[nodiscard]] virtual std::unique_ptr<InputBackend> makeInput() = 0;
    // Every SDL event pollEvents sees is passed to these first (the UI takes text input this way).
    // The argument is a `const SDL_Event*`.
    virtual void addEventListener(std::function<void(const void* sdlEvent)> fn) = 0;
    [[nodiscard]] virtual SDL_Window* sdlWindow() const = 0;
    [[nodiscard]] virtual void* glContext() const = 0;
    // Samples per pixel of the window's framebuffer (0 without multisampling).
    [[nodiscard]] virtual int msaaSamples() const { return 0; }
};

} // namespace pw
