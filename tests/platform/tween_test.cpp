// Tweens: whom they belong to, and what happens when their steps throw.

#include "platform/core/tween.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pw;
using pw::test::WorldFixture;

namespace {

struct Score : Component {
    int points = 0;
};

// Starts a tween on another object from its start step; the completion reaches back to this component.
struct Launcher : Component {
    Ref<Object> target;
    bool completed = false;
    void start() override {
        tween::move(*this, target->transform(), Vec3(0, 0, 5), 0.5f).onComplete([this] { completed = true; });
    }
};

struct Noisy : Component {};

// A panel whose pulse is started by whoever calls it: the app, a test or another component.
struct Panel : Component {
    Ref<Object> text;
    int* pulses = nullptr;
    void pulse() {
        tween::scale(*this, text->transform(), Vec3(2), 0.2f).onComplete([this] { ++*pulses; });
    }
};

// Calls a panel's pulse from its own update, on the panel's behalf.
struct Caller : Component {
    Ref<Panel> panel;
    void update() override {
        if (Panel* p = panel.get()) p->pulse();
        panel.reset();
    }
};

} // namespace

TEST(TweenOwner, ATweenStartedByAComponentDiesWithItWithoutItsCompletion) {
    WorldFixture w;
    Object& plank = w.create("plank");
    Object& racer = w.create("racer");
    auto& launcher = racer.addComponent<Launcher>();
    launcher.target = Ref<Object>(plank);
    w.step(); // start: the tween begins
    bool* completed = &launcher.completed;
    EXPECT_FALSE(*completed);
    racer.destroy();
    w.stepSeconds(1.0f); // the completion would write into the deleted launcher
    EXPECT_EQ(w.engine.tweens().count(), 0u);
    EXPECT_LT(plank.transform().position().z, 5.0f); // stopped where it was
    EXPECT_FALSE(w.loggedError());
}

// A method that starts a tween for its component binds it to that component whoever calls it: from
// outside every callback or from another component's update. The panel going takes the pulse with it.
TEST(TweenOwner, ATweenStartedForAComponentByAnyCallerDiesWithIt) {
    for (bool fromOutside : {true, false}) {
        SCOPED_TRACE(fromOutside ? "called from outside" : "called by another component");
        WorldFixture w;
        Object& text = w.create("text");
        Object& panelObject = w.create("panel");
        auto& panel = panelObject.addComponent<Panel>();
        int pulses = 0;
        panel.text = Ref<Object>(text);
        panel.pulses = &pulses;
        auto& caller = w.create("caller").addComponent<Caller>();
        if (fromOutside) panel.pulse();
        else caller.panel = Ref<Panel>(panel);
        w.step();
        EXPECT_EQ(w.engine.tweens().count(), 1u);
        panelObject.destroy();
        w.stepSeconds(0.5f);
        EXPECT_EQ(pulses, 0);
        EXPECT_EQ(w.engine.tweens().count(), 0u);
        EXPECT_LT(text.transform().localScale().x, 2.0f);
    }
}

// From outside every callback a tween for a component already destroyed is refused: whoever holds that
// component holds one that is gone.
TEST(TweenOwner, ATweenForAnOwnerAlreadyDestroyedIsRefusedFromOutside) {
    WorldFixture w;
    w.expectError("check failed: engine.runningComponent() || !owner.object().isDestroyed()");
    Object& text = w.create("text");
    auto& score = w.create("panel").addComponent<Score>();
    score.object().destroy();
    bool ran = false;
    Tween t = tween::scale(score, text.transform(), Vec3(2), 0.0f).onComplete([&] { ran = true; });
    EXPECT_FALSE(t.active());
    EXPECT_EQ(w.engine.tweens().count(), 0u);
    w.step();
    EXPECT_FALSE(ran);
    EXPECT_EQ(text.transform().localScale().x, 1.0f);
}

