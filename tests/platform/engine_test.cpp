/*
 * Steps the engine's core frame by frame and checks the state that components, routines, tweens,
 * scenes and services are in after each step. Most tests build a WorldFixture, add small
 * components declared on the spot, advance by frames or seconds, and then read counters or
 * references. Callback order is observed through Recorder, which writes to whichever list the
 * current EventsScope has installed. Time comes from the steps and not from the wall clock, so
 * limits are set a little before and after a deadline. The last test needs no world and works on
 * folders in the temporary directory.
 */
#include "platform/core/animator.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "platform/core/tween.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {

// The list recorders write to, or null when nobody listens. It is global so that recorders created
// deep inside a template or scene need not be handed a list.
std::vector<std::string>* g_events = nullptr;

// Records every callback it receives, tagged with its own label.
struct Recorder : Component {
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    // Drops the note when no list is installed. Tests declare the world before the scope, so the
    // list is gone first and callbacks made while the world is torn down must not touch it.
    void note(const std::string& what) {
        if (g_events) g_events->push_back(label + "." + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void fixedUpdate() override { note("fixed"); }
    void onDestroy() override { note("destroy"); }
};

// Installs its own list for its lifetime. The destructor sets null rather than the previous list,
// so two scopes must not overlap.
struct EventsScope {
    std::vector<std::string> events;
    EventsScope() { g_events = &events; }
    ~EventsScope() { g_events = nullptr; }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    long index(const std::string& e) const {
        auto it = std::find(events.begin(), events.end(), e);
        return it == events.end() ? -1 : it - events.begin();
    }
};

} // namespace

TEST(Lifecycle, OrderOfCallbacksWithinAndAcrossFrames) {
    WorldFixture w;
    EventsScope ev;
    auto& o = w.create("o");
    o.addComponent<Recorder>("a");
    EXPECT_EQ(ev.events, (std::vector<std::string>{"a.awake", "a.enable"}));
    w.step(); // first frame: 0.0167 s is less than one physics step, so no fixed step yet
    EXPECT_EQ(ev.events, (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update", "a.late"}));
    ev.events.clear();
    // Two frames add up to about 0.033 s, enough for one physics step, so a single fixed update
    // comes first.
    w.step();
    // Frame order: physics steps, then update, then late update.
    EXPECT_EQ(ev.events, (std::vector<std::string>{"a.fixed", "a.update", "a.late"}));
}

TEST(Lifecycle, ObjectUnderHiddenParentWaitsForItsCreationUntilShown) {
    WorldFixture w;
    EventsScope ev;
    auto& parent = w.create("parent");
    parent.setActive(false);
    auto& child = w.create("child", parent);
    // Adding a component under a hidden parent calls nothing, not even awake.
    child.addComponent<Recorder>("c");
    w.step(3);
    EXPECT_TRUE(ev.events.empty());
    parent.setActive(true);
    // Both callbacks run inside setActive itself; only start waits for the next frame.
    EXPECT_EQ(ev.events, (std::vector<std::string>{"c.awake", "c.enable"}));
    w.step();
    EXPECT_TRUE(ev.has("c.start"));
    ev.events.clear();
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"c.disable", "c.enable"})); // no second awake or start
}

TEST(Lifecycle, TemplateBuildAwakesOnlyWhenTheWholeTreeExists) {
    WorldFixture w;
    EventsScope ev;
    struct SeesSibling : Component {
        bool sawChild = false;
        // True only if the child and its Recorder are already there when awake runs. The template
        // adds this component before it creates the child, so an immediate awake would leave it
        // false.
        void awake() override { sawChild = transform().childCount() == 1 && transform().child(0)->object().getComponent<Recorder>(); }
    };
    w.engine.resources().registerTemplate("T/Thing", [](Object& root) {
        root.addComponent<SeesSibling>();
        auto& kid = root.engine().create("kid", &root.transform());
        kid.addComponent<Recorder>("kid");
    });
    Object* t = w.engine.resources().instantiate("T/Thing");
    ASSERT_NE(t, nullptr);
    // The object takes the part of the template's name after the slash.
    EXPECT_EQ(t->name(), "Thing");
    EXPECT_TRUE(t->getComponent<SeesSibling>()->sawChild);
    EXPECT_TRUE(ev.has("kid.awake"));
    EXPECT_EQ(w.engine.resources().instantiate("T/Missing"), nullptr);
    EXPECT_TRUE(w.logged("no template \"T/Missing\""));
}

