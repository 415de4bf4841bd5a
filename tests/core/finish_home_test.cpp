// What a new player ran into around the finish in the real play scene: Home reachable during the finish, a
// stored level number out of range, the win run's stair planks falling through the world, and the camera
// and the racer's look left over in the lobby.
#include "tests/support/play_scene.h"

#include "platform/render/components.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/eventCamera.h"
#include "race/eventPanelWin.h"
#include "race/eventRateGame.h"
#include "race/finalWin.h"
#include "race/loadLevel.h"
#include "race/panelPause.h"
#include "values/catalog.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pw;
using pw::test::PlayScene;

namespace {

std::string builtLevel() {
    Transform* a = loadLevel::Instance->posLevel.get();
    return a && a->childCount() > 0 ? a->child(a->childCount() - 1)->object().name() : "";
}

bool raceStarted(PlayScene& g) {
    g.play();
    if (!g.stepUntil([&] { return g.level() && g.level()->startGame; }, 400)) return false;
    g.w.step(5); // the racer is running
    return g.racer()->isStartGame;
}

void crossFinish() { finalWin::Instance->onTriggerEnter(*PlayerScript::Instance->capsulerPlayer); }

bool pauseButtonShown(PlayScene& g) { return g.start()->btnPause && g.start()->btnPause->activeInHierarchy(); }

} // namespace

// Once the racer is finished nothing can take it home before its result panel: the pause button is gone
// (and a pause asked for another way is refused) until the next level's race.
TEST(FinishAndHome, NoPauseFromTheFinishUntilTheNextLevelsRace) {
    for (bool first : {true, false}) {
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        ASSERT_TRUE(raceStarted(g));
        EXPECT_TRUE(pauseButtonShown(g));
        if (!first) finalWin::Instance->indexPeople = 1;     // someone is in already
        for (int i = 0; i < 3; ++i) g.racer()->bonusPanel(); // something to be paid for
        crossFinish();
        g.w.step();
        EXPECT_FALSE(pauseButtonShown(g)) << (first ? "winner" : "loser");
        g.start()->pauseGame();
        EXPECT_FALSE(g.start()->isPause);
        EXPECT_EQ(Time::timeScale(), 1);
        ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 2; }, 1500)) << (first ? "winner" : "loser");
        EXPECT_EQ(infoPlayer::levelPlayer, 1);
        EXPECT_GT(infoPlayer::cointPlayer, 0);

        g.stepUntil([] { return false; }, 60); // the result panel settles
        auto* win = g.w.engine.findRoot("PlayUi")->getComponentInChildren<eventPanelWin>();
        ASSERT_NE(win, nullptr);
        win->eventNextLevel();
        ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 0; }, 300));
        Ads::closeScreen();
        g.stepUntil([] { return false; }, 30);
        ASSERT_TRUE(raceStarted(g));
        EXPECT_TRUE(pauseButtonShown(g)) << "the next race can be paused again";
        EXPECT_FALSE(g.racer()->isFinish);
    }
}

// A damaged or hand-edited "levelPlayer" still gives a level that starts, and a finish never wraps it: a
// level past the largest one the game keeps reads as that one.
TEST(FinishAndHome, AStoredLevelNumberOutOfRangeStillPlays) {
    struct Case {
        int stored;
        int read;
        int afterFinish;
    };
    constexpr int top = infoPlayer::kMaxLevel;
    for (Case c : {Case{-1, 0, 1}, Case{INT_MIN, 0, 1}, Case{INT_MAX, top, top}, Case{top - 1, top - 1, top}}) {
        PlayScene g([&](Prefs& p) { p.setInt(key::levelPlayer, c.stored); });
        ASSERT_TRUE(g.lobbyReady) << c.stored;
        EXPECT_EQ(infoPlayer::levelPlayer, c.read);
        const std::string built = builtLevel();
        if (c.read == 0) EXPECT_EQ(built, "Level1");
        else EXPECT_TRUE(built >= "Level31" && built <= "Level49") << built;
        ASSERT_TRUE(raceStarted(g)) << "stored " << c.stored;
        crossFinish();
        EXPECT_EQ(infoPlayer::levelPlayer, c.afterFinish) << "stored " << c.stored;
        EXPECT_EQ(g.w.engine.prefs().getInt(key::levelPlayer, 0), c.afterFinish);
    }
}

// A stored character id with no character behind it dresses the racer in the first one, not in nothing:
// one below the first, the one just past the last, and any further.
TEST(FinishAndHome, AStoredCharacterOutOfRangeWearsTheFirst) {
    int looks = 0;
    {
        pw::test::WorldFixture w; // the catalogue is read through a running engine
        looks = static_cast<int>(content::catalog().looks.size());
    }
    ASSERT_GT(looks, 1);
    for (int stored : {-1, INT_MIN, looks, looks + 5, INT_MAX}) {
        PlayScene g([&](Prefs& p) { p.setInt(key::idCharacterPlayer, stored); });
        ASSERT_TRUE(g.lobbyReady);
        ASSERT_TRUE(g.racer()->character) << stored;
        EXPECT_EQ(g.racer()->character->name(), "Character0");
        EXPECT_TRUE(g.racer()->character->activeSelf());
    }
}

// The real prompt grows from half size on its very first showing too.
TEST(FinishAndHome, TheRatePromptGrowsFromHalfSizeTheFirstTimeItIsShown) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    auto* rate = g.w.engine.findRoot("PlayUi")->getComponentInChildren<eventRateGame>(true);
    ASSERT_NE(rate, nullptr);
    EXPECT_FLOAT_EQ(rate->popUp->localScale().x, 0.5f);
    hideShowPanel::Instance->eventHideShowPanel(2);
    rate->object().setActive(true);
    g.w.step();
    const float early = rate->popUp->localScale().x;
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(early, 0.7f);
}

