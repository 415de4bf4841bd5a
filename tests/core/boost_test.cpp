// The player's racer and the pickups: the speed boost and its end on ground or on a bridge, a second
// pickup restarting the boost, the glove's bar, taking pickups by running through them, the pause, and an
// armed racer knocking opponents out.
#include "tests/support/racer_scene.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/ui/widgets.h"
#include "race/countDownTimeItem.h"
#include "race/eventItemBoxing.h"
#include "race/eventItemSpeed.h"
#include "values/tags.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::audioCount;
using pw::test::RacerScene;

namespace {

// Borrowed pointers to components that live in the scene, so a Bars must not be used after its
// RacerScene is gone.
struct Bars {
    countDownTimeItem* timers = nullptr;
    UiImage* speed = nullptr;
    UiImage* boxing = nullptr;
};

// The item timers with their two bars; the next frame starts them.
Bars addBars(RacerScene& s, float timeSpeed, float timeBoxing) {
    Object& o = s.w.create("ItemTimers");
    Bars b;
    b.timers = &o.addComponent<countDownTimeItem>();
    b.timers->timeSpeedNormal = timeSpeed;
    b.timers->timeItemBoxing = timeBoxing;
    b.speed = &s.w.create("BarSpeed", o).addComponent<UiImage>();
    b.boxing = &s.w.create("BarBoxing", o).addComponent<UiImage>();
    b.speed->fillAmount = b.boxing->fillAmount = 0;
    b.timers->imgItemSpeed = Ref<UiImage>(b.speed);
    b.timers->imgItemBoxing = Ref<UiImage>(b.boxing);
    // Ten milliseconds of silence: 441 samples at 44100 Hz. The clip's name is what audioCount
    // looks for when a test checks that the pickup sounded.
    s.sound->audioSpeed = AudioClip::fromSamples("speed", std::vector<short>(441, 0), 44100);
    s.w.step();
    return b;
}

// The reaction is a template parameter so one helper can place either kind of pickup. The box is a
// trigger, so the racer runs through it instead of bumping into it.
template <class Reaction> Object& pickupAt(RacerScene& s, Vec3 at, const char* tag) {
    Object& o = s.w.create(tag);
    o.setTag(tag);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>(Vec3(1.0f, 1.4f, 1.0f)).setTrigger(true);
    o.addComponent<Reaction>();
    return o;
}

// Races the first frame on a long ground island: the racer runs at its normal speed.
void raceOnGround(RacerScene& s) {
    // The island is centred on z 40 and 90 long, so it reaches from z -5 to z 85 and the racer
    // does not run off it during a test.
    s.island(Vec3(0, 0, 40), Vec2(8, 90));
    s.go();
    s.w.step();
    // A fatal assertion leaves this helper but not the test that called it, which carries on after
    // the failure is recorded.
    ASSERT_EQ(s.racer->speed, 6);
}

} // namespace

TEST(SpeedBoost, FromGroundFastAtOnceAndNormalAfterTheBoostsLength) {
    RacerScene s;
    Bars bars = addBars(s, 2, 3);
    raceOnGround(s);
    s.racer->eventItem(0);
    EXPECT_EQ(s.racer->speed, 9);
    EXPECT_TRUE(s.racer->isItemSpeed);
    // The ground's own speed step, half a second after the start, does not end the boost.
    s.w.stepSeconds(1.9f);
    EXPECT_EQ(s.racer->speed, 9);
    EXPECT_TRUE(s.racer->isItemBoxing) << "running fast arms the racer";
    // After 1.9 of 2 seconds, 0.1 is left, and 0.1 / 2 gives a fill of 0.05.
    EXPECT_NEAR(bars.speed->fillAmount, 0.05f, 0.02f);
    s.w.stepSeconds(0.2f);
    EXPECT_FALSE(s.racer->isItemSpeed);
    EXPECT_EQ(s.racer->speed, 6);
    // The armed flag is given one more frame to clear after the speed has dropped.
    s.w.step();
    EXPECT_FALSE(s.racer->isItemBoxing);
    EXPECT_EQ(bars.speed->fillAmount, 0);
}