TEST(Destruction, IsDeferredToTheEndOfTheFrameAndRefsThenReadMissing) {
    WorldFixture w;
    auto& parent = w.create("parent");
    auto& child = w.create("child", parent);
    auto& rec = child.addComponent<Recorder>();
    Ref<Object> objRef(child);
    Ref<Recorder> compRef(rec);
    Ref<Transform> trRef(child.transform());

    // Destroys its victim in the middle of a frame and notes what can still be seen in that same
    // update.
    struct DestroyInUpdate : Component {
        Ref<Object> victim;
        // Starts at -1, a count no parent can have, so an update that never reached the victim
        // shows up.
        int childCountAfter = -1;
        bool victimStillThere = false;
        void update() override {
            if (auto* v = victim.get()) {
                Transform* p = v->transform().parent();
                v->destroy();
                victimStillThere = victim.get() != nullptr;
                childCountAfter = p->childCount();
            }
        }
    };
    auto& killer = w.create("killer").addComponent<DestroyInUpdate>();
    killer.victim = objRef;
    w.step();
    // Within the frame the victim still resolves and its parent still counts it; the Refs to the
    // object, its component and its transform read as missing only after the step.
    EXPECT_TRUE(killer.victimStillThere);
    EXPECT_EQ(killer.childCountAfter, 1);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(trRef);
    EXPECT_EQ(parent.transform().childCount(), 0);
}

TEST(Destruction, DuplicateOfASurvivingObjectDestroysItself) {
    WorldFixture w;
    // Static because a member function of a local class cannot use the test's ordinary local
    // variables; the assignment below resets it in case the test is repeated in one process.
    static int starts;
    starts = 0;
    struct Keeper : Component {
        // When scene A loads again, the second keeper finds the name taken and destroys itself
        // during this call.
        void awake() override { object().dontDestroyOnLoad("keeper"); }
        void start() override { ++starts; }
    };
    w.engine.scenes().registerScene("A", [](Engine& e) { e.create("keeper").addComponent<Keeper>(); e.create("scenery"); });
    w.engine.scenes().loadNow("A");
    Ref<Object> first(w.engine.findRoot("keeper"));
    ASSERT_TRUE(first);
    auto op = w.engine.scenes().loadAsync("A");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    w.step(); // the load completes on a later frame
    EXPECT_FALSE(op->isDone);
    w.step(3);
    EXPECT_TRUE(op->isDone);
    int keepers = 0;
    // Skips objects marked for destruction, since a doomed duplicate may still be among the roots.
    // The count after one more step drops that condition: by then it must be gone.
    for (Object* r : w.engine.roots()) keepers += r->name() == "keeper" && !r->isDestroyed();
    EXPECT_EQ(keepers, 1);
    EXPECT_TRUE(first) << "the first copy survives";
    w.step();
    keepers = 0;
    for (Object* r : w.engine.roots()) keepers += r->name() == "keeper";
    EXPECT_EQ(keepers, 1);
    EXPECT_EQ(starts, 1) << "the copy that destroyed itself in awake never starts";
}

