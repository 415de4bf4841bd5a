#pragma once
// Pointer input: the first finger or the primary mouse button, sampled once per frame.
//
// The horizontal axis "Mouse X" is the pointer's horizontal movement since the previous frame, in axis
// units: pixels of a 1080-wide reference window times `axisScale` (so a drag across half of any window gives
// the same axis total). Positive is to the right.
//
// Keys and a gamepad: steering (the steering keys, see keyboard.h, and the left stick) reaches gameplay as a
// drag would. While it is deflected the gameplay facade sees the pointer held and moving by
// `steer * keyDragSpeed` reference pixels per second, so a key held for as long as a drag takes turns the
// racer as that drag does, at the same sensitivity. The UI never sees it. The main-button, pause and back keys arrive
// as one-frame presses; the UI takes the main and back presses for its buttons (see UiButton::shortcut) and clears what
// it used.
//
// Hold to turn (the player's steering mode, for whom quick drags are hard): the pointer's movement no
// longer steers; instead, holding it on the left or right half of the window steers that way as a key held
// as long does. A press the UI claims steers nothing, in either mode.

#include "platform/core/keyboard.h"

#include <glm/glm.hpp>

#include <deque>
#include <functional>
#include <string>

namespace pw {

struct InputState {
    bool held = false;        // pointer is down this frame
    bool pressed = false;     // went down this frame
    bool released = false;    // went up this frame
    glm::vec2 position{0, 0}; // window pixels, origin top-left
    glm::vec2 delta{0, 0};    // window pixels moved since the previous frame
    float windowWidth = 1080; // for the axis normalisation
    float windowHeight = 1920;
    float axisScale = 0.05f; // axis units per reference pixel
    // Set by the UI when the current press began over a usable UI element: the gameplay facade (Input)
    // then sees no press, hold or release, so tapping a button never steers the racer.
    bool claimedByUi = false;

    float steer = 0;            // keys or stick, -1 (left) .. 1 (right)
    bool steerReleased = false; // steering let go this frame
    float steerPixels = 0;      // reference pixels the steering moved this frame
    float keyDragSpeed = 720;   // reference pixels per second at full deflection
    bool holdToTurn = false;    // the steering mode: a held pointer turns by its side of the window
    float holdPixels = 0;       // reference pixels a held pointer steered this frame, in that mode
    bool mainPressed = false;   // the main key (Space), Enter, gamepad A
    bool pausePressed = false;  // the pause key (P), gamepad Start
    bool backPressed = false;   // Escape, gamepad B

    [[nodiscard]] bool steering() const { return steer != 0; }
    [[nodiscard]] float axis(const std::string& name) const {
        const float toReference = 1080.0f / (windowWidth > 0 ? windowWidth : 1080.0f);
        const float pointer = claimedByUi ? 0.0f : holdToTurn ? holdPixels : delta.x * toReference;
        if (name == "Mouse X") return (pointer + steerPixels) * axisScale;
        if (name == "Mouse Y") return claimedByUi ? 0 : -delta.y * toReference * axisScale;
        return 0;
    }
};

// A source of pointer samples. Backends fill `state` for the new frame: position, held; the engine derives
// pressed/released/delta from the previous frame.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    struct Sample {
        bool held = false;
        glm::vec2 position{0, 0};
        float windowWidth = 1080, windowHeight = 1920;
        float steer = 0;
        // Presses since the previous sample (a backend counts them, so a quick tap between two frames
        // still arrives).
        bool main = false, pause = false, back = false;
    };
    virtual Sample sample() = 0;
    // The keyboard behind the samples, whose bindings gameplay sets and whose next key it may ask for; null
    // for a backend without one.
    virtual Keyboard* keyboard() { return nullptr; }
};

// Headless input that plays a script: a queue of samples, one per frame; when the queue runs dry the
// last sample repeats. Tests and the autopilot push samples or set a provider called every frame. Keys typed
// on `keys` (physical codes, through its bindings) join every sample as a window's keyboard would.
class ScriptedInput final : public InputBackend {
public:
    Sample sample() override {
        if (provider) current = provider(current);
        else if (!queue.empty()) {
            current = queue.front();
            queue.pop_front();
        }
        Sample out = current;
        // Presses happen once; only the steering and the pointer repeat.
        current.main = current.pause = current.back = false;
        const Keyboard::Read typed = keys.read();
        if (typed.steer != 0) out.steer = typed.steer;
        out.main = out.main || typed.main;
        out.pause = out.pause || typed.pause;
        out.back = out.back || typed.back;
        return out;
    }
    Keyboard* keyboard() override { return &keys; }
    // The next frame sees one press of a key (the pointer stays where it is).
    enum class Key { Main, Pause, Back };
    void pressKey(Key k) {
        Sample s = queue.empty() ? current : queue.back();
        s.main = k == Key::Main;
        s.pause = k == Key::Pause;
        s.back = k == Key::Back;
        queue.push_back(s);
    }
    // Steering held at this deflection for `frames` frames, then let go.
    void steerFor(float deflection, int frames) {
        Sample s = queue.empty() ? current : queue.back();
        s.main = s.pause = s.back = false;
        s.steer = deflection;
        for (int i = 0; i < frames; ++i) queue.push_back(s);
        s.steer = 0;
        queue.push_back(s);
    }
    void push(bool held, glm::vec2 pos) {
        Sample s = current;
        s.held = held;
        s.position = pos;
        s.main = s.pause = s.back = false;
        queue.push_back(s);
    }
    // Holds the pointer at `from` and moves it to `to` over `frames` frames (first frame only presses).
    void drag(glm::vec2 from, glm::vec2 to, int frames) {
        push(true, from);
        for (int i = 1; i <= frames; ++i) push(true, from + (to - from) * (float(i) / float(frames)));
    }
    void release() { push(false, queue.empty() ? current.position : queue.back().position); }

    std::deque<Sample> queue;
    Sample current;
    Keyboard keys;
    std::function<Sample(const Sample& last)> provider;
};

} // namespace pw