TEST(SpeedBoost, EndingOnABridgeKeepsTheFastSpeedUntilHalfASecondAfterGround) {
    RacerScene s;
    // The boost lasts 1 second here so that it runs out before the racer reaches the ground at z
    // 14; the assertion on onGround checks that it did.
    addBars(s, 1, 3);
    s.island(Vec3(0, 0, 6), Vec2(6, 16), "bridge"); // bridge from z -2 to z 14
    s.island(Vec3(0, 0, 44), Vec2(6, 60));          // ground from z 14
    s.go();
    s.w.step();
    s.racer->eventItem(0);
    // A value of -1 means not seen yet. The loop stores the time of the first frame in which each
    // event shows and stops at normal speed, or after 240 frames if that does not come.
    double boostOver = -1, onGround = -1, normal = -1;
    for (int i = 0; i < 240 && normal < 0; ++i) {
        s.w.step();
        const double t = s.w.engine.time().time;
        if (boostOver < 0 && !s.racer->isItemSpeed) boostOver = t;
        if (onGround < 0 && s.racer->inGround) onGround = t;
        if (normal < 0 && s.racer->speed == 6) normal = t;
        // Checked on the frames after the boost has ended too, which is where a drop to normal
        // speed on the bridge would show up.
        if (normal < 0) {
            EXPECT_EQ(s.racer->speed, 9) << "at " << t;
        }
    }
    ASSERT_GE(boostOver, 0);
    ASSERT_GT(onGround, boostOver) << "the boost must end while the racer is still on the bridge";
    ASSERT_GE(normal, 0);
    // The times are read once per frame, so the measured gap may be off by a frame; the extra 1e-4
    // covers rounding.
    EXPECT_NEAR(normal - onGround, 0.5, s.w.frameTime + 1e-4);
}

TEST(SpeedBoost, ASecondPickupRestartsTheFullLengthAndRefillsTheBar) {
    RacerScene s;
    Bars bars = addBars(s, 5, 3);
    raceOnGround(s);
    s.racer->eventItem(0);
    s.w.stepSeconds(3);
    // 3 of 5 seconds are used, so 2 / 5 = 0.4 of the bar remains.
    EXPECT_NEAR(bars.speed->fillAmount, 0.4f, 0.02f);
    s.racer->eventItem(0);
    // No frame runs between the pickup and this check, so eventItem itself has to refill the bar.
    EXPECT_EQ(bars.speed->fillAmount, 1);
    // This is 7.85 seconds after the first pickup, well past its own 5, yet 4.85 after the second.
    // Still being fast shows that the length restarted; the next 0.3 seconds bring it to 5.15 and
    // past the end.
    s.w.stepSeconds(4.85f);
    EXPECT_TRUE(s.racer->isItemSpeed);
    EXPECT_EQ(s.racer->speed, 9);
    s.w.stepSeconds(0.3f);
    EXPECT_FALSE(s.racer->isItemSpeed);
    EXPECT_EQ(s.racer->speed, 6);
    EXPECT_EQ(s.racer->pickupsTaken, 2);
}

// A retry right after a pickup: the next race starts with both bars empty and still.
TEST(SpeedBoost, ALevelResetEmptiesBothBars) {
    RacerScene s;
    Bars bars = addBars(s, 2, 1);
    raceOnGround(s);
    s.racer->eventItem(0);
    s.racer->eventItem(1);
    s.w.stepSeconds(0.2f);
    // Makes sure the bar is really running, at about 0.9 after 0.2 of 2 seconds; otherwise finding
    // it empty after the reset would prove nothing.
    ASSERT_GT(bars.speed->fillAmount, 0.5f);
    // The checks follow without a frame in between, so the reset must clear the bars and flags
    // itself rather than leave it to the timers' next update.
    s.racer->resetPlayer();
    EXPECT_EQ(bars.speed->fillAmount, 0);
    EXPECT_EQ(bars.boxing->fillAmount, 0);
    EXPECT_FALSE(bars.timers->isCoundownSpeed);
    EXPECT_FALSE(bars.timers->isCoundownBoxing);
    EXPECT_FALSE(s.racer->isItemSpeed);
}

TEST(SpeedBoost, TheGloveFillsItsBarButLeavesTheRacerUnarmed) {
    RacerScene s;
    Bars bars = addBars(s, 2, 1);
    raceOnGround(s);
    // Stands for time left over from an earlier glove; the pickup must set it back to 0 or the new
    // countdown would not start from its full length.
    s.racer->countDowntTimeBoxing = 7;
    s.racer->eventItem(1);
    EXPECT_EQ(s.racer->countDowntTimeBoxing, 0);
    EXPECT_EQ(bars.boxing->fillAmount, 1);
    EXPECT_EQ(bars.speed->fillAmount, 0);
    s.w.stepSeconds(0.5f);
    EXPECT_EQ(s.racer->speed, 6);
    EXPECT_FALSE(s.racer->isItemSpeed);
    EXPECT_FALSE(s.racer->isItemBoxing);
    EXPECT_NEAR(bars.boxing->fillAmount, 0.5f, 0.03f);
    // Brings the total to 1.1 seconds, just past the glove's length of 1.
    s.w.stepSeconds(0.6f);
    EXPECT_EQ(bars.boxing->fillAmount, 0);
    EXPECT_FALSE(bars.timers->isCoundownBoxing);
    // Ids other than the two pickups do nothing.
    s.racer->eventItem(2);
    s.racer->eventItem(-1);
    EXPECT_EQ(bars.boxing->fillAmount, 0);
    EXPECT_EQ(s.racer->speed, 6);
    // Still 1 from the glove: the unknown ids are not counted as pickups either.
    EXPECT_EQ(s.racer->pickupsTaken, 1);
}

