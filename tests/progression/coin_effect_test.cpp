// The coin effect: the coins' flight, the counter changing between their arrival and their vanishing,
// and the countdown image's animation steps.
#include "tests/progression/economy_world.h"

#include "platform/audio/audio.h"
#include "platform/core/tween.h"
#include "progression/cointHightLight.h"
#include "progression/eventHightLightCoint.h"
#include "progression/setNativeImage.h"
#include "race/soundManager.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::Economy;
using pw::test::RacerScene;

namespace {

// Builds on the lobby of `Economy`, adding the silent coin sound, the counter icon the coins fly
// to, the reward spot they start from and the group holding them. `flying` keeps the coins in
// child order, so an index means the same coin in all checks of a test.
struct CoinEffect : Economy {
    Object* group = nullptr;
    Object* counterIcon = nullptr;
    Object* from = nullptr;
    std::vector<Transform*> flying;

    explicit CoinEffect(int coinCount = 3) {
        Object& soundObj = w.create("Sound");
        auto& sm = soundObj.addComponent<soundManager>();
        // 441 samples at 44100 Hz are 10 ms of silence. Only the clip's name matters: `coinSounds`
        // looks for "coin" played on the source object "All".
        sm.audioCoint = AudioClip::fromSamples("coin", std::vector<short>(441, 0), 44100);
        sm.audioSourceAll = Ref<AudioSource>(w.create("All", soundObj).addComponent<AudioSource>());
        counterIcon = &w.create("CoinIcon");
        counterIcon->transform().setPosition(Vec3(900, 1800, 0));
        from = &w.create("RewardSpot");
        from->transform().setPosition(Vec3(300, 600, 0));
        group = &w.create("CoinEffect");
        group->addComponent<eventHightLightCoint>();
        for (int i = 0; i < coinCount; ++i) {
            Object& coin = w.create("Coin" + std::to_string(i), *group);
            // The offsets differ so that each coin has its own place: coin 0 at the group's
            // origin, coin 1 at (20, -10), coin 2 at (40, -20). A coin put back in another's place
            // would then be noticed.
            coin.transform().setLocalPosition(Vec3(20.0f * i, -10.0f * i, 0));
            coin.transform().setLocalScale(Vec3(0));
            // All coins share one target, so on arrival each is expected at the icon's (900, 1800,
            // 0), whatever its offset in the group.
            coin.addComponent<cointHightLight>().posEnd = Ref<Transform>(counterIcon->transform());
            flying.push_back(&coin.transform());
        }
        // `playFrom` is static and is given only the start point, so the group is wired into the
        // level here, before the first frame.
        start->cointHightLight = Ref<Object>(group);
        w.step();
    }
    // Adds both ways of playing a clip, so the tests don't depend on which one the effect uses.
    // The count covers the whole life of the world: a second run raises it to 2.
    [[nodiscard]] int coinSounds() {
        return pw::test::audioCount(w.engine, AudioEvent::Kind::OneShot, "All", "coin") +
               pw::test::audioCount(w.engine, AudioEvent::Kind::Play, "All", "coin");
    }
    // Steps until `seconds` have passed since `t0`.
    void until(double t0, double seconds) {
        while (w.engine.time().time - t0 < seconds - 1e-6) w.step();
    }
};

} // namespace

