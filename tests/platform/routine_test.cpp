// Routines: their waits, their life with their object, and the routine wait beside the system's process
// wait (<sys/wait.h> declares a global wait()).

#include <sys/wait.h>

#include "platform/core/routine.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {
struct Ticker : Component {
    int ticks = 0;
    Routine run() {
        co_await waitSeconds(0);
        ++ticks;
        co_await waitSeconds(0.1f);
        ++ticks;
    }
    void start() override { startRoutine(run()); }
};
} // namespace

TEST(RoutineWait, WaitSecondsCompilesBesideSysWait) {
    WorldFixture w;
    auto& t = w.create("t").addComponent<Ticker>();
    w.step(2);
    EXPECT_EQ(t.ticks, 1);
    w.stepSeconds(0.2f);
    EXPECT_EQ(t.ticks, 2);
}

TEST(Routines, WaitResumesPastItsDeadlineKeepsRunningWhileHiddenAndEndsWithItsObject) {
    WorldFixture w;
    static int steps;
    steps = 0;
    struct R : Component {
        RoutineHandle h;
        Routine run() {
            ++steps;
            co_await waitSeconds(0.5f);
            ++steps;
            co_await waitSeconds(0.5f);
            ++steps;
        }
        void start() override { h = startRoutine(run()); }
    };
    auto& o = w.create("o");
    o.addComponent<R>();
    w.step();
    EXPECT_EQ(steps, 1); // ran up to its first wait at once
    o.setActive(false);
    w.stepSeconds(0.5f);
    w.step();
    EXPECT_EQ(steps, 2);
    o.destroy();
    w.stepSeconds(1.0f);
    EXPECT_EQ(steps, 2);

    auto& p = w.create("p");
    auto& r = p.addComponent<R>();
    w.step();
    r.stopRoutine(r.h);
    w.stepSeconds(1.2f);
    EXPECT_EQ(steps, 3); // 2 + the first pass of the new routine, never resumed after the stop
}

// A routine that starts a crowd of others as it resumes (the engine's list of routines grows under it, many
// times over) goes on to its end, and each of the new ones does too.
TEST(Routines, ARoutineThatStartsManyAsItResumesAndTheyAllGoOn) {
    WorldFixture w;
    struct Crowd : Component {
        int spawned = 0, ended = 0;
        bool parentEnded = false;
        Routine child() {
            co_await nextFrame();
            ++ended;
        }
        Routine parent() {
            co_await nextFrame();
            for (int i = 0; i < 200; ++i, ++spawned) startRoutine(child());
            co_await nextFrame();
            parentEnded = true;
        }
        void start() override { startRoutine(parent()); }
    };
    auto& c = w.create("c").addComponent<Crowd>();
    w.step(4);
    EXPECT_EQ(c.spawned, 200);
    EXPECT_EQ(c.ended, 200);
    EXPECT_TRUE(c.parentEnded);
}

// A wait for the next frame started before the frame's routine step (from start or update) must not be
// taken as due in that same step: the routine goes on one frame later, as it does from anywhere else.
TEST(Routines, NextFrameStartedBeforeTheRoutineStepResumesInTheNextFrame) {
    struct Stepper : Component {
        bool fromUpdate = false;
        int stage = 0;
        std::uint64_t resumedIn = 0;
        Routine run() {
            ++stage;
            co_await nextFrame();
            ++stage;
            resumedIn = Time::frameCount();
        }
        void start() override {
            if (!fromUpdate) startRoutine(run());
        }
        void update() override {
            if (fromUpdate && stage == 0) startRoutine(run());
        }
    };
    for (bool fromUpdate : {false, true}) {
        SCOPED_TRACE(fromUpdate ? "from update" : "from start");
        WorldFixture w;
        auto& s = w.create("s").addComponent<Stepper>();
        s.fromUpdate = fromUpdate;
        w.step();
        const std::uint64_t startedIn = Time::frameCount();
        EXPECT_EQ(s.stage, 1);
        w.step();
        EXPECT_EQ(s.stage, 2);
        EXPECT_EQ(s.resumedIn, startedIn + 1);
    }
}
