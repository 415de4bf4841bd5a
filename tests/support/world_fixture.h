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
//
// An error in the log fails the test unless the test declared it first:
//   w.expectError("no scene \"Nowhere\"");   // any error line containing this text
// A declaration allows, it does not demand: a test that needs the error to come asserts that as well.

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
        engine.log().onError = [this](const std::string& text) { errors_.push_back(text); };
    }

    ~WorldFixture() { checkErrors(); }
    WorldFixture(const WorldFixture&) = delete;
    WorldFixture& operator=(const WorldFixture&) = delete;

    // Declares an error this test means to provoke: error lines containing `text` do not fail it.
    void expectError(std::string text) { expected_.push_back(std::move(text)); }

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

private:
    // Benchmarks build worlds too: only a running test is failed.
    void checkErrors() {
        if (!::testing::UnitTest::GetInstance()->current_test_info()) return;
        for (const std::string& e : errors_) {
            bool declared = false;
            for (const std::string& x : expected_) declared = declared || e.find(x) != std::string::npos;
            if (!declared) ADD_FAILURE() << "error logged that the test did not declare with expectError: " << e;
        }
    }

    std::vector<std::string> errors_;
    std::vector<std::string> expected_;
};

} // namespace pw::test