TEST(CoinEffect, TheCounterChangesAfterTheCoinsArriveAndBeforeTheyVanish) {
    CoinEffect e;
    // The text starts out different from the balance: `coins` sets the stored and the live balance
    // but leaves the text alone, so a change from "10" to "60" can only come from the effect.
    e.coinCounter->text = "10";
    e.coins(60);
    const double t0 = e.w.engine.time().time;
    eventHightLightCoint::playFrom(Ref<Transform>(e.from->transform()));
    EXPECT_EQ(e.group->transform().position(), Vec3(300, 600, 0)) << "the group starts at the reward";
    // Taken after `playFrom`, since that call has just moved the group: coin 1 is now at (320,
    // 590, 0). This is a world position, valid only until the group moves again.
    const Vec3 home1 = e.flying[1]->position();

    // Every `until` in a run counts from the same start time, not from the previous wait, so the
    // marks 0.7, 1.3 and 1.45 do not add up.
    e.until(t0, 0.7);
    EXPECT_NEAR(e.flying[1]->localScale().x, 1, 0.05) << "grown in place";
    EXPECT_NEAR(glm::distance(e.flying[1]->position(), home1), 0, 1e-3);
    e.until(t0, 1.3);
    for (Transform* c : e.flying) EXPECT_NEAR(glm::distance(c->position(), Vec3(900, 1800, 0)), 0, 1e-2) << "arrived";
    // 1.45 s and 1.52 s enclose the update at 1.5 s. The coins have been at the icon since 1.3 s
    // at the latest, so this also shows that arriving alone changes nothing.
    e.until(t0, 1.45);
    EXPECT_EQ(e.coinCounter->text, "10");
    EXPECT_EQ(e.coinSounds(), 0);
    e.until(t0, 1.52);
    EXPECT_EQ(e.coinCounter->text, "60");
    EXPECT_EQ(e.coinSounds(), 1);
    for (Transform* c : e.flying) EXPECT_GT(c->localScale().x, 0.05f) << "still on screen at 1.5 s";

    e.until(t0, 1.8);
    for (Transform* c : e.flying) EXPECT_FLOAT_EQ(c->localScale().x, 0);
    EXPECT_NEAR(glm::distance(e.flying[1]->position(), home1), 0, 1e-3) << "back in its place in the group";

    // Ready for the next run from another spot.
    e.from->transform().setPosition(Vec3(100, 100, 0));
    e.coins(80);
    const double t1 = e.w.engine.time().time;
    eventHightLightCoint::playFrom(Ref<Transform>(e.from->transform()));
    e.until(t1, 1.8);
    EXPECT_EQ(e.coinCounter->text, "80");
    EXPECT_EQ(e.coinSounds(), 2);
    EXPECT_EQ(e.group->transform().position(), Vec3(100, 100, 0));
}

TEST(CoinEffect, AnEmptyGroupPlaysOnlyTheSoundAndTheCounter) {
    CoinEffect e(0);
    e.coins(5);
    const double t0 = e.w.engine.time().time;
    eventHightLightCoint::playFrom(Ref<Transform>(e.from->transform()));
    // The update keeps its time of 1.5 s even with no coin to wait for.
    e.until(t0, 1.52);
    EXPECT_EQ(e.coinCounter->text, "5");
    EXPECT_EQ(e.coinSounds(), 1);
    // Without a start point nothing is played.
    eventHightLightCoint::playFrom(Ref<Transform>());
    // The second call came at about 1.52 s, so 3.2 s is some 1.68 s after it, past the point where
    // a run would have sounded.
    e.until(t0, 3.2);
    EXPECT_EQ(e.coinSounds(), 1);
}

TEST(CountdownImage, TheAnimationStepsSizeTheImageAndStartTheRace) {
    RacerScene s;
    Object& o = s.w.create("CountDownImage");
    // Neither side equals the sprite's 64 x 32, so the later size can only come from `setNative`.
    // The animator is switched off for the same reason, to see `startCountDown` enable it.
    o.addComponent<RectTransform>().sizeDelta = Vec2(10, 10);
    auto& img = o.addComponent<UiImage>();
    auto sprite = std::make_shared<Image>();
    sprite->width = 64;
    sprite->height = 32;
    img.sprite = sprite;
    auto& anim = o.addComponent<Animator>();
    anim.setEnabled(false);
    auto& native = o.addComponent<setNativeImage>();
    EXPECT_EQ(setNativeImage::Instance.get(), &native);

    native.startCountDown();
    EXPECT_TRUE(anim.enabled());
    native.setNative();
    EXPECT_EQ(o.getComponent<RectTransform>()->sizeDelta, Vec2(64, 32));
    // Makes sure the first two steps left the race waiting, so that the start below is the work of
    // `finishAniCount`.
    ASSERT_FALSE(s.level->startGame);
    native.finishAniCount();
    EXPECT_FALSE(anim.enabled());
    EXPECT_TRUE(s.level->startGame);
}