TEST(Transform, ReparentKeepsOrResetsWorldPlacement) {
    WorldFixture w;
    auto& a = w.create("a");
    a.transform().setPosition({10, 0, 0});
    a.transform().setLocalEuler({0, 90, 0});
    auto& b = w.create("b");
    b.transform().setPosition({1, 2, 3});
    // With true the world position stays and the local one is worked out anew.
    b.transform().setParent(&a.transform(), true);
    EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(1, 2, 3)), 0, 1e-4);
    b.transform().setParent(nullptr, true);
    // With false the local values are kept as they are. Detaching left them at (1, 2, 3), which
    // the yaw turns into (3, 2, -1), and the parent's 10 along x makes (13, 2, -1).
    b.transform().setParent(&a.transform(), false);
    EXPECT_NEAR(glm::distance(b.transform().localPosition(), Vec3(1, 2, 3)), 0, 1e-4);
    // Yaw +90 turns local +z into world +x.
    EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(13, 2, -1)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(a.transform().forward(), Vec3(1, 0, 0)), 0, 1e-5);
    auto& c = w.create("c", a);
    // A new child goes to the end, behind b.
    EXPECT_EQ(c.transform().siblingIndex(), 1);
    c.transform().setSiblingIndex(0);
    EXPECT_EQ(a.transform().child(0), &c.transform());
    EXPECT_EQ(a.transform().find("b"), &b.transform());
}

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
        // Never returns; a pass counts only once both the timed wait and a frame have gone by.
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
    // The scale is shared by static calls, so it is set back to 1 below before time is meant to
    // run again.
    Time::setTimeScale(0);
    int passes = c.passes;
    // 120 frames are about 2 s, longer than the tween, the routine's wait and the scheduled call,
    // so anything not frozen would show.
    w.step(120);
    EXPECT_EQ(c.passes, passes);
    EXPECT_FALSE(c.called);
    EXPECT_EQ(o.transform().position(), Vec3(0));
    Time::setTimeScale(1);
    w.stepSeconds(0.5f);
    EXPECT_GT(c.passes, passes);
    EXPECT_TRUE(c.called);
    // Half of a linear 1 s move to 10 is 5. One frame covers about 0.17, which the tolerance of
    // 0.2 allows for.
    EXPECT_NEAR(o.transform().position().x, 5.0f, 0.2f);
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
    // Hiding the object does not pause its routine; the second step is still reached.
    o.setActive(false);
    w.stepSeconds(0.5f);
    // One more frame, as 0.5 s of steps may end just short of the deadline.
    w.step();
    EXPECT_EQ(steps, 2);
    o.destroy();
    // Long enough for the last wait to finish, had the routine outlived its object.
    w.stepSeconds(1.0f);
    EXPECT_EQ(steps, 2);

    auto& p = w.create("p");
    auto& r = p.addComponent<R>();
    w.step();
    r.stopRoutine(r.h);
    w.stepSeconds(1.2f);
    EXPECT_EQ(steps, 3); // 2 + the first pass of the new routine, never resumed after the stop
}

TEST(Tweens, LaterTweenWinsYoyoKillAndRewind) {
    WorldFixture w;
    auto& o = w.create("o");
    tween::move(o.transform(), {10, 0, 0}, 1.0f).ease(Ease::Linear);
    // Both tweens drive the same position at the same time; the one started later decides where it
    // ends.
    tween::move(o.transform(), {-10, 0, 0}, 1.0f).ease(Ease::Linear);
    w.stepSeconds(1.0f);
    EXPECT_NEAR(o.transform().position().x, -10.0f, 1e-3);

    auto& y = w.create("y");
    bool completed = false;
    // Grows from 1 to 2 in 0.5 s, is back at 1 after 1 s and halfway up again, at 1.5, after 1.25
    // s.
    tween::scale(y.transform(), Vec3(2), 0.5f).ease(Ease::Linear).loopsYoyo().onComplete([&] { completed = true; });
    w.stepSeconds(0.5f);
    EXPECT_NEAR(y.transform().localScale().x, 2.0f, 0.05f);
    w.stepSeconds(0.5f);
    EXPECT_NEAR(y.transform().localScale().x, 1.0f, 0.05f);
    w.stepSeconds(0.25f);
    EXPECT_NEAR(y.transform().localScale().x, 1.5f, 0.05f);
    // Returns how many tweens it ended. The scale stays where it was, and the completion callback
    // is not run.
    EXPECT_EQ(tween::kill(y.transform()), 1);
    float frozen = y.transform().localScale().x;
    w.stepSeconds(0.5f);
    EXPECT_EQ(y.transform().localScale().x, frozen);
    EXPECT_FALSE(completed);

    auto& r = w.create("r");
    r.transform().setPosition({1, 1, 1});
    bool rewoundCompleted = false;
    tween::move(r.transform(), {5, 5, 5}, 1.0f).onComplete([&] { rewoundCompleted = true; });
    w.stepSeconds(0.5f);
    // Puts the object back where the tween began and ends the tween: a further second brings
    // neither movement nor completion.
    EXPECT_EQ(tween::rewind(r.transform()), 1);
    EXPECT_NEAR(glm::distance(r.transform().position(), Vec3(1)), 0, 1e-4);
    w.stepSeconds(1.0f);
    EXPECT_FALSE(rewoundCompleted);
}

