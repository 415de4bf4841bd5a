/*
 * Runs the rating prompt and the camera-facing labels in a small hand-built world whose frames are
 * stepped by hand. A prompt test starts with the prompt hidden, switches it on to begin a showing
 * and then answers or hides it. An answer is judged by the object's active flag, the infoPlayer
 * statics, the preferences store and the addresses handed to the URL opener.
 */
#include "race/eventCamera.h"
#include "race/eventRateGame.h"
#include "race/txtLookAtCamera.h"

#include "platform/services/open_url.h"
#include "progression/profile_keys.h"
#include "tests/race/race_world.h"

#include <gtest/gtest.h>

using namespace pw;
using racetest::RaceWorld;

namespace {
struct Prompt {
    eventRateGame* rate;
    Transform* popUp;
};

// The parent is switched off before the component goes on, so popUp is already wired when a test
// first activates the prompt.
Prompt addPrompt(RaceWorld& w) {
    auto& o = w.create("Rate");
    o.setActive(false);
    auto& win = w.create("PopUp", o);
    win.transform().setLocalScale(Vec3(0.5f));
    auto& rate = o.addComponent<eventRateGame>();
    rate.popUp = Ref<Transform>(win.transform());
    return {&rate, &win.transform()};
}

// Stands in for the URL opener during one case. The lambda holds this, so the destructor has to
// unhook it before the recorder is gone.
struct OpenerRecorder {
    std::vector<std::string> opened;
    OpenerRecorder() {
        setUrlOpener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
    }
    ~OpenerRecorder() { setUrlOpener(nullptr); }
};
} // namespace

TEST(RatePrompt, AnswersAndWhatTheyKeep) {
    enum Answer { Four, Five, Close };
    struct Case {
        Answer answer;
        int fourStarBefore;
        bool hidden;
        int fourStar, fiveStar;
        bool storeOpened;
    };
    // Close keeps the same five-star value as Five, so only the recorded address tells the two
    // apart.
    const Case cases[] = {
        {Four, 0, true, 1, 0, false},
        {Four, 1, false, 1, 0, false}, // already answered four: the prompt stays open
        {Five, 0, true, 0, 1, true},
        {Close, 0, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        RaceWorld w;
        OpenerRecorder opener;
        auto p = addPrompt(w);
        // Mirror and store are seeded alike, so the earlier answer is the same whichever one is
        // read.
        infoPlayer::fourStar = c.fourStarBefore;
        w.engine.prefs().setInt(key::fourStar, c.fourStarBefore);
        p.rate->object().setActive(true);
        if (c.answer == Four) p.rate->event4Star();
        if (c.answer == Five) p.rate->event5Star();
        if (c.answer == Close) p.rate->eventClose();
        EXPECT_EQ(p.rate->object().activeSelf(), !c.hidden);
        EXPECT_EQ(infoPlayer::fourStar, c.fourStar);
        EXPECT_EQ(w.engine.prefs().getInt(key::fourStar, 0), c.fourStar);
        EXPECT_EQ(infoPlayer::fivestar, c.fiveStar);
        EXPECT_EQ(w.engine.prefs().getInt(key::fiveStar, 0), c.fiveStar);
        EXPECT_EQ(opener.opened, c.storeOpened ? std::vector<std::string>{"market://details?id=com.plankway.game"}
                                               : std::vector<std::string>{});
    }
}

TEST(RatePrompt, GrowsFromHalfSizeEveryTimeItIsShown) {
    RaceWorld w;
    auto p = addPrompt(w);
    for (int showing = 0; showing < 2; ++showing) {
        p.rate->object().setActive(true);
        w.step();
        // One frame in, the scale must still be under 0.75, the midpoint between 0.5 and 1.
        EXPECT_LT(p.popUp->localScale().x, 0.75f) << "showing " << showing;
        w.stepSeconds(0.5f); // hidden half way through the grow-in the second time
        if (showing == 1) p.rate->object().setActive(false);
        else {
            w.stepSeconds(0.6f);
            EXPECT_NEAR(p.popUp->localScale().x, 1.0f, 1e-4f);
            p.rate->object().setActive(false);
        }
        w.step(3);
        EXPECT_FLOAT_EQ(p.popUp->localScale().x, 0.5f) << "ready for the next showing";
    }
}

TEST(LabelFacing, LabelsTurnTowardsTheRaceCameraEveryFrame) {
    RaceWorld w;
    auto& cam = w.create("Camera");
    cam.addComponent<eventCamera>();
    auto& label = w.create("Name");
    label.transform().setPosition(Vec3(0, 1, 0));
    label.addComponent<txtLookAtCamera>();
    // The last position is offset (3, 3, -3) from the label, so the label has to pitch up as well
    // as turn.
    for (Vec3 at : {Vec3(0, 1, 10), Vec3(-5, 1, 0), Vec3(3, 4, -3)}) {
        cam.transform().setPosition(at);
        w.step();
        const Vec3 want = glm::normalize(at - label.transform().position());
        EXPECT_GT(glm::dot(label.transform().forward(), want), 0.999f) << at.x << " " << at.z;
    }
}
