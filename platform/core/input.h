#pragma once
// Pointer input: the first finger or the primary mouse button, sampled once per frame.
//
// The horizontal axis "Mouse X" is the pointer's horizontal movement since the previous frame, in axis
// units: pixels of a 1080-wide reference window times `axisScale` (so a drag across half of any window gives
// the same axis total). Positive is to the right.

#include <glm/glm.hpp>

#include <deque>
#include <functional>
#include <string>

namespace pw {

struct InputState {
    bool held = false;     // pointer is down this frame
    bool pressed = false;  // went down this frame
    bool released = false; // went up this frame
    glm::vec2 position{0, 0};   // window pixels, origin top-left
    glm::vec2 delta{0, 0};      // window pixels moved since the previous frame
    float windowWidth = 1080;   // for the axis normalisation
    float windowHeight = 1920;
    float axisScale = 0.05f;    // axis units per reference pixel
    // Set by the UI when the current press began over a usable UI element: the gameplay facade (Input)
    // then sees no press, hold or release, so tapping a button never steers the racer.
    bool claimedByUi = false;

    [[nodiscard]] float axis(const std::string& name) const {
        if (claimedByUi) return 0;
        if (name == "Mouse X") return delta.x * (1080.0f / (windowWidth > 0 ? windowWidth : 1080.0f)) * axisScale;
        if (name == "Mouse Y") return -delta.y * (1080.0f / (windowWidth > 0 ? windowWidth : 1080.0f)) * axisScale;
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
    };
    virtual Sample sample() = 0;
};

// Headless input that plays a script: a queue of samples, one per frame; when the queue runs dry the
// last sample repeats. Tests and the autopilot push samples or set a provider called every frame.
class ScriptedInput final : public InputBackend {
public:
    Sample sample() override {
        if (provider) current = provider(current);
        else if (!queue.empty()) { current = queue.front(); queue.pop_front(); }
        return current;
    }
    void push(bool held, glm::vec2 pos) { Sample s = current; s.held = held; s.position = pos; queue.push_back(s); }
    // Holds the pointer at `from` and moves it to `to` over `frames` frames (first frame only presses).
    void drag(glm::vec2 from, glm::vec2 to, int frames) {
        push(true, from);
        for (int i = 1; i <= frames; ++i) push(true, from + (to - from) * (float(i) / float(frames)));
    }
    void release() { push(false, queue.empty() ? current.position : queue.back().position); }

    std::deque<Sample> queue;
    Sample current;
    std::function<Sample(const Sample& last)> provider;
};

} // namespace pw