// The win run's planks are dropped as falling steps: they land on the staircase and the island, they do
// not fall through them into the water.
TEST(FinishAndHome, WinRunPlanksLandOnTheStaircase) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.clearField(); // the laid planks counted are the player's alone
    ASSERT_TRUE(raceStarted(g));
    PlayerScript* r = g.racer();
    for (int i = 0; i < 12; ++i) r->bonusPanel();
    crossFinish();
    ASSERT_TRUE(g.stepUntil([&] { return r->isJumpWin; }, 400));
    g.stepUntil([] { return false; }, 120); // two seconds for the planks to fall
    Transform* laid = g.start()->parentPanelWoodsBuild.get();
    ASSERT_GE(laid->childCount(), 10);
    const float ground = g.level()->posEndWin->position().y;
    // The last two planks of a stack are laid without their collider and do drop away.
    for (int i = 0; i < laid->childCount() - 2; ++i) {
        const Vec3 at = laid->child(i)->position();
        EXPECT_GT(at.y, ground - 0.5f) << "stair plank " << i << " fell through, at z " << at.z;
    }
}

// Home during the countdown, and a finish, leave nothing of the race in the lobby: the camera is back at
// its start offset and stays there, the racer idles with no puff on it; a paused countdown holds the camera.
TEST(FinishAndHome, TheLobbyKeepsNothingOfTheRace) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    eventCamera* cam = eventCamera::Instance.get();
    const Vec3 startOffset = cam->saveOffset;

    g.play();
    g.w.step(20);
    g.start()->pauseGame();
    const Vec3 paused = cam->offsetPosition;
    g.w.step(20);
    EXPECT_EQ(cam->offsetPosition, paused) << "the climb is frozen with the game";
    g.start()->panelPause->getComponent<panelPause>()->eventHome();
    g.w.step(60);
    EXPECT_EQ(cam->offsetPosition, startOffset);

    ASSERT_TRUE(raceStarted(g));
    PlayerScript* r = g.racer();
    for (int i = 0; i < 5; ++i) r->bonusPanel();
    g.w.step(10);
    g.start()->pauseGame();
    g.start()->panelPause->getComponent<panelPause>()->eventHome();
    g.w.step(30);
    EXPECT_FALSE(r->playerAnim->getBool("HasPlanks")) << "no bonus planks: empty hands in the lobby";

    ASSERT_TRUE(raceStarted(g));
    crossFinish();
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 2; }, 1500));
    g.w.step(60);
    g.w.engine.findRoot("PlayUi")->getComponentInChildren<eventPanelWin>()->eventNextLevel();
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 0; }, 300));
    g.w.step(5);
    EXPECT_FALSE(r->runfast->isEmitting());
    EXPECT_FALSE(r->jump->isEmitting());
    EXPECT_EQ(cam->offsetPosition, startOffset);
}

// Planks on the back are drawn smaller than laid ones, the high ones see-through; a laid plank is full size
// and solid again, whichever it was.
TEST(FinishAndHome, APlankLaidFromTheBackIsFullSizeAndSolid) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    PlayerScript* r = g.racer();
    for (int i = 0; i < 15; ++i) r->bonusPanel();
    Transform* stack = r->parentWoodPanel.get();
    ASSERT_EQ(stack->childCount(), 15);
    auto mesh = [](Transform* t) { return t->object().getComponent<MeshRenderer>(); };
    EXPECT_LT(stack->child(0)->lossyScale().x, 0.9f);
    EXPECT_FALSE(mesh(stack->child(0))->material->blended());
    EXPECT_TRUE(mesh(stack->child(14))->material->blended());
    for (int laid = 0; laid < 15; ++laid) {
        Transform* top = stack->child(stack->childCount() - 1);
        r->buildBridge();
        EXPECT_NEAR(top->lossyScale().x, 1.0f, 1e-5f);
        EXPECT_FALSE(mesh(top)->material->blended()) << "plank " << laid;
        g.w.step();
    }
}

// The level is raised at the line and the pay waits for the landing: a game closed on the way pays what
// the run has reached, once, whether it closes during the walk to the staircase, on the staircase, or
// after the landing paid already.
TEST(FinishAndHome, QuittingDuringTheWinRunPaysWhatTheRunHasReached) {
    enum When { Walk, Run, Landed };
    for (When when : {Walk, Run, Landed}) {
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        g.clearField();
        ASSERT_TRUE(raceStarted(g));
        PlayerScript* r = g.racer();
        for (int i = 0; i < 8; ++i) r->bonusPanel();
        const int before = infoPlayer::cointPlayer;
        crossFinish();
        EXPECT_EQ(infoPlayer::levelPlayer, 1);
        if (when == Run) {
            ASSERT_TRUE(g.stepUntil([&] { return r->endGameWin; }, 400));
            g.w.step(6); // six stair planks down, the run climbing
        }
        if (when == Landed) ASSERT_TRUE(g.stepUntil([&] { return r->isStepWin; }, 600));
        const int landedPay = infoPlayer::cointPlayer - before;
        g.w.engine.quit();
        const int paid = infoPlayer::cointPlayer - before;
        EXPECT_EQ(g.w.engine.prefs().getInt(key::cointPlayer, 0), infoPlayer::cointPlayer) << when;
        const int step = g.start()->cointWinStep;
        if (when == Walk) EXPECT_EQ(paid, step) << "a winner is paid the first step at least";
        if (when == Run) EXPECT_GE(paid, step);
        if (when == Landed) EXPECT_EQ(paid, landedPay) << "the landing's pay is not paid twice";
        EXPECT_GT(paid, 0) << when;
    }
}
