// The frame's timed parts: scheduled calls, the fixed-step catch-up, the order of calls and routines within
// a frame, and the easing curves tweens run on.
#include "platform/core/routine.h"
#include "platform/core/tween.h"

#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pw;

namespace {
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    int steps = 0;
    void fixedUpdate() override { ++steps; }
    Routine waitThenNote(float seconds) {
        co_await waitSeconds(seconds);
        log->push_back("routine");
    }
};
} // namespace

TEST(ScheduledCalls, ARepeatingCallCancelledEarlierInTheSameStepDoesNotRun) {
    test::WorldFixture w;
    std::vector<std::string> log;
    auto& a = w.create("A").addComponent<Recorder>();
    auto& b = w.create("B").addComponent<Recorder>();
    w.step();
    // Both are due in the same frame; the first one scheduled cancels the other before it runs.
    a.invoke("stopper", 0.5f, [&] {
        log.push_back("stopper");
        b.cancelInvoke("tick");
    });
    b.invokeRepeating("tick", 0.5f, 0.25f, [&] { log.push_back("tick"); });
    w.stepSeconds(2);
    EXPECT_EQ(log, std::vector<std::string>{"stopper"});
}

TEST(FixedStep, ALongFrameCatchesUpAtMostFiveStepsAndDropsTheRest) {
    test::WorldFixture w;
    auto& r = w.create("R").addComponent<Recorder>();
    w.step();
    r.steps = 0;
    w.engine.step(1.0f); // a stall of a second
    EXPECT_EQ(r.steps, 5) << "0.1 s of game time at most, in 0.02 s steps";
    r.steps = 0;
    w.engine.step(0.05f);
    // Two or three, with what was left before the stall; never the stall's dropped 0.9 s.
    EXPECT_GE(r.steps, 2);
    EXPECT_LE(r.steps, 3) << "the stall's remainder is dropped, not carried into the next frames";
}

TEST(FrameOrder, ScheduledCallsRunBeforeRoutinesDueInTheSameFrame) {
    test::WorldFixture w;
    std::vector<std::string> log;
    auto& r = w.create("R").addComponent<Recorder>();
    r.log = &log;
    w.step();
    r.startRoutine(r.waitThenNote(0.5f));
    r.invoke("call", 0.5f, [&] { log.push_back("call"); });
    w.stepSeconds(0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"call", "routine"}));
}

TEST(Easing, EachCurveHasItsShape) {
    struct Case {
        Ease ease;
        float at25, at50, at75;
    };
    // Values of the usual easing formulas (back curves with the overshoot 1.70158).
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.5f, 0.75f},
        {Ease::InSine, 0.07612f, 0.29289f, 0.61732f},
        {Ease::OutSine, 0.38268f, 0.70711f, 0.92388f},
        {Ease::InOutSine, 0.14645f, 0.5f, 0.85355f},
        {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
        {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
        {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
        {Ease::OutCubic, 0.57813f, 0.875f, 0.98438f},
        {Ease::InBack, -0.06415f, -0.08770f, 0.18259f},
        {Ease::OutBack, 0.81741f, 1.08770f, 1.06415f},
        {Ease::InOutBack, -0.09968f, 0.5f, 1.09968f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(applyEase(c.ease, 0), 0, 1e-5f);
        EXPECT_NEAR(applyEase(c.ease, 1), 1, 1e-5f);
        EXPECT_NEAR(applyEase(c.ease, 0.25f), c.at25, 1e-4f);
        EXPECT_NEAR(applyEase(c.ease, 0.5f), c.at50, 1e-4f);
        EXPECT_NEAR(applyEase(c.ease, 0.75f), c.at75, 1e-4f);
    }
}
