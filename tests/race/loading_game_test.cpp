/*
 * Checks the loading screen that covers start-up, scene changes and level resets. Its bars advance
 * by 0.03 / timeLoading per physics step and do not measure real loading work, so the tests count
 * physics steps to know when a panel must close. One instance survives the change of scene and is
 * reached through loadingGame::Instance; objects that must outlive the start-up load are therefore
 * created beneath it. Start-up has its own panel, while later scene loads and resets share the
 * ordinary one.
 */
#include "race/loadingGame.h"

#include "platform/core/scene_manager.h"
#include "tests/race/race_world.h"

#include <gtest/gtest.h>

using namespace pw;
using racetest::RaceWorld;

namespace {
int sceneBuilds = 0;

struct Loading {
    loadingGame* lg;
    Object* panel;
    Object* panelFirst;
};

// The first scene: the surviving loading screen; the play and shop scenes are empty but counted.
Loading addLoading(RaceWorld& w, float timeLoading) {
    // The counter is shared by the tests in this file, so each setup starts it again from zero.
    sceneBuilds = 0;
    for (const char* name : {"SampleScene", "ShopScene"})
        w.engine.scenes().registerScene(name, [](Engine& e) {
            ++sceneBuilds;
            e.create(e.scenes().activeScene().empty() ? "Scene" : e.scenes().activeScene());
        });
    auto& root = w.create("Loading");
    auto& panel = w.create("PanelLoading", root);
    auto& first = w.create("PanelLoadingFirst", root);
    // Both panels begin hidden, so a visible one was opened by the loading screen itself.
    panel.setActive(false);
    first.setActive(false);
    auto& lg = root.addComponent<loadingGame>();
    lg.panelLoading = Ref<Object>(panel);
    lg.panelLoadingFirst = Ref<Object>(first);
    lg.imgLoading = Ref<UiImage>(w.create("Bar", panel).addComponent<UiImage>());
    lg.imgLoadingFirst = Ref<UiImage>(w.create("Bar", first).addComponent<UiImage>());
    // Set before the first step, because the start-up bar begins to run as soon as the component
    // starts.
    lg.timeLoading = timeLoading;
    return {&lg, &panel, &first};
}

// Runs exactly `n` physics steps of 0.02 s, whatever the frame length.
void physicsSteps(RaceWorld& w, int n) {
    const float keep = w.frameTime;
    w.frameTime = 0.02f;
    w.step(n);
    w.frameTime = keep;
}
} // namespace

TEST(LoadingGame, FirstLoadCoversStartUpAndSurvivesTheSceneChange) {
    RaceWorld w;
    auto l = addLoading(w, 0.3f);
    w.step();
    EXPECT_TRUE(l.panelFirst->activeSelf());
    EXPECT_FALSE(l.panel->activeSelf());
    // At 0.3 s the bar gains 0.03 / 0.3 = 0.1 per step and needs about ten. Five steps leave it
    // half full, although the scene has already been replaced.
    physicsSteps(w, 5);
    EXPECT_EQ(sceneBuilds, 1);
    EXPECT_EQ(w.engine.scenes().activeScene(), "SampleScene");
    ASSERT_TRUE(loadingGame::Instance) << "the loading screen survives the change of scene";
    EXPECT_TRUE(l.panelFirst->activeSelf()) << "the bar is timed, not measured";
    physicsSteps(w, 6);
    EXPECT_FALSE(l.panelFirst->activeSelf());
    EXPECT_FALSE(l.lg->isloadingFirst);
    EXPECT_TRUE(w.logged("SHOWAI"));

    // The shop from the lobby uses the ordinary panel; a copy that comes with a scene removes itself.
    l.lg->waitLoadingSecene("Shop");
    EXPECT_TRUE(l.panel->activeSelf());
    EXPECT_FALSE(l.panelFirst->activeSelf());
    auto& copy = w.create("LoadingCopy");
    // The copy gets no panels or images, so it must step aside before it uses them.
    copy.addComponent<loadingGame>();
    physicsSteps(w, 11);
    EXPECT_EQ(w.engine.scenes().activeScene(), "ShopScene");
    EXPECT_EQ(sceneBuilds, 2) << "the copy's start loaded nothing";
    EXPECT_EQ(loadingGame::Instance.get(), l.lg);
    EXPECT_FALSE(l.panel->activeSelf());
}