// The owner as an argument wins over whoever is running: a component's step that starts a tween for
// another component (a finish line moving the racer) gives it the racer's life, not its own.
TEST(TweenOwner, TheOwnerArgumentBindsTheTweenWhoeverStartsIt) {
    struct Starter : Component {
        Ref<Score> servedBy;
        Ref<Object> target;
        void start() override { tween::move(*servedBy.get(), target->transform(), Vec3(0, 0, 5), 0.5f); }
    };
    WorldFixture w;
    Object& plank = w.create("plank");
    Object& racer = w.create("racer");
    auto& score = racer.addComponent<Score>();
    Object& line = w.create("finish line");
    auto& starter = line.addComponent<Starter>();
    starter.servedBy = Ref<Score>(score);
    starter.target = Ref<Object>(plank);
    w.step();
    line.destroy(); // the starter going does not stop the racer's tween
    w.stepSeconds(0.2f);
    EXPECT_EQ(w.engine.tweens().count(), 1u);
    racer.destroy(); // the owner going does
    w.stepSeconds(0.1f);
    EXPECT_EQ(w.engine.tweens().count(), 0u);
    EXPECT_GT(plank.transform().position().z, 0.0f);
    EXPECT_LT(plank.transform().position().z, 5.0f);
}

// An owner destroyed earlier in the frame its tween ends is not deleted until the frame's end: the
// completion must not run on it all the same, whether an update or an earlier completion destroyed it.
TEST(TweenOwner, AnOwnerDestroyedInTheFrameItsTweenEndsGetsNoCompletion) {
    struct Closer : Component {
        Ref<Object> victim;
        void update() override {
            if (Object* v = victim.get()) v->destroy();
        }
    };
    for (bool byCompletion : {false, true}) {
        SCOPED_TRACE(byCompletion ? "by an earlier completion" : "by an update");
        WorldFixture w;
        Object& text = w.create("text");
        Object& panel = w.create("panel");
        auto& score = panel.addComponent<Score>();
        auto& closer = w.create("closer").addComponent<Closer>();
        w.step();
        if (byCompletion) tween::scale(closer, text.transform(), Vec3(3), 0.0f).onComplete([&] { panel.destroy(); });
        else closer.victim = Ref<Object>(panel);
        int completions = 0;
        tween::scale(score, text.transform(), Vec3(2), 0.0f).onComplete([&] { ++completions; });
        const std::size_t objects = w.engine.liveObjectCount();
        w.step();
        EXPECT_EQ(w.engine.liveObjectCount(), objects - 1); // the panel went at the frame's end
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(w.engine.tweens().count(), 0u);
    }
}

TEST(TweenFaults, ThrowingSettersAndCompletionsAreLoggedWithComponentAndObject) {
    struct Odd {}; // not a std::exception
    WorldFixture w;
    w.expectError("threw in tween: bad value");
    w.expectError("threw in tween completion: unknown exception");
    w.expectError("threw in tween completion: late");
    Object& bar = w.create("coinBar");
    auto& owner = bar.addComponent<Noisy>();
    int after = 0;
    tween::value(owner, 0, 1, 0.1f, [](float) { throw std::runtime_error("bad value"); });
    tween::delayedCall(owner, 0.05f, [] { throw Odd{}; });
    tween::delayedCall(owner, 0.05f, [] { throw std::runtime_error("late"); });
    tween::delayedCall(owner, 0.1f, [&] { ++after; });
    EXPECT_NO_THROW(w.stepSeconds(0.3f));
    EXPECT_TRUE(w.logged("Noisy on 'coinBar' threw in tween: bad value"));
    EXPECT_TRUE(w.logged("Noisy on 'coinBar' threw in tween completion: unknown exception"));
    EXPECT_TRUE(w.logged("Noisy on 'coinBar' threw in tween completion: late"));
    EXPECT_EQ(after, 1); // the rest of the frame and the later tweens go on
    EXPECT_EQ(w.engine.tweens().count(), 0u);
}

