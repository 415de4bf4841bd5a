// When components wake, and the order their per-frame steps run in.

#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {

// Points at a LogScope's vector and is null outside one. Waker and HidesParent use it without a
// check, so a LogScope must be alive before such a component wakes or updates.
std::vector<std::string>* g_log = nullptr;

struct Waker : Component {
    explicit Waker(std::string l) : label(std::move(l)) {}
    std::string label;
    void awake() override { g_log->push_back(label + ".awake"); }
    void update() override { g_log->push_back(label + ".update"); }
};

// Hides an object above it while it wakes, as a panel that starts closed does.
struct HidesParent : Component {
    // The callback disables its own parent, so setActive(false) is called while the wake pass that
    // reached this component is still under way.
    void awake() override {
        g_log->push_back("hider.awake");
        transform().parent()->object().setActive(false);
    }
};

// Scopes must not nest: the destructor clears the pointer instead of restoring an earlier one.
struct LogScope {
    std::vector<std::string> log;
    LogScope() { g_log = &log; }
    ~LogScope() { g_log = nullptr; }
};

} // namespace

TEST(Wake, ComponentAddedDuringABuildToAnActiveObjectWakesWithTheBuild) {
    WorldFixture w;
    LogScope ls;
    Object& manager = w.create("manager");
    // No build is open and the object is active, so this one wakes inside addComponent.
    manager.addComponent<Waker>("first");
    {
        Engine::BuildScope build(w.engine);
        manager.addComponent<Waker>("added");
        EXPECT_EQ(ls.log, std::vector<std::string>{"first.awake"}); // held back until the build ends
    }
    EXPECT_EQ(ls.log, (std::vector<std::string>{"first.awake", "added.awake"}));
    w.step();
    EXPECT_EQ(ls.log.back(), "added.update");
}

TEST(Wake, AwakeThatHidesItsParentStopsTheLaterSiblings) {
    // The wakes come from setActive itself in one pass and from the closing of a build in the
    // other, and both must stop at the same point.
    for (bool built : {false, true}) {
        WorldFixture w;
        LogScope ls;
        Object& panel = w.create("panel");
        // Hiding the panel first keeps both components from waking as they are added. Creating a
        // before b puts the hider ahead in sibling order.
        panel.setActive(false);
        Object& a = w.create("a", panel);
        a.addComponent<HidesParent>();
        Object& b = w.create("b", panel);
        b.addComponent<Waker>("b");
        if (built) {
            Engine::BuildScope build(w.engine);
            panel.setActive(true);
        } else {
            panel.setActive(true);
        }
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_EQ(ls.log, std::vector<std::string>{"hider.awake"}) << "built: " << built;
        // The hider has already had its awake and gets no second one, which would close the panel
        // again before b's turn.
        panel.setActive(true); // shown for real: now b wakes
        EXPECT_EQ(ls.log.back(), "b.awake") << "built: " << built;
    }
}

TEST(Wake, UpdatesRunInWakeOrderTheSameEveryRun) {
    auto run = [] {
        WorldFixture w;
        LogScope ls;
        Object& hidden = w.create("hidden");
        hidden.setActive(false);
        // Added first but woken last, so creation order and wake order give different results
        // here.
        hidden.addComponent<Waker>("early-but-hidden");
        w.create("b").addComponent<Waker>("b");
        {
            // Neither root nor leaf wakes until this scope closes. They then wake parent first,
            // after b and before the hidden object.
            Engine::BuildScope build(w.engine);
            Object& root = w.create("root");
            root.addComponent<Waker>("root");
            w.create("leaf", root).addComponent<Waker>("leaf");
        }
        hidden.setActive(true);
        // Drops the awake entries so that the returned log holds one frame of updates.
        ls.log.clear();
        w.step();
        return ls.log;
    };
    const auto first = run();
    EXPECT_EQ(first, (std::vector<std::string>{"b.update", "root.update", "leaf.update", "early-but-hidden.update"}));
    // The second run builds a fresh world, so an order that hung on memory addresses could show up
    // as a difference.
    EXPECT_EQ(run(), first);
}