TEST(LoadingGame, UnknownSceneRunsTheBarAndLoadsNothing) {
    RaceWorld w;
    auto l = addLoading(w, 0.3f);
    physicsSteps(w, 11);
    l.lg->waitLoadingSecene("Nowhere");
    physicsSteps(w, 11);
    // The one build is the start-up scene; the unknown name added none.
    EXPECT_EQ(sceneBuilds, 1);
    EXPECT_FALSE(l.panel->activeSelf());
    EXPECT_TRUE(l.lg->finishLoadingFirst);
}

TEST(LoadingGame, BarsStepAFixedAmountPerPhysicsStep) {
    // The same game time gives the same fill whatever the frame length: 0.03 / timeLoading per step.
    for (float frame : {1.0f / 120, 1.0f / 60, 1.0f / 25}) {
        RaceWorld w;
        w.frameTime = frame;
        auto l = addLoading(w, 0.6f);
        // At 0.6 s a step adds 0.05, so the start-up bar is full after about 20 steps and the
        // reset below begins with nothing else running. Its ten steps then give 0.5.
        physicsSteps(w, 25);
        l.lg->loadingResetGame(false);
        physicsSteps(w, 10);
        EXPECT_NEAR(l.lg->fillAmountBoderLoadingReset, 0.5f, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(l.lg->imgLoading->fillAmount, 0.5f, 1e-4f);
        w.stepSeconds(0.1f); // five more steps of game time (one more where frames overshoot), however cut
        // Five steps bring the fill from 0.5 to 0.75. The tolerance is just over one step of 0.05,
        // for the frame length that overshoots.
        EXPECT_NEAR(l.lg->fillAmountBoderLoadingReset, 0.75f, 0.051f) << "frame " << frame;
        physicsSteps(w, 6);
        EXPECT_TRUE(l.lg->finishLoadingReset);
        EXPECT_FALSE(l.panel->activeSelf());
        EXPECT_EQ(l.lg->imgLoading->fillAmount, 0);
    }
}

TEST(LoadingGame, ResetBarRestartsAndOpensTheProgressPanelOnlyAfterAFinish) {
    for (bool fromWin : {true, false}) {
        RaceWorld w;
        auto l = addLoading(w, 0.3f);
        // Under the surviving object: the start-up load replaces the scene.
        auto& pg = w.create("PlayGame", l.lg->object()).addComponent<playGame>();
        auto& progress = w.create("ProcessPanel", l.lg->object());
        progress.setActive(false);
        pg.processPanel = Ref<Object>(progress);
        physicsSteps(w, 11);
        // Eight steps fill the bar to 0.8, and after the restart eight more reach 0.8 again, so
        // the panel is still up. Without the restart, the bar would have been full long before
        // that.
        l.lg->loadingResetGame(fromWin);
        physicsSteps(w, 8);
        l.lg->loadingResetGame(fromWin); // started again while running: from empty
        EXPECT_EQ(l.lg->fillAmountBoderLoadingReset, 0);
        physicsSteps(w, 8);
        EXPECT_TRUE(l.panel->activeSelf());
        EXPECT_FALSE(progress.activeSelf());
        physicsSteps(w, 3);
        EXPECT_FALSE(l.panel->activeSelf());
        EXPECT_TRUE(w.logged("SHOWAI1"));
        EXPECT_EQ(progress.activeSelf(), fromWin);
    }
}

TEST(LoadingGame, NonPositiveTimeFillsAtOnceInsteadOfCoveringForGood) {
    RaceWorld w;
    // A length of zero cannot be used as a divisor, and the negative one below would move the bar
    // backwards, so both have to count as already full.
    auto l = addLoading(w, 0);
    physicsSteps(w, 2);
    EXPECT_FALSE(l.panelFirst->activeSelf());
    l.lg->timeLoading = -1;
    l.lg->loadingResetGame(false);
    physicsSteps(w, 1);
    EXPECT_FALSE(l.panel->activeSelf());
}