TEST(Tweens, LaterTweenWinsYoyoKillAndRewind) {
    WorldFixture w;
    auto& owner = w.create("owner").addComponent<Noisy>();
    auto& o = w.create("o");
    tween::move(owner, o.transform(), {10, 0, 0}, 1.0f).ease(Ease::Linear);
    tween::move(owner, o.transform(), {-10, 0, 0}, 1.0f).ease(Ease::Linear);
    w.stepSeconds(1.0f);
    EXPECT_NEAR(o.transform().position().x, -10.0f, 1e-3);

    auto& y = w.create("y");
    bool completed = false;
    tween::scale(owner, y.transform(), Vec3(2), 0.5f).ease(Ease::Linear).loopsYoyo().onComplete([&] {
        completed = true;
    });
    w.stepSeconds(0.5f);
    EXPECT_NEAR(y.transform().localScale().x, 2.0f, 0.05f);
    w.stepSeconds(0.5f);
    EXPECT_NEAR(y.transform().localScale().x, 1.0f, 0.05f);
    w.stepSeconds(0.25f);
    EXPECT_NEAR(y.transform().localScale().x, 1.5f, 0.05f);
    EXPECT_EQ(tween::kill(y.transform()), 1);
    float frozen = y.transform().localScale().x;
    w.stepSeconds(0.5f);
    EXPECT_EQ(y.transform().localScale().x, frozen);
    EXPECT_FALSE(completed);

    auto& r = w.create("r");
    r.transform().setPosition({1, 1, 1});
    bool rewoundCompleted = false;
    tween::move(owner, r.transform(), {5, 5, 5}, 1.0f).onComplete([&] { rewoundCompleted = true; });
    w.stepSeconds(0.5f);
    EXPECT_EQ(tween::rewind(r.transform()), 1);
    EXPECT_NEAR(glm::distance(r.transform().position(), Vec3(1)), 0, 1e-4);
    w.stepSeconds(1.0f);
    EXPECT_FALSE(rewoundCompleted);
}

TEST(Tweens, ChainedFromCompletionStartFromCurrentValueAndDieWithTarget) {
    WorldFixture w;
    auto& owner = w.create("owner").addComponent<Noisy>();
    auto& o = w.create("o");
    bool second = false;
    tween::scale(owner, o.transform(), Vec3(1.3f), 0.5f).onComplete([&] {
        tween::scale(owner, o.transform(), Vec3(0.8f), 0.5f).onComplete([&] { second = true; });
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
    tween::move(owner, gone.transform(), {3, 0, 0}, 0.2f).onComplete([&] { ran = true; });
    gone.destroy();
    w.stepSeconds(0.5f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(w.engine.tweens().count(), 0u);
}

// Reduced motion: a scale tween jumps to its end and completes on time; an endless pulse does not play; a
// move is still a move.
TEST(TweenReducedMotion, ScalesJumpAndCompleteOnTimePulsesStayAndMovesMove) {
    WorldFixture w;
    w.engine.tweens().setReducedMotion(true);
    auto& owner = w.create("owner").addComponent<Score>();
    Object& grow = w.create("grow");
    Object& pulse = w.create("pulse");
    Object& moved = w.create("moved");
    bool done = false;
    tween::scale(owner, grow.transform(), Vec3(2), 0.5f).ease(Ease::OutBack).onComplete([&] { done = true; });
    tween::scale(owner, pulse.transform(), Vec3(1.1f), 1.0f).loopsYoyo();
    tween::move(owner, moved.transform(), Vec3(0, 0, 10), 1.0f).ease(Ease::Linear);
    w.step();
    EXPECT_EQ(grow.transform().localScale(), Vec3(2)) << "at its end at once";
    EXPECT_FALSE(done) << "but not complete before its time";
    w.stepSeconds(0.3f);
    EXPECT_EQ(pulse.transform().localScale(), Vec3(1)) << "the pulse never started";
    EXPECT_GT(moved.transform().position().z, 1);
    EXPECT_LT(moved.transform().position().z, 9);
    w.stepSeconds(0.3f);
    EXPECT_TRUE(done);
}