TEST(SpeedBoost, ThePauseFreezesTheBoostAndTheBars) {
    RacerScene s;
    Bars bars = addBars(s, 2, 4);
    raceOnGround(s);
    s.racer->eventItem(0);
    s.racer->eventItem(1);
    s.w.stepSeconds(1);
    const float elapsed = s.racer->countDowntTimeSpeed;
    const float speedFill = bars.speed->fillAmount, boxingFill = bars.boxing->fillAmount;
    Time::setTimeScale(0);
    // Five seconds of frames outlast both timers, 2 and 4 seconds, so a countdown that ignored the
    // time scale would have run out. The checks during the pause are non-fatal, so a failure still
    // reaches the line that restores the scale.
    s.w.stepSeconds(5);
    EXPECT_EQ(s.racer->countDowntTimeSpeed, elapsed);
    EXPECT_EQ(bars.speed->fillAmount, speedFill);
    EXPECT_EQ(bars.boxing->fillAmount, boxingFill);
    EXPECT_TRUE(s.racer->isItemSpeed);
    EXPECT_EQ(s.racer->speed, 9);
    Time::setTimeScale(1);
    // With the second before the pause this makes 2.1 seconds of running time, just over the
    // boost's 2.
    s.w.stepSeconds(1.1f);
    EXPECT_FALSE(s.racer->isItemSpeed);
    EXPECT_EQ(s.racer->speed, 6);
}

// --- Running through pickups --------------------------------------------------------------------------

TEST(Pickups, ARacerTakesWhatItRunsThroughAndEachIsBackTwoSecondsLater) {
    RacerScene s;
    Bars bars = addBars(s, 3, 3);
    Object& speed = pickupAt<eventItemSpeed>(s, Vec3(0, 0, 2), "itemSpeed");
    Object& glove = pickupAt<eventItemBoxing>(s, Vec3(0, 0, 5), "itemBoxing");
    raceOnGround(s);
    // Stops on the frame the second pickup is taken, so the fills below are read while nearly
    // full; 120 frames is the limit if one is missed.
    for (int i = 0; i < 120 && s.racer->pickupsTaken < 2; ++i) s.w.step();
    ASSERT_EQ(s.racer->pickupsTaken, 2);
    EXPECT_FALSE(speed.activeSelf());
    EXPECT_FALSE(glove.activeSelf());
    EXPECT_GT(bars.speed->fillAmount, 0.8f); // taken a third of a second before the glove
    EXPECT_GT(bars.boxing->fillAmount, 0.9f);
    EXPECT_EQ(s.racer->speed, 9);
    // The speed pickup's sound, and none for the glove.
    EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "speed"), 1);
    // Counts plays of whatever clip; together with the single "speed" play above, it shows that
    // the glove made no sound.
    EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All"), 1);
    s.w.stepSeconds(2.1f);
    EXPECT_TRUE(speed.activeSelf());
    EXPECT_TRUE(glove.activeSelf());
    EXPECT_TRUE(s.w.logged("SHOWLAI"));
}

TEST(Pickups, AHiddenPickupIsNotTaken) {
    RacerScene s;
    Bars bars = addBars(s, 3, 3);
    Object& speed = pickupAt<eventItemSpeed>(s, Vec3(0, 0, 3), "itemSpeed");
    // An opponent touched it a moment ago: it is out of play for 2 seconds.
    Object& rival = s.w.create("Rival");
    rival.setTag(tag::ai);
    auto& rivalBox = rival.addComponent<BoxCollider>(Vec3(0.5f));
    // The trigger is called directly, so hiding the pickup does not depend on a physics contact
    // with the rival.
    speed.getComponent<eventItemSpeed>()->onTriggerEnter(rivalBox);
    ASSERT_FALSE(speed.activeSelf());
    raceOnGround(s);
    // Shorter than the 2 seconds the pickup stays hidden, so the racer passes its place before it
    // can return.
    s.w.stepSeconds(1);
    EXPECT_GT(s.racer->transform().position().z, 4.0f) << "the racer has run past the pickup's place";
    EXPECT_EQ(s.racer->pickupsTaken, 0);
    EXPECT_EQ(bars.speed->fillAmount, 0);
    EXPECT_EQ(s.racer->speed, 6);
}