// A second reward while the coins of the first are still flying (a daily claim, then the gift 0.9 s later):
// the new run starts every coin from its place in the group, ends the old run, and after it every coin is
// back in its place, where the next run starts from too.
TEST(CoinEffect, ARunStartedDuringAnotherStartsFromTheCoinsPlacesAndLeavesThemThere) {
    CoinEffect e(4);
    // Kept as local positions, because the group moves from spot to spot and world positions would
    // change with it.
    std::vector<Vec3> homes;
    for (Transform* c : e.flying) homes.push_back(c->localPosition());
    e.coins(50);
    eventHightLightCoint::playFrom(Ref<Transform>(e.from->transform()));
    e.until(e.w.engine.time().time, 0.9); // the coins are on their way to the counter
    // Coin 2 must really be away from its place here, or the checks below would pass without
    // testing an interrupted flight.
    ASSERT_GT(glm::distance(e.flying[2]->localPosition(), homes[2]), 1.0f);
    Object& gift = e.w.create("GiftSpot");
    gift.transform().setPosition(Vec3(700, 300, 0));
    e.coins(170);
    const double t1 = e.w.engine.time().time;
    eventHightLightCoint::playFrom(Ref<Transform>(gift.transform()));
    // No frame has passed since `playFrom`, so the call itself must put the coins back: coin 2
    // goes to (700, 300) + (40, -20) = (740, 280).
    for (std::size_t i = 0; i < homes.size(); ++i)
        EXPECT_NEAR(glm::distance(e.flying[i]->position(), Vec3(700, 300, 0) + homes[i]), 0, 1e-3)
            << "coin " << i << " starts the new run from its place";
    // The first run began 0.9 s before `t1`, so its update would have come at about 0.6 s on this
    // clock. Silence at 1.45 s shows that it was cancelled and not just late.
    e.until(t1, 1.45);
    EXPECT_EQ(e.coinSounds(), 0) << "the first run's counter update went with it";
    e.until(t1, 2.5);
    EXPECT_EQ(e.coinCounter->text, "170");
    EXPECT_EQ(e.coinSounds(), 1);
    for (std::size_t i = 0; i < homes.size(); ++i) {
        EXPECT_NEAR(glm::distance(e.flying[i]->localPosition(), homes[i]), 0, 1e-3) << "coin " << i;
        EXPECT_FLOAT_EQ(e.flying[i]->localScale().x, 0);
    }
    // The run after that starts from the places as well.
    const double t2 = e.w.engine.time().time;
    eventHightLightCoint::playFrom(Ref<Transform>(e.from->transform()));
    e.until(t2, 0.7);
    for (std::size_t i = 0; i < homes.size(); ++i)
        EXPECT_NEAR(glm::distance(e.flying[i]->position(), Vec3(300, 600, 0) + homes[i]), 0, 1e-3) << "coin " << i;
}

// With reduced motion no coin flies: the counter and the sound come with the reward, in the same frame.
TEST(CoinEffect, WithReducedMotionTheRewardArrivesAtOnce) {
    CoinEffect e;
    e.w.engine.tweens().setReducedMotion(true);
    e.coinCounter->text = "10";
    e.coins(60);
    eventHightLightCoint::playFrom(Ref<Transform>(e.from->transform()));
    // Checked without stepping a frame, so the counter must change inside `playFrom`.
    EXPECT_EQ(e.coinCounter->text, "60");
    EXPECT_EQ(e.coinSounds(), 1);
    // Two seconds outlast a normal run, which is over by 1.8 s, so a delayed coin or second sound
    // would have shown up.
    e.w.stepSeconds(2);
    for (Transform* c : e.flying) EXPECT_FLOAT_EQ(c->localScale().x, 0) << "no coin on screen";
    EXPECT_EQ(e.coinSounds(), 1) << "and no second payment sound";
}