TEST(Tweens, ChainedFromCompletionStartFromCurrentValueAndDieWithTarget) {
    WorldFixture w;
    auto& o = w.create("o");
    bool second = false;
    tween::scale(o.transform(), Vec3(1.3f), 0.5f).onComplete([&] {
        // Starts a tween from inside another's completion, while the engine is still busy
        // advancing tweens.
        tween::scale(o.transform(), Vec3(0.8f), 0.5f).onComplete([&] { second = true; });
    });
    w.stepSeconds(0.5f);
    w.step();
    // The second tween began where the first ended and has run one frame towards 0.8.
    EXPECT_NEAR(o.transform().localScale().x, 1.3f, 0.05f);
    EXPECT_LT(o.transform().localScale().x, 1.3f);
    w.stepSeconds(0.55f);
    EXPECT_TRUE(second);
    EXPECT_NEAR(o.transform().localScale().x, 0.8f, 1e-4);

    auto& gone = w.create("gone");
    bool ran = false;
    tween::move(gone.transform(), {3, 0, 0}, 0.2f).onComplete([&] { ran = true; });
    // Destroyed before the tween has run a frame; the tween has to leave the list without
    // completing or touching its target.
    gone.destroy();
    w.stepSeconds(0.5f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(w.engine.tweens().count(), 0u);
}

TEST(Robustness, ThrowingCallbackIsLoggedAndTheLoopGoesOn) {
    WorldFixture w;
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
    // One update for each of the three frames, though the other component threw in all of them.
    EXPECT_EQ(ok.n, 3);
    EXPECT_TRUE(w.engine.log().contains("Thrower on 'bad' threw in update: boom", LogLevel::Error));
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

TEST(Services, AnimatorParametersAndTriggers) {
    WorldFixture w;
    auto& anim = w.create("c").addComponent<Animator>();
    anim.setFloat("RunningSpeed", 10);
    anim.setBool("InJump", true);
    anim.setTrigger("Reset");
    EXPECT_EQ(anim.getFloat("RunningSpeed"), 10);
    EXPECT_TRUE(anim.getBool("InJump"));
    // Reading a trigger this way also clears it, so the second call finds nothing.
    EXPECT_TRUE(anim.consumeTrigger("Reset"));
    EXPECT_FALSE(anim.consumeTrigger("Reset"));
    // A parameter that was never set reads as 0.
    EXPECT_EQ(anim.getFloat("missing"), 0);
}

TEST(Input, PressReleaseAndAxisFromScriptedPointer) {
    WorldFixture w;
    // Covers 540 pixels in 4 moves, 135 a frame. Together with the press before and the release
    // after, the gesture takes the six steps made below.
    w.input->drag({100, 500}, {640, 500}, 4);
    w.release();
    w.step();
    EXPECT_TRUE(Input::pointerPressed());
    // The frame of the press reports no movement, even though the pointer has only just appeared
    // at x = 100.
    EXPECT_EQ(Input::axis("Mouse X"), 0);
    w.step();
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_NEAR(Input::axis("Mouse X"), 135 * 0.05f, 1e-4); // 135 reference pixels at 1080 wide
    w.step(3);
    w.step();
    EXPECT_TRUE(Input::pointerReleased());
    EXPECT_FALSE(Input::pointerHeld());
    // A press the UI claimed is invisible to gameplay from press to release.
    w.press();
    w.step();
    // Set by hand here in place of a UI element taking the press.
    w.engine.input().claimedByUi = true;
    EXPECT_FALSE(Input::pointerPressed());
    w.release();
    w.step();
    EXPECT_FALSE(Input::pointerReleased());
    w.step();
    // The claim lasts through the frame of the release and is dropped on the one after, so the
    // next press is free again.
    EXPECT_FALSE(w.engine.input().claimedByUi);
}

TEST(Resources, TheAssetFolderIsTheEnvironmentsThenTheInstalledOneThenTheSourceTrees) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("plankway-assetdir-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "installed/bin");
    fs::create_directories(root / "installed/share/plankway/assets/levels");
    fs::create_directories(root / "bare/bin");
    fs::create_directories(root / "bare/share/plankway/assets"); // no levels: not a data folder
    // The relative path starts from the executable's folder: from installed/bin it leads to
    // installed/share. The source path is never created here, so it is returned as the last resort
    // without having to exist.
    const fs::path rel = "../share/plankway/assets", source = "/src/assets";
    struct Case {
        const char* what;
        std::string env;
        fs::path exe;
        fs::path expected;
    };
    const Case cases[] = {
        {"environment first", "/elsewhere", root / "installed/bin/plankway", "/elsewhere"},
        {"installed beside the executable", "", root / "installed/bin/plankway", root / "installed/share/plankway/assets"},
        {"a folder without levels is passed over", "", root / "bare/bin/plankway", source},
        {"executable unknown", "", "", source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Paths compare by their text, so the result must come back with the ".." already
        // resolved.
        EXPECT_EQ(pw::findAssetDir(c.env, c.exe, rel, source), c.expected);
    }
    fs::remove_all(root);
}
