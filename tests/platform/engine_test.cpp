// The frame: scheduled calls, the time scale, throwing callbacks, a frame that stops on a throw, and the
// engine's random source and clock.
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/tween.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

using namespace pw;
using pw::test::WorldFixture;

namespace {

struct Counter : Component {
    int n = 0;
    void update() override { ++n; }
};

// A subsystem that throws once from the step it is armed for.
struct Fragile : Subsystem {
    explicit Fragile(Engine&) {}
    std::string armed;
    void beginFrame() override { throwIf("frame start"); }
    void physicsStep(float) override { throwIf("physics step"); }
    void throwIf(const char* step) {
        if (armed != step) return;
        armed.clear();
        throw std::runtime_error("no device");
    }
};

// A world whose recovery loads a lobby scene (a root with a counter), and a scene whose builder throws
// half-way.
struct FaultWorld {
    WorldFixture w;
    Fragile& fragile = w.engine.subsystem<Fragile>();
    int recoveries = 0;
    FaultWorld() {
        w.expectError("stopped in");
        w.engine.scenes().registerScene("Lobby", [](Engine& e) { e.create("lobby").addComponent<Counter>(); });
        w.engine.scenes().registerScene("Broken", [](Engine& e) {
            e.create("half");
            throw std::runtime_error("no planks");
        });
        w.engine.setRecovery([this] {
            EXPECT_FALSE(w.engine.inFrame());
            ++recoveries;
            w.engine.scenes().loadNow("Lobby");
        });
    }
    Counter* lobby() {
        Object* o = w.engine.findRoot("lobby");
        return o ? o->getComponent<Counter>() : nullptr;
    }
};

} // namespace

TEST(Time, ScheduledCallReadsStateWhenItRuns) {
    WorldFixture w;
    struct Sched : Component {
        int value = 0, seen = -1, repeats = 0;
        void start() override {
            // The lambda holds `this` and not the value, so it sees the 7 assigned after the call
            // was scheduled.
            invoke("read", 0.5f, [this] { seen = value; });
            invokeRepeating("tick", 0.1f, 0.1f, [this] { ++repeats; });
        }
    };
    auto& s = w.create("s").addComponent<Sched>();
    w.step();
    s.value = 7;
    // Stays short of the 0.5 s deadline; the next 0.1 s crosses it.
    w.stepSeconds(0.45f);
    EXPECT_EQ(s.seen, -1);
    w.stepSeconds(0.1f);
    EXPECT_EQ(s.seen, 7);
    // About 0.55 s at one tick each 0.1 s makes five; asking for four leaves room for frame
    // rounding.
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
    tween::move(c, o.transform(), {10, 0, 0}, 1.0f).ease(Ease::Linear);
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
    w.create("bad").addComponent<Thrower>();
    auto& ok = w.create("good").addComponent<Counter>();
    w.step(3);
    EXPECT_EQ(ok.n, 3);
    EXPECT_TRUE(w.engine.log().contains("Thrower on 'bad' threw in update: boom", LogLevel::Error));
}

// A throw that gets past the components' own catches (a subsystem, a scene builder) stops that frame only:
// it is logged with what was running, and the game's recovery runs between frames.
TEST(FrameFault, AThrowPastTheCallbacksIsLoggedWithWhatRanAndTheGameRecovers) {
    struct Case {
        const char* armed;
        const char* logged;
    };
    for (const Case& c : {Case{"frame start", "stopped in frame start of (anonymous namespace)::Fragile: no device"},
                          Case{"physics step", "stopped in physics step of (anonymous namespace)::Fragile: no device"},
                          Case{"", "stopped in scene load (building scene \"Broken\"): no planks"}}) {
        SCOPED_TRACE(c.logged);
        FaultWorld f;
        f.w.engine.scenes().loadNow("Lobby");
        f.w.step();
        if (*c.armed) f.fragile.armed = c.armed;
        else f.w.engine.scenes().loadAsync("Broken");
        EXPECT_NO_THROW(f.w.step(2));
        EXPECT_TRUE(f.w.engine.log().contains(c.logged, LogLevel::Error));
        EXPECT_EQ(f.recoveries, 1);
        EXPECT_EQ(f.w.engine.findRoot("half"), nullptr); // the half-built scene went with the recovery
        EXPECT_TRUE(f.w.engine.scenes().building().empty());
        ASSERT_NE(f.lobby(), nullptr);
        const int before = f.lobby()->n;
        f.w.step(3);
        EXPECT_EQ(f.lobby()->n, before + 3);
        EXPECT_FALSE(f.w.engine.quitRequested());
    }
}

// A game that faults again straight after recovering, or whose recovery throws, ends instead of looping.
TEST(FrameFault, AGameThatCannotSettleQuits) {
    FaultWorld f;
    f.w.expectError("straight after recovering: quitting");
    f.fragile.armed = "frame start";
    f.w.step();
    f.w.step(60); // settled: the next fault recovers again
    f.fragile.armed = "frame start";
    f.w.step();
    EXPECT_EQ(f.recoveries, 2);
    EXPECT_FALSE(f.w.engine.quitRequested());
    f.w.step(10);
    f.fragile.armed = "frame start";
    f.w.step();
    EXPECT_EQ(f.recoveries, 2);
    EXPECT_TRUE(f.w.engine.quitRequested());
    EXPECT_TRUE(f.w.logged("the game faults again straight after recovering: quitting"));

    FaultWorld g;
    g.w.expectError("the recovery threw");
    g.w.engine.setRecovery([] { throw std::runtime_error("lobby gone"); });
    g.fragile.armed = "frame start";
    EXPECT_NO_THROW(g.w.step());
    EXPECT_TRUE(g.w.engine.quitRequested());
    EXPECT_TRUE(g.w.logged("the recovery threw: lobby gone: quitting"));
}

TEST(Services, RandomIsSeedableAndClockSettable) {
    // Two worlds with the same seed have to draw the same sequence.
    WorldFixture a(42), b(42);
    std::vector<int> x, y;
    for (int i = 0; i < 20; ++i) x.push_back(a.engine.random().range(0, 100));
    for (int i = 0; i < 20; ++i) y.push_back(b.engine.random().range(0, 100));
    EXPECT_EQ(x, y);
    // An empty range gives its lower bound. Otherwise the upper bound is left out, so range(0, 3)
    // yields 0, 1 or 2.
    EXPECT_EQ(a.engine.random().range(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        int v = a.engine.random().range(0, 3);
        EXPECT_TRUE(v >= 0 && v < 3);
    }
    a.setClock({2026, 12, 31, 23, 59, 0});
    // Stepped time moves the clock: 23:59:00 plus 120 s is 00:01:00 on the first of January 2027.
    a.stepSeconds(120);
    DateTime now = a.engine.clock().now();
    EXPECT_EQ(now.year, 2027);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.minute, 1);
    // Text and parser have to agree to the second, while a month of 13 is refused.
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
