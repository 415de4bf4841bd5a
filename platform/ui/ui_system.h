#pragma once
// The retained UI's subsystem: lays out every canvas, runs the pointer over it, and draws it.
//
// Set-up (the app), after Window::open made its GL context current:
//   engine.setHeadless(false);
//   auto& renderer = engine.subsystem<Renderer>();  // FIRST: subsystems draw in creation order
//   renderer.attach(window.get());
//   auto& ui = engine.subsystem<UiSystem>();
//   ui.attach(window.get());                        // null keeps it headless: layout and input, no drawing
//   ... build or load the scene ...
//   loop: window->pollEvents(); engine.step(dt); window->present();
//   before closing the window: ui.attach(nullptr); renderer.attach(nullptr);
// Hazard: the first Canvas to be shown creates the UI system if nobody did. If that happens before the
// renderer exists, the UI draws first and the 3D frame paints over it: create the renderer before any UI.
//
// Per frame, inside Engine::step: beginFrame (after input is sampled) lays out, hit-tests the pointer,
// claims it for the UI and fires buttons; endFrame (after the renderer's endFrame) draws on top of whatever
// the renderer left in the framebuffer. Headless (engine.headless() or no window) nothing is drawn, but
// layout and the pointer work the same, so the autopilot presses buttons as a player would.
//
// Headless tests call setScreenSize to try window shapes and drive the pointer through ScriptedInput.

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

#include <memory>
#include <string>
#include <vector>

namespace pw {

class Window;
class UiRenderer;

class UiSystem : public Subsystem {
public:
    explicit UiSystem(Engine& e);
    ~UiSystem() override;

    // Draws through this window's GL context from now on; null: headless (layout and input, no drawing).
    // The window must outlive the UI system or be detached first (attach(nullptr)).
    void attach(Window* window);
    // The window size the layout uses when no window is attached (default 1080x1920).
    void setScreenSize(int w, int h);
    [[nodiscard]] int screenWidth() const noexcept { return screenW_; }
    [[nodiscard]] int screenHeight() const noexcept { return screenH_; }

    void beginFrame() override;
    void endFrame() override;

    // --- Canvases register themselves while enabled.
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);

    // --- Focus of input fields.
    void setFocus(UiInputField* field); // null drops focus (ending the edit of the old field)
    [[nodiscard]] UiInputField* focusedField() const { return focus_.get(); }

    // The topmost hit target under a window point (what a press there would land on), or null.
    [[nodiscard]] Object* hitTest(Vec2 windowPoint);

    // Visible UI objects of the last layout pass, in draw order (tests and benchmarks look at it).
    [[nodiscard]] const std::vector<UiLayout::Node>& nodes() const noexcept { return nodes_; }
    void layoutNow(); // runs the layout pass at once
    // Draw statistics of the last endFrame: ImGui draw commands issued.
    [[nodiscard]] int lastDrawCommands() const noexcept { return lastDrawCommands_; }
    // Frames in which the UI's layer was drawn since the window was attached; in the others the layer kept
    // from before was laid over the 3D frame (see ui_renderer.h).
    [[nodiscard]] long layerDraws() const noexcept;
    // Of those, the frames in which it was drawn whole rather than only where something changed.
    [[nodiscard]] long layerFullDraws() const noexcept;
    // Off: the UI is drawn straight onto the frame, in full every frame, as before it had a layer (for the
    // benchmarks that weigh the two in one run). On by default; holds across attach().
    void setLayer(bool on);

    // True when this frame's UI hides the whole window under plain opaque colour (a loading screen), so
    // nothing drawn under it can be seen. Lays the UI out at once: a cover shown or taken away earlier in
    // the frame counts. Always false without a window, or when the UI cannot be drawn.
    [[nodiscard]] bool coversWindow();

    // Screen size for layout queries (window or setScreenSize).
    [[nodiscard]] Vec2 screenSize() const;

private:
    void runPointer();
    void runShortcuts();
    void handleKeyEvents();
    [[nodiscard]] int hitIndex(Vec2 p) const;
    [[nodiscard]] static bool isHitTarget(const UiLayout::Node& n);
    void drag(Vec2 position);
    void scrollByWheel(float notches);

    Engine& engine_;
    Window* window_ = nullptr;
    std::unique_ptr<UiRenderer> renderer_;
    int screenW_ = 1080, screenH_ = 1920;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<UiLayout::Node> nodes_;

    // The current press, if it is the UI's.
    bool claimed_ = false;
    Ref<UiButton> pressedButton_;
    Ref<UiScrollView> pressedScroll_;
    Vec2 pressStart_{0};
    bool dragging_ = false;
    float scrollStartPos_ = 1;

    Ref<UiInputField> focus_;
    // Keyboard events from the window, handled at the next beginFrame.
    struct KeyEvent {
        enum Kind { Text, Backspace, Submit } kind;
        std::string text;
    };
    std::vector<KeyEvent> keys_;
    float wheel_ = 0;                  // mouse wheel notches since the last frame, up positive
    std::shared_ptr<UiSystem*> alive_; // the window's listener checks this before touching us
    int lastDrawCommands_ = 0;
    bool layer_ = true;
};

} // namespace pw