// ---------------------------------------------------------------------------------------------------
// The lifecycle callbacks, deferred destruction, and reparenting
// ---------------------------------------------------------------------------------------------------

namespace {

std::vector<std::string>* g_events = nullptr;

// Records every callback it receives, tagged with its own label.
struct Recorder : Component {
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    void note(const std::string& what) {
        // Tests declare the world before the EventsScope, so the scope is destroyed first. The
        // check drops callbacks that arrive while the world is torn down, when the vector is gone.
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
    // Two frames add up to about 0.033 s, enough for one 0.02 s physics step but not two, hence a
    // single fixed entry. Start does not repeat.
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
    child.addComponent<Recorder>("c");
    w.step(3);
    EXPECT_TRUE(ev.events.empty());
    parent.setActive(true);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"c.awake", "c.enable"}));
    w.step();
    EXPECT_TRUE(ev.has("c.start"));
    ev.events.clear();
    // Both callbacks are expected with no frame stepped in between, so they run inside setActive.
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"c.disable", "c.enable"})); // no second awake or start
}

TEST(Lifecycle, TemplateBuildAwakesOnlyWhenTheWholeTreeExists) {
    WorldFixture w;
    EventsScope ev;
    struct SeesSibling : Component {
        bool sawChild = false;
        void awake() override {
            sawChild = transform().childCount() == 1 && transform().child(0)->object().getComponent<Recorder>();
        }
    };
    w.engine.resources().registerTemplate("T/Thing", [](Object& root) {
        root.addComponent<SeesSibling>();
        auto& kid = root.engine().create("kid", &root.transform());
        kid.addComponent<Recorder>("kid");
    });
    Object* t = w.engine.resources().instantiate("T/Thing");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "Thing");
    EXPECT_TRUE(t->getComponent<SeesSibling>()->sawChild);
    EXPECT_TRUE(ev.has("kid.awake"));
    EXPECT_EQ(w.engine.resources().instantiate("T/Missing"), nullptr);
    EXPECT_TRUE(w.logged("no template \"T/Missing\""));

    // A builder that cannot build refuses its template: no instance, and nothing of it comes alive.
    w.engine.resources().registerTemplate("T/Refused", [](Object& root) {
        root.addComponent<Recorder>("refused");
        root.destroy();
    });
    EXPECT_EQ(w.engine.resources().instantiate("T/Refused"), nullptr);
    w.step();
    EXPECT_FALSE(ev.has("refused.awake"));
    EXPECT_EQ(w.engine.findRoot("Refused"), nullptr);
}

