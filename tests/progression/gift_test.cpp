// The online gift: its countdown and display, the time kept across a pause or a quit, the ready look and
// the collection that starts the full wait again.
#include "tests/progression/economy_world.h"

#include "platform/core/tween.h"
#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventGifOnline.h"
#include "progression/profile_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pw;
using pw::test::Economy;

namespace {

// Runs the gift's timer and box with plain objects and checks them through the display, the
// balance and the stored profile. The timer counts down in steps of about a second and, when it
// runs out, stores that the gift is ready. The box shows the time, switches to its ready look and,
// on collecting, pays and sets the timer going again. A test that wants a stored state writes it
// after creating the Gift, which resets the profile, and before startTimer(), which reads it.
struct Gift : Economy {
    countDowntTimeGiftOnline* timer = nullptr;
    eventGifOnline* box = nullptr;
    Object* popup = nullptr;

    // The game creates the timer inside a frame, with that frame's time.
    Gift() { w.step(); }

    // The timer is created at once (it starts counting when created); the box only when asked.
    void startTimer(float wait = 300) {
        Object& o = w.create("GiftTimer");
        // Kept inactive while the component is added and its wait is set; otherwise the first step
        // would be taken before countTimeOnline holds the test's value.
        o.setActive(false);
        timer = &o.addComponent<countDowntTimeGiftOnline>();
        timer->countTimeOnline = wait;
        o.setActive(true);
    }
    void addBox(int coins = 120) {
        Object& o = w.create("Gift");
        box = &o.addComponent<eventGifOnline>();
        box->cointGiveGift = coins;
        box->txtTimeOnline = Ref<UiText>(add<UiText>("Time", &o));
        Object& img = w.create("Box", o);
        box->imgBox = Ref<Object>(img);
        Object& light = w.create("Light", o);
        // The light is off and the button below is not interactable from the start, so a ready
        // look can only come from the component.
        light.setActive(false);
        box->light = Ref<Object>(light);
        popup = &w.create("Popup");
        // The card starts at half size, so its growth to 1 on opening and its return to 0.5 on
        // closing can be measured. It is created before the popup's other children because the
        // test reads it as child 0.
        w.create("Card", *popup).transform().setLocalScale(Vec3(0.5f));
        popup->setActive(false);
        box->popupGiftOnline = Ref<Object>(popup);
        box->txtCointGive = Ref<UiText>(add<UiText>("Amount", popup));
        box->txtTimePopup = Ref<UiText>(add<UiText>("TimeLeft", popup));
        box->btnGiveGif = Ref<UiButton>(add<UiButton>("Collect", popup));
        box->btnGiveGif->interactable = false;
        w.step();
    }
    [[nodiscard]] std::string shown() const { return box->txtTimeOnline->text; }
    // True only when all four parts have switched. A false does not say which part is missing, so
    // the collecting test also checks the button and the time text on their own.
    [[nodiscard]] bool readyLook() const {
        return box->light->activeSelf() && !box->txtTimeOnline->object().activeSelf() &&
               !box->txtTimePopup->object().activeSelf() && box->btnGiveGif->interactable;
    }
};

} // namespace

TEST(Gift, TheFirstStepRunsAtOnceAndTheBoxCountsDownOnceASecond) {
    Gift g;
    g.startTimer(300);
    const float dt = g.w.engine.time().deltaTime;
    // The first step is taken inside startTimer(): 300 less one second and one frame time, with no
    // frame stepped in between.
    EXPECT_NEAR(g.timer->timeRemaining, 299 - dt, 1e-4);
    g.addBox();
    EXPECT_EQ(g.shown(), "04:59") << "300 less the frame time, rounded down per field";
    g.w.stepSeconds(10.5f);
    // One step at creation and ten within the 10.5 seconds make eleven. The extra half second
    // keeps the check away from the moment at which a step falls.
    EXPECT_NEAR(g.timer->timeRemaining, 300 - 11 * (1 + dt), 1e-3) << "each step takes one second and a frame";
    EXPECT_EQ(g.shown(), "04:49"); // 288.8 left, shown with the second under way
    // A part of a second is shown as a whole one: 244.2 seconds read as 4 minutes 5, and half a
    // second still reads as 1.
    EXPECT_EQ(countDowntTimeGiftOnline::timeText(4 * 60 + 4.2f), "04:05");
    EXPECT_EQ(countDowntTimeGiftOnline::timeText(0.5f), "00:01");
}

