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
        tween::move(target->transform(), Vec3(0, 0, 5), 0.5f).onComplete([this] { completed = true; });
    }
};

struct Noisy : Component {};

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

TEST(TweenOwner, OwnerNamedOutsideACallbackBindsTheTweenToo) {
    WorldFixture w;
    Object& text = w.create("text");
    Object& panel = w.create("panel");
    auto& score = panel.addComponent<Score>();
    int ran = 0;
    // From outside any component (as a test or the app does) only the target binds it, unless told.
    tween::scale(text.transform(), Vec3(2), 0.2f).onComplete([&] { ++ran; });
    tween::scale(text.transform(), Vec3(2), 0.2f).owner(score).onComplete([&] { ++ran; ++score.points; });
    tween::delayedCall(text, 0.2f, [&] { ++ran; }).owner(panel);
    panel.destroy();
    w.stepSeconds(0.5f);
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(text.transform().localScale().x, 2.0f, 1e-4f);
}

TEST(TweenOwner, TweenStartedFromACompletionBelongsToTheSameOwner) {
    WorldFixture w;
    Object& text = w.create("text");
    Object& panel = w.create("panel");
    auto& score = panel.addComponent<Score>();
    tween::scale(text.transform(), Vec3(2), 0.1f).owner(score).onComplete([&] {
        tween::scale(text.transform(), Vec3(1), 0.5f).onComplete([&] { ++score.points; });
    });
    w.stepSeconds(0.2f);
    panel.destroy();
    w.stepSeconds(1.0f);
    EXPECT_EQ(w.engine.tweens().count(), 0u);
}

TEST(TweenFaults, ThrowingSettersAndCompletionsAreLoggedWithComponentAndObject) {
    struct Odd {}; // not a std::exception
    WorldFixture w;
    Object& bar = w.create("coinBar");
    auto& owner = bar.addComponent<Noisy>();
    int after = 0;
    tween::value(bar, 0, 1, 0.1f, [](float) { throw std::runtime_error("bad value"); }).owner(owner);
    tween::delayedCall(bar, 0.05f, [] { throw Odd{}; }).owner(owner);
    tween::delayedCall(bar, 0.05f, [] { throw std::runtime_error("late"); });
    tween::delayedCall(bar, 0.1f, [&] { ++after; });
    EXPECT_NO_THROW(w.stepSeconds(0.3f));
    EXPECT_TRUE(w.logged("Noisy on 'coinBar' threw in tween: bad value"));
    EXPECT_TRUE(w.logged("Noisy on 'coinBar' threw in tween completion: unknown exception"));
    EXPECT_TRUE(w.logged("Tween on 'coinBar' threw in tween completion: late"));
    EXPECT_EQ(after, 1); // the rest of the frame and the later tweens go on
    EXPECT_EQ(w.engine.tweens().count(), 0u);
}
