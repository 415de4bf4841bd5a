// The frame: scheduled calls, the time scale, throwing callbacks, and the engine's random source and clock.
#include "platform/core/routine.h"
#include "platform/core/tween.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pw;
using pw::test::WorldFixture;

TEST(Time, ScheduledCallReadsStateWhenItRuns) {
    WorldFixture w;
    struct Sched : Component {
        int value = 0, seen = -1, repeats = 0;
        void start() override {
            invoke("read", 0.5f, [this] { seen = value; });
            invokeRepeating("tick", 0.1f, 0.1f, [this] { ++repeats; });
        }
    };
    auto& s = w.create("s").addComponent<Sched>();
    w.step();
    s.value = 7;
    w.stepSeconds(0.45f);
    EXPECT_EQ(s.seen, -1);
    w.stepSeconds(0.1f);
    EXPECT_EQ(s.seen, 7);
    EXPECT_GE(s.repeats, 4);
    s.cancelInvoke("tick");
    int before = s.repeats;
    w.stepSeconds(0.5f);
    EXPECT_EQ(s.repeats, before);
    EXPECT_FALSE(s.isInvoking("tick"));
}

TEST(Time, ZeroTimeScaleFreezesRoutinesTweensAndScheduledCalls) {
    WorldFixture w;
    struct Counter : Component {
        int passes = 0;
        bool called = false;
        Routine run() {
            for (;;) {
                ++passes;
                co_await waitSeconds(0.1f);
                co_await nextFrame();
            }
        }
        void start() override {
            startRoutine(run());
            invoke("x", 0.2f, [this] { called = true; });
        }
    };
    auto& o = w.create("o");
    auto& c = o.addComponent<Counter>();
    w.step();
    tween::move(o.transform(), {10, 0, 0}, 1.0f).ease(Ease::Linear);
    Time::setTimeScale(0);
    int passes = c.passes;
    w.step(120);
    EXPECT_EQ(c.passes, passes);
    EXPECT_FALSE(c.called);
    EXPECT_EQ(o.transform().position(), Vec3(0));
    Time::setTimeScale(1);
    w.stepSeconds(0.5f);
    EXPECT_GT(c.passes, passes);
    EXPECT_TRUE(c.called);
    EXPECT_NEAR(o.transform().position().x, 5.0f, 0.2f);
}

TEST(Robustness, ThrowingCallbackIsLoggedAndTheLoopGoesOn) {
    WorldFixture w;
    w.expectError("threw in update: boom");
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    struct Counter : Component {
        int n = 0;
        void update() override { ++n; }
    };
    w.create("bad").addComponent<Thrower>();
    auto& ok = w.create("good").addComponent<Counter>();
    w.step(3);
    EXPECT_EQ(ok.n, 3);
    EXPECT_TRUE(w.engine.log().contains("Thrower on 'bad' threw in update: boom", LogLevel::Error));
}

TEST(Services, RandomIsSeedableAndClockSettable) {
    WorldFixture a(42), b(42);
    std::vector<int> x, y;
    for (int i = 0; i < 20; ++i) x.push_back(a.engine.random().range(0, 100));
    for (int i = 0; i < 20; ++i) y.push_back(b.engine.random().range(0, 100));
    EXPECT_EQ(x, y);
    EXPECT_EQ(a.engine.random().range(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        int v = a.engine.random().range(0, 3);
        EXPECT_TRUE(v >= 0 && v < 3);
    }
    a.setClock({2026, 12, 31, 23, 59, 0});
    a.stepSeconds(120);
    DateTime now = a.engine.clock().now();
    EXPECT_EQ(now.year, 2027);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.minute, 1);
    EXPECT_EQ(DateTime::parse(now.toString()), now);
    EXPECT_FALSE(DateTime::parse("2026-13-01 00:00:00"));
}

// A date from outside (a stored claim date) may hold any int in any field: the arithmetic stays defined
// (the sanitizer build halts on an overflow) and ordered, and a real date keeps its day number.
TEST(Services, DateArithmeticHoldsAnyIntInAnyField) {
    EXPECT_EQ((DateTime{1970, 1, 1}.dayNumber()), 0);
    EXPECT_EQ((DateTime{2000, 3, 1}.dayNumber()), 11017);
    EXPECT_EQ((DateTime{1969, 12, 31, 23, 59, 59}.secondsSinceEpoch()), -1);
    const int extremes[] = {INT_MIN, -1, 0, INT_MAX};
    for (int y : extremes)
        for (int m : extremes)
            for (int d : extremes) {
                const DateTime t{y, m, d, INT_MAX, INT_MIN, INT_MAX};
                (void)t.secondsSinceEpoch();
            }
    EXPECT_LT((DateTime{INT_MIN, 1, 1}.dayNumber()), (DateTime{1970, 1, 1}.dayNumber()));
    EXPECT_GT((DateTime{INT_MAX, 12, 31}.dayNumber()), (DateTime{2026, 12, 31}.dayNumber()));
}