// --- Knocking opponents out ---------------------------------------------------------------------------

namespace {

// An opponent standing at `at` with both kinds on its root, the chosen one enabled, and its "ai" trigger on
// a child, as the roster builds them.
struct Rival {
    aiScript* pathFinding = nullptr;
    aiScript2* spline = nullptr;
    // The accessors take the enabled component as the one in play, so exactly one of the two must
    // be enabled.
    [[nodiscard]] bool isDie() const { return pathFinding->enabled() ? pathFinding->isDie : spline->isDie; }
    [[nodiscard]] const Transform* knockedBy() const {
        return pathFinding->enabled() ? pathFinding->knockedBy.get() : spline->knockedBy.get();
    }
    // The conditional yields the chosen component's own flag, not a copy, so the assignment writes
    // to it.
    void setFinish(bool f) { (pathFinding->enabled() ? pathFinding->isFinish : spline->isFinish) = f; }
};

Rival opponentAt(RacerScene& s, Vec3 at, bool splineKind) {
    Object& root = s.w.create("Rival");
    root.transform().setPosition(at);
    auto& body = root.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
    Object& hit = s.w.create("Collider", root);
    hit.setTag(tag::ai);
    auto& sphere = hit.addComponent<SphereCollider>(0.4f);
    sphere.setCenter(Vec3(0, 0.5f, 0));
    sphere.setTrigger(true);
    Rival r;
    // Both kinds share the same body and trigger. The one not under test is disabled before
    // returning, which is what Rival's accessors go by.
    r.pathFinding = &root.addComponent<aiScript>();
    r.pathFinding->rb = Ref<Rigidbody>(&body);
    r.pathFinding->coliderAi = Ref<SphereCollider>(&sphere);
    r.spline = &root.addComponent<aiScript2>();
    r.spline->rb = Ref<Rigidbody>(&body);
    r.spline->coliderAi = Ref<SphereCollider>(&sphere);
    (splineKind ? static_cast<Component*>(r.pathFinding) : r.spline)->setEnabled(false);
    return r;
}

} // namespace

// Runs three cases for both kinds of opponent, six races in all, with a fresh scene for each so
// that no knock-out or sound count carries over. The bridge is what arms the racer: running fast
// arms it, and on plain ground it stays unarmed.
TEST(KnockOut, OnlyAnArmedRacerKnocksOutAndNeverAnOpponentThatHasFinished) {
    struct Case {
        const char* what;
        bool onBridge, finished, knocked;
    };
    for (bool splineKind : {false, true})
        for (Case c : {Case{"armed", true, false, true}, Case{"armed, the opponent has finished", true, true, false},
                       Case{"unarmed", false, false, false}}) {
            SCOPED_TRACE(std::string(c.what) + (splineKind ? ", spline kind" : ", path-finding kind"));
            RacerScene s;
            s.sound->audioCollisionEnemy = AudioClip::fromSamples("hit", std::vector<short>(441, 0), 44100);
            s.island(Vec3(0, 0, 20), Vec2(8, 50), c.onBridge ? "bridge" : "Ground");
            Rival rival = opponentAt(s, Vec3(0, 0, 6), splineKind);
            s.w.step();
            // Set after the opponent's first frame, so that its components' start-up comes before
            // the flag and not after it.
            rival.setFinish(c.finished);
            s.go();
            s.w.stepSeconds(1.5f);
            // Guards the cases that expect no knock-out: they mean something only if the racer has
            // passed the opponent at z 6.
            EXPECT_GT(s.racer->transform().position().z, 7.0f) << "the racer has run through the opponent";
            EXPECT_EQ(s.racer->isItemBoxing, c.onBridge);
            EXPECT_EQ(rival.isDie(), c.knocked);
            // An exact count, so one pass through the opponent may not score or sound twice.
            EXPECT_EQ(s.racer->knockedOut, c.knocked ? 1 : 0);
            EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "hit"), c.knocked ? 1 : 0);
            EXPECT_EQ(rival.knockedBy(), c.knocked ? &s.racer->transform() : nullptr);
        }
}
