#pragma once
// The headless world for tests and benchmarks: an engine on headless backends, stepped by hand at a fixed
// frame length, with scripted pointer input, a settable clock and seed, and a readable log.
//
//   WorldFixture w;
//   auto& o = w.create("racer");
//   o.addComponent<MyComponent>();
//   w.step();            // one frame of 1/60 s
//   w.stepSeconds(0.5f); // as many frames as half a second takes
//   EXPECT_TRUE(w.logged("CLIMB"));

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/storage/prefs.h"

#include <cmath>
#include <string>

namespace pw::test {

class WorldFixture {
public:
    explicit WorldFixture(std::uint64_t seed = 1) {
        engine.setHeadless(true);
        engine.log().echo = false;
        engine.random().seed(seed);
        auto in = std::make_unique<ScriptedInput>();
        input = in.get();
        engine.setInputBackend(std::move(in));
        engine.setPrefs(makeMemoryPrefs());
    }

    Object& create(const std::string& name, Transform* parent = nullptr) { return engine.create(name, parent); }
    Object& create(const std::string& name, Object& parent) { return engine.create(name, &parent.transform()); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(frameTime);
    }
    // Steps whole frames until at least `seconds` of unscaled time have passed.
    void stepSeconds(float seconds) { step(static_cast<int>(std::ceil(seconds / frameTime - 1e-4f))); }

    void setClock(const DateTime& t) { engine.clock().set(t, engine.time().unscaledTime); }
    [[nodiscard]] bool logged(const std::string& text) { return engine.log().contains(text); }
    [[nodiscard]] bool loggedError() {
        for (auto& l : engine.log().lines())
            if (l.level == LogLevel::Error) return true;
        return false;
    }

    // Pointer scripting: the next frames see these samples.
    void press(Vec2 at = {540, 960}) { input->push(true, at); }
    void hold(Vec2 at) { input->push(true, at); }
    void release() { input->release(); }

    Engine engine;
    ScriptedInput* input = nullptr;
    float frameTime = 1.0f / 60.0f;
};

} // namespace pw::test