TEST(Destruction, IsDeferredToTheEndOfTheFrameAndRefsThenReadMissing) {
    WorldFixture w;
    auto& parent = w.create("parent");
    auto& child = w.create("child", parent);
    auto& rec = child.addComponent<Recorder>();
    Ref<Object> objRef(child);
    Ref<Recorder> compRef(rec);
    Ref<Transform> trRef(child.transform());

    // Takes its readings inside update, because after the frame the victim is gone. The starting
    // values -1 and false differ from the expected ones, so an update that never ran fails the
    // test.
    struct DestroyInUpdate : Component {
        Ref<Object> victim;
        int childCountAfter = -1;
        bool victimStillThere = false;
        void update() override {
            if (auto* v = victim.get()) {
                // The parent is fetched before destroy() so that the child count can be read
                // without going through the victim again.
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
    EXPECT_TRUE(killer.victimStillThere);
    EXPECT_EQ(killer.childCountAfter, 1);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(trRef);
    EXPECT_EQ(parent.transform().childCount(), 0);
}

TEST(Destruction, DuplicateOfASurvivingObjectDestroysItself) {
    WorldFixture w;
    // Static because a local class cannot use the function's automatic variables. It is reset
    // below so that repeating the test in one process starts from zero.
    static int starts;
    starts = 0;
    struct Keeper : Component {
        void awake() override { object().dontDestroyOnLoad("keeper"); }
        void start() override { ++starts; }
    };
    w.engine.scenes().registerScene("A", [](Engine& e) {
        e.create("keeper").addComponent<Keeper>();
        e.create("scenery");
    });
    w.engine.scenes().loadNow("A");
    // A Ref can be tested after the reload, where a plain pointer to a destroyed object would
    // dangle.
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
    // Copies already marked destroyed are left out here. After one more frame the count below
    // drops that filter, so the duplicate must have left the roots by then.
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
    b.transform().setParent(&a.transform(), true);
    EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(1, 2, 3)), 0, 1e-4);
    // Unparenting with the world placement kept makes b's local position (1, 2, 3) again, the
    // known start for the next call.
    b.transform().setParent(nullptr, true);
    // With false the local numbers stay and the world position changes. Under a's yaw, local z 3
    // becomes world x +3 and local x 1 becomes world z -1, so a at (10, 0, 0) puts b at (13, 2,
    // -1).
    b.transform().setParent(&a.transform(), false);
    EXPECT_NEAR(glm::distance(b.transform().localPosition(), Vec3(1, 2, 3)), 0, 1e-4);
    // Yaw +90 turns local +z into world +x.
    EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(13, 2, -1)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(a.transform().forward(), Vec3(1, 0, 0)), 0, 1e-5);
    auto& c = w.create("c", a);
    EXPECT_EQ(c.transform().siblingIndex(), 1);
    // Moving c to the front pushes b to index 1, and the lookup by name below still finds b there.
    c.transform().setSiblingIndex(0);
    EXPECT_EQ(a.transform().child(0), &c.transform());
    EXPECT_EQ(a.transform().find("b"), &b.transform());
}

namespace {
// A watcher that counts the moves it is told of.
struct MoveCounter : TransformWatcher {
    int moves = 0;
    void transformMoved(Transform&) override { ++moves; }
};
} // namespace

// A mover placed and turned along its way each frame (a spline opponent) moves in one go: the same placement
// as a set position followed by a look-at, on a root and under a turned, scaled parent, with one move told
// to the watcher instead of two (each move walks the mover's whole subtree, carried planks and all).
TEST(Transform, PositionAndLookAtInOneMoveMatchesTheTwoAndIsToldOnce) {
    WorldFixture w;
    auto& parent = w.create("parent");
    parent.transform().setPosition({3, 1, -2});
    parent.transform().setLocalEuler({0, 35, 0});
    parent.transform().setLocalScale({2, 1, 2});
    for (Transform* under : {static_cast<Transform*>(nullptr), &parent.transform()}) {
        auto& twoSteps = w.create("two");
        auto& oneMove = w.create("one");
        twoSteps.transform().setParent(under, false);
        oneMove.transform().setParent(under, false);
        MoveCounter counter;
        oneMove.transform().setWatcher(&counter);
        const Vec3 p(4, 0.5f, 7), target(9, 0.5f, 2);
        twoSteps.transform().setPosition(p);
        twoSteps.transform().lookAt(target);
        oneMove.transform().setPositionAndLookAt(p, target);
        EXPECT_EQ(oneMove.transform().localPosition(), twoSteps.transform().localPosition());
        EXPECT_EQ(oneMove.transform().localRotation(), twoSteps.transform().localRotation());
        EXPECT_EQ(counter.moves, 1);
        oneMove.transform().setPositionAndLookAt(target, target); // no way to face: placed, not turned
        EXPECT_EQ(oneMove.transform().localRotation(), twoSteps.transform().localRotation());
        EXPECT_EQ(counter.moves, 2);
        oneMove.transform().setWatcher(nullptr);
    }
}