TEST(Gift, PauseAndQuitStoreTheTimeLeftAndTheNextStartResumesFromIt) {
    Gift g;
    // Stored before the timer starts, so it resumes from 90 and not from the full 300. Its first
    // step then leaves 89 less a frame time.
    Preferences::setFloat(key::timeRemaining, 90);
    g.startTimer(300);
    const float left = g.timer->timeRemaining;
    EXPECT_NEAR(left, 89 - g.w.engine.time().deltaTime, 1e-4);
    g.w.engine.applicationPause(true);
    EXPECT_FLOAT_EQ(Preferences::getFloat(key::timeRemaining, 0), left);
    // Frames stepped here still count down, so the timer moves away from the stored value. That
    // makes a store on resuming visible, if there were one.
    g.w.stepSeconds(3.5f);
    g.w.engine.applicationPause(false);
    EXPECT_FLOAT_EQ(Preferences::getFloat(key::timeRemaining, 0), left) << "resuming stores nothing";
    g.w.engine.quit();
    EXPECT_FLOAT_EQ(Preferences::getFloat(key::timeRemaining, 0), g.timer->timeRemaining);
    // 3.5 seconds hold three steps, so a difference of more than two leaves one step to spare.
    EXPECT_LT(g.timer->timeRemaining, left - 2);

    // A stored time that no wait can have left, or no number at all, starts the full wait.
    for (float bad : {1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        // A new Gift clears the profile for each bad value. NaN needs its own case because each
        // ordered comparison with it is false, so a check for "too large" alone would let it pass.
        Gift h;
        Preferences::setFloat(key::timeRemaining, bad);
        h.startTimer(300);
        EXPECT_NEAR(h.timer->timeRemaining, 299 - h.w.engine.time().deltaTime, 1e-4) << bad;
    }
}

TEST(Gift, TheBoxTurnsReadyWhenTheTimeRunsOutOrWhenItNextStarts) {
    Gift g;
    // Two steps use this up: the one at creation leaves just under 1, and the next, a second
    // later, goes below zero.
    Preferences::setFloat(key::timeRemaining, 2);
    g.startTimer(300);
    g.addBox();
    EXPECT_FALSE(g.readyLook());
    g.w.stepSeconds(2.5f);
    EXPECT_EQ(Preferences::getInt(key::isGiveGif, 0), 1);
    EXPECT_TRUE(g.readyLook()) << "the lobby's box changes at once";
    const float stopped = g.timer->timeRemaining;
    g.w.stepSeconds(3);
    EXPECT_EQ(g.timer->timeRemaining, stopped) << "the countdown stopped";
    g.w.engine.applicationPause(true);
    // The 2 is the value this test wrote at the beginning, so neither running out nor the pause
    // has stored a time over it.
    EXPECT_FLOAT_EQ(Preferences::getFloat(key::timeRemaining, -1), 2) << "a ready gift stores no time";

    // Out of time with no box present: the box comes up ready; a new start keeps it ready.
    Gift h;
    Preferences::setFloat(key::timeRemaining, 1);
    h.startTimer(300);
    h.w.stepSeconds(2.5f);
    ASSERT_EQ(Preferences::getInt(key::isGiveGif, 0), 1);
    // A second timer, as after a new start of the game. It has to find the stored ready mark and
    // not begin another wait.
    h.startTimer(300);
    h.addBox();
    EXPECT_TRUE(h.readyLook());
}

TEST(Gift, ThePopupShowsTheAmountAndCollectsOnlyAReadyGift) {
    Gift g;
    g.startTimer(300);
    g.addBox(120);
    // The same call opens and closes the popup: this one opens it, the second one further down
    // closes it.
    g.box->eventOpenBoxGift();
    EXPECT_TRUE(g.popup->activeSelf());
    EXPECT_EQ(g.box->txtCointGive->text, "+120");
    EXPECT_FALSE(g.box->btnGiveGif->interactable) << "before the gift is ready";
    EXPECT_EQ(g.box->txtTimePopup->text, "Ready in " + g.shown()) << "the popup covers the box's time";
    EXPECT_TRUE(g.box->txtTimePopup->object().activeInHierarchy());
    // Long enough for the card's growth from 0.5 to full size to finish.
    g.w.stepSeconds(1.1f);
    EXPECT_NEAR(g.popup->transform().child(0)->localScale().x, 1, 1e-4);
    g.box->eventOpenBoxGift();
    EXPECT_FALSE(g.popup->activeSelf());
    // The card is back at its small size, so the next opening can grow it again.
    EXPECT_FLOAT_EQ(g.popup->transform().child(0)->localScale().x, 0.5f);
    // Called directly, past the disabled button, to show that the method itself refuses a gift
    // that is not ready.
    g.box->eventGiveGiftOnline();
    EXPECT_EQ(infoPlayer::cointPlayer, 0) << "nothing to collect yet";
}

TEST(Gift, CollectingPaysOnceAndStartsTheFullWaitAgain) {
    Gift g;
    Preferences::setInt(key::isGiveGif, 1);
    Preferences::setFloat(key::timeRemaining, 0);
    g.coins(30);
    g.startTimer(300);
    g.addBox(120);
    ASSERT_TRUE(g.readyLook());
    g.w.stepSeconds(0.5f); // the wobble is under way
    g.box->eventOpenBoxGift();
    EXPECT_TRUE(g.box->btnGiveGif->interactable);
    g.box->eventGiveGiftOnline();
    // The balance must be 30 + 120 = 150 and not 270: the first call takes back the ready mark, so
    // the second finds nothing to collect.
    g.box->eventGiveGiftOnline(); // a second press in the same frame
    EXPECT_EQ(infoPlayer::cointPlayer, 150);
    EXPECT_EQ(Preferences::getInt(key::cointPlayer, 0), 150);
    EXPECT_EQ(Preferences::getInt(key::isGiveGif, -1), 0);
    EXPECT_FLOAT_EQ(Preferences::getFloat(key::timeRemaining, 0), 300) << "the full wait is stored at once";
    // The profile holds the full 300, while the running timer has already taken its first step, as
    // it does on each start.
    EXPECT_NEAR(g.timer->timeRemaining, 299 - g.w.engine.time().deltaTime, 1e-4);
    EXPECT_FALSE(g.readyLook());
    EXPECT_FALSE(g.box->btnGiveGif->interactable);
    EXPECT_TRUE(g.box->txtTimeOnline->object().activeSelf());
    EXPECT_NEAR(g.box->imgBox->transform().localEuler().z, 0, 1e-3) << "the box is upright again";
    g.w.stepSeconds(1.5f);
    // One more step has passed: 300 less two seconds and two frame times, shown as 298 seconds.
    EXPECT_EQ(g.shown(), "04:58");
}