// Physics writing a stepped body back: the body's transform lands where a set position (and rotation) would
// put it, on a root and under a turned, scaled parent; its own watcher hears nothing, silent scope or not,
// while what hangs below it hears the move, by flag or by call, even inside a silent scope. A move the
// told watcher makes there stays silent, and its own subtree is still told once.
TEST(Transform, AWriteBackTellsWhatHangsBelowAndNotTheTransformItself) {
    struct Recorder : TransformWatcher {
        std::vector<Transform*> told;
        Transform* moveOnTell = nullptr;
        void transformMoved(Transform& t) override {
            told.push_back(&t);
            if (&t == moveOnTell) t.setLocalPosition(t.localPosition() + Vec3(0, 1, 0));
        }
    };
    WorldFixture w;
    auto& parent = w.create("parent");
    parent.transform().setPosition({3, 1, -2});
    parent.transform().setLocalEuler({0, 35, 0});
    parent.transform().setLocalScale({2, 1, 2});
    const Vec3 p(4, 0.5f, 7);
    const Quat q = glm::normalize(Quat(0.9f, 0.1f, 0.4f, -0.2f));
    for (Transform* under : {static_cast<Transform*>(nullptr), &parent.transform()}) {
        for (bool turn : {false, true}) {
            SCOPED_TRACE(testing::Message() << "under a parent " << (under != nullptr) << " turned " << turn);
            auto& expected = w.create("expected");
            auto& body = w.create("body");
            auto& stack = w.create("stack", body);
            auto& plank = w.create("plank", stack);
            auto& trigger = w.create("trigger", body);
            auto& onTrigger = w.create("onTrigger", trigger);
            expected.transform().setParent(under, false);
            body.transform().setParent(under, false);
            Recorder r;
            bool plankMoved = false;
            for (Object* o : {&body, &stack, &plank, &trigger, &onTrigger}) o->transform().setWatcher(&r);
            plank.transform().setMoveFlag(&plankMoved);
            r.moveOnTell = &trigger.transform();
            const std::uint64_t onTriggerVersion = onTrigger.transform().version();
            expected.transform().setPosition(p);
            if (turn) expected.transform().setRotation(q);
            {
                Transform::Silent silent;
                if (turn) body.transform().writeBack(p, q);
                else body.transform().writeBack(p);
            }
            EXPECT_EQ(body.transform().localPosition(), expected.transform().localPosition());
            EXPECT_EQ(body.transform().localRotation(), expected.transform().localRotation());
            EXPECT_EQ(r.told,
                      (std::vector<Transform*>{&stack.transform(), &trigger.transform(), &onTrigger.transform()}));
            EXPECT_TRUE(plankMoved);
            EXPECT_EQ(trigger.transform().localPosition(), Vec3(0, 1, 0)); // its own move, heard by nobody
            EXPECT_GT(onTrigger.transform().version(), onTriggerVersion);
            EXPECT_LT(glm::length(plank.transform().position() - p), 1e-5f); // no stale world placement below

            r.told.clear();
            r.moveOnTell = nullptr;
            body.transform().writeBack(p + Vec3(1, 0, 0)); // outside a silent scope the transform is still not told
            EXPECT_EQ(r.told,
                      (std::vector<Transform*>{&stack.transform(), &trigger.transform(), &onTrigger.transform()}));
            for (Object* o : {&body, &stack, &plank, &trigger, &onTrigger}) o->transform().setWatcher(nullptr);
        }
    }
}

// A watcher that handed over a move flag hears a move as the flag only, from a move of the transform or
// of an ancestor; taking the watcher off (or another one on) takes the flag away too.
TEST(Transform, AMoveFlagIsSetInPlaceOfACallUntilTheWatcherChanges) {
    WorldFixture w;
    auto& racer = w.create("racer");
    auto& plank = w.create("plank", racer);
    MoveCounter counter;
    bool moved = false;
    plank.transform().setWatcher(&counter);
    plank.transform().setMoveFlag(&moved);
    racer.transform().setPosition({1, 0, 0});
    EXPECT_TRUE(moved);
    EXPECT_EQ(counter.moves, 0);
    plank.transform().setMoveFlag(nullptr);
    racer.transform().setPosition({2, 0, 0});
    EXPECT_EQ(counter.moves, 1);
    plank.transform().setMoveFlag(&moved);
    plank.transform().setWatcher(&counter); // set again: the flag goes with the old setting
    moved = false;
    plank.transform().setLocalPosition({0, 1, 0});
    EXPECT_FALSE(moved);
    EXPECT_EQ(counter.moves, 2);
    plank.transform().setWatcher(nullptr);
}
