/*
 * Drives what follows a race: coins doubled by a rewarded video, the rating prompt, and the ways
 * on to the next level or back to the same one. addPlayScene wires the panel switch, level
 * builder, loading bar and result panel into a RaceWorld and pays a first win. A test then shows a
 * panel by its index (0 lobby, 1 race, 2 result, 3 lose), calls a button's handler in place of a
 * press, and steps the world until the delayed effects are due. The profile mirror, the ad screen
 * and the time scale are static, so all the objects in a test share them.
 */
#include "race/eventPanelLose.h"
#include "race/eventPanelWin.h"
#include "race/loadingGame.h"
#include "race/panelPause.h"

#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "progression/profile_keys.h"
#include "race/ItemRank.h"
#include "tests/race/race_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pw;
using racetest::RaceWorld;

namespace {
// The pointers refer to objects owned by the RaceWorld and are good only while it lives.
struct PlayScene {
    hideShowPanel* panels;
    loadLevel* level;
    eventPanelWin* win;
    playGame* game;
    loadingGame* loading;
    Object* rate;
};

// The play scene's race-flow parts, with the race over and the player finished first with `cointWin` coins.
PlayScene addPlayScene(RaceWorld& w, int cointWin = 40) {
    PlayScene s{};
    // The bar's first job is the lobby scene, which this hand-built world does not hold.
    w.expectError("no scene \"SampleScene\"");
    s.panels = &w.addPanels();
    s.level = &w.addLevelBuilder();
    s.game = &w.create("PlayGame").addComponent<playGame>();
    auto& processPanel = w.create("ProcessPanel");
    // This panel and the pause menu start hidden, so finding one active later means that the flow
    // or the test opened it.
    processPanel.setActive(false);
    s.game->processPanel = Ref<Object>(processPanel);
    auto& menu = w.create("PauseMenu");
    menu.setActive(false);
    s.game->panelPause = Ref<Object>(menu);

    auto& loadObj = w.create("Loading");
    auto& bar = w.create("PanelLoading", loadObj);
    auto& barFirst = w.create("PanelLoadingFirst", loadObj);
    auto& lg = loadObj.addComponent<loadingGame>();
    lg.panelLoading = Ref<Object>(bar);
    lg.panelLoadingFirst = Ref<Object>(barFirst);
    // A short bar, so that the first loading is over within the 30 frames stepped below.
    lg.timeLoading = 0.3f;
    s.loading = &lg;

    // The win component sits on the result panel itself, which is still inactive; showing panel 2
    // is what brings it to life.
    Object& result = *s.panels->panelGame[2];
    auto& rate = w.create("Rate", result);
    rate.setActive(false);
    s.rate = &rate;
    s.win = &result.addComponent<eventPanelWin>();
    s.win->btnClaimX2 = Ref<UiButton>(w.create("X2", result).addComponent<UiButton>());
    s.win->btnNext = Ref<UiButton>(w.create("Next", result).addComponent<UiButton>());
    s.win->panelRate = Ref<Object>(rate);
    w.step(30); // the level is built and the first loading bar is gone

    // This comes after the build, because a build empties the board. The player's row must exist
    // before its coins can be set.
    s.level->setInfoRank(0, "Me", 0, true);
    s.level->setCointRankPlayer(cointWin);
    // cointWin is the amount that a finished video pays once more; payCoins puts the first payment
    // into the balance, so the tests start at 40 coins.
    infoPlayer::cointWin = cointWin;
    infoPlayer::payCoins(cointWin);
    return s;
}

// Reads the coins as shown on the board, so a test can tell a row left behind from a balance that
// was raised.
std::string playerRowCoins(const PlayScene& s) {
    return s.level->listRank->child(s.level->rankPlayer)->object().getComponent<ItemRank>()->txtCoint->text;
}
} // namespace

TEST(ResultPanel, DoubleCoinsOnlyOnceAndNothingForAnAbortedVideo) {
    enum Act { Close, Finish };
    struct Case {
        std::vector<Act> videos;
        int coins;
        const char* row;
        bool buttonUsable;
    };
    // The videos run in the listed order. {Finish, Finish} goes from 40 to 80 on the first one and
    // stays at 80 on the second; {Close, Finish} shows that a closed video leaves the claim open.
    const Case cases[] = {
        {{Close}, 40, "40", true},
        {{Finish}, 80, "80", false},
        {{Close, Finish}, 80, "80", false},
        {{Finish, Finish}, 80, "80", false},
    };
    for (const Case& c : cases) {
        RaceWorld w;
        auto s = addPlayScene(w, 40);
        // The process id keeps test runs that go on at the same time out of each other's folder.
        const auto events = std::filesystem::temp_directory_path() / ("plankway-x2-" + std::to_string(::getpid()));
        std::filesystem::remove_all(events);
        std::filesystem::create_directories(events);
        auto& analytics = w.engine.subsystem<AnalyticsClient>();
        analytics.setFolder(events);
        analytics.setCollectionEnabled(true);
        s.panels->eventHideShowPanel(2);
        w.step();
        for (Act a : c.videos) {
            s.win->adsVideoX2(); // the button itself is unusable after a payment; a late answer must not pay twice
            w.step();
            // The video opens even after a payment, so the guard against paying twice is tested
            // where the answer arrives.
            ASSERT_EQ(Ads::shownScreen(), Ads::Screen::Rewarded);
            if (a == Close) Ads::closeScreen();
            else Ads::finishScreen();
            w.step();
        }
        EXPECT_EQ(infoPlayer::cointPlayer, c.coins);
        // The balance must be right in the stored profile too, not just in its mirror in memory.
        EXPECT_EQ(w.engine.prefs().getInt(key::cointPlayer, 0), c.coins);
        EXPECT_EQ(playerRowCoins(s), c.row);
        EXPECT_EQ(s.win->btnClaimX2->interactable, c.buttonUsable);
        // Close stands only at the front of the lists, so the first act tells whether a video was
        // closed at all.
        EXPECT_EQ(w.logged("notFinish"), c.videos.front() == Close);
        EXPECT_EQ(w.logged("Closed rewarded from: house -> Completed False"), c.videos.front() == Close);
        // A claim paid is one line of the events file, with the coins it paid.
        std::ifstream in(analytics.file());
        int claims = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"reward_claim\"") != std::string::npos) {
                ++claims;
                EXPECT_NE(line.find("\"coins\":40"), std::string::npos) << line;
            }
        // 80 coins stand for exactly one paid claim, even after two finished videos; 40 stand for
        // none.
        EXPECT_EQ(claims, c.coins == 80 ? 1 : 0);
        std::filesystem::remove_all(events);
    }
}

// The panel is shown after every finish of a session: a second win's coins double too.
TEST(ResultPanel, DoubleCoinsAgainAfterTheNextWinOfTheSession) {
    RaceWorld w;
    auto s = addPlayScene(w, 40);
    // The expected balance goes 40, 80 after the first video, 105 with the second win and 130
    // after the second video.
    for (int race = 0, total = 40; race < 2; ++race) {
        if (race == 1) {
            // The paid claim has left the button unusable; hiding the result panel and showing it
            // again must make it usable.
            s.panels->eventHideShowPanel(0); // on to the next race
            w.step();
            // No race is run here, so the second win is entered and paid by hand, as addPlayScene
            // does for the first.
            infoPlayer::cointWin = 25;
            infoPlayer::payCoins(25);
            total += 25;
        }
        s.panels->eventHideShowPanel(2);
        w.step();
        EXPECT_TRUE(s.win->btnClaimX2->interactable) << "race " << race + 1;
        s.win->adsVideoX2();
        w.step();
        ASSERT_EQ(Ads::shownScreen(), Ads::Screen::Rewarded);
        Ads::finishScreen();
        w.step();
        total += infoPlayer::cointWin;
        EXPECT_EQ(infoPlayer::cointPlayer, total) << "race " << race + 1;
    }
    EXPECT_EQ(infoPlayer::cointPlayer, 40 * 2 + 25 * 2);
}

TEST(ResultPanel, RatePromptEverySixthLevelUnlessAnswered) {
    struct Case {
        int levelPlayer, fourStar, fivestar;
        bool hideEarly;
        bool shown;
        int fourStarAfter;
        bool leftOpen = false; // a prompt an earlier panel left open under it
    };
    // Levels 6 and 12 prompt, 5 and 7 do not. A fourStar of 1 holds the prompt back at 12 and
    // stays, while at 7 it is cleared to 0, so a later multiple of six can prompt again. A
    // fivestar of 1 holds it back as well.
    const Case cases[] = {
        {6, 0, 0, false, true, 0},   {12, 0, 0, false, true, 0},       {7, 1, 0, false, false, 0},
        {12, 1, 0, false, false, 1}, {6, 0, 1, false, false, 0},       {6, 0, 0, true, false, 0},
        {5, 0, 0, false, false, 0},  {5, 0, 0, false, false, 0, true},
    };
    for (const Case& c : cases) {
        RaceWorld w;
        auto s = addPlayScene(w);
        infoPlayer::levelPlayer = c.levelPlayer;
        infoPlayer::fourStar = c.fourStar;
        // Mirror and stored value start equal, so the checks at the end show whether both were
        // changed together.
        w.engine.prefs().setInt(key::fourStar, c.fourStar);
        infoPlayer::fivestar = c.fivestar;
        // The prompt can be active under a hidden panel; showing the result must close it even at
        // a level without a prompt.
        s.rate->setActive(c.leftOpen);
        s.panels->eventHideShowPanel(2);
        w.stepSeconds(0.7f);
        EXPECT_FALSE(s.rate->activeSelf()) << "not before 0.8 s, level " << c.levelPlayer;
        // The panel goes away at 0.7 s, with the prompt still pending; it must not open
        // afterwards.
        if (c.hideEarly) s.panels->eventHideShowPanel(0);
        w.stepSeconds(0.2f);
        EXPECT_EQ(s.rate->activeSelf(), c.shown) << "level " << c.levelPlayer;
        EXPECT_EQ(infoPlayer::fourStar, c.fourStarAfter);
        EXPECT_EQ(w.engine.prefs().getInt(key::fourStar, -1), c.fourStarAfter);
    }
}

TEST(ResultPanel, NextDisablesBothButtonsThenBuildsTheNextLevelTwoSecondsLater) {
    RaceWorld w;
    auto s = addPlayScene(w);
    infoPlayer::levelPlayer = 1; // raised by the finish
    s.panels->eventHideShowPanel(2);
    w.step();
    s.win->eventNextLevel();
    EXPECT_FALSE(s.win->btnNext->interactable);
    EXPECT_FALSE(s.win->btnClaimX2->interactable);
    // 1.9 s and then 0.2 s more enclose the two seconds. Until they are over, the result panel and
    // the old level stay in place.
    w.stepSeconds(1.9f);
    EXPECT_EQ(s.panels->shownPanel(), 2);
    EXPECT_EQ(RaceWorld::currentLevel(*s.level), "Level1");
    w.stepSeconds(0.2f);
    EXPECT_EQ(s.panels->shownPanel(), 0);
    EXPECT_EQ(Ads::shownScreen(), Ads::Screen::Interstitial);
    // The reset bar has started but is not full yet, although the new level already stands under
    // the anchor.
    EXPECT_FALSE(s.loading->finishLoadingReset);
    EXPECT_EQ(RaceWorld::currentLevel(*s.level), "Level2");
    w.stepSeconds(0.4f); // the reset bar is full after 10 physics steps
    EXPECT_TRUE(s.loading->finishLoadingReset);
    EXPECT_TRUE(s.game->processPanel->activeSelf()) << "after a finish the plank-skin progress follows the bar";
}

TEST(ResultPanel, RetryAndHomeRebuildTheSameLevel) {
    enum From { Retry, Home };
    for (From from : {Retry, Home}) {
        RaceWorld w;
        auto s = addPlayScene(w);
        // The scene was built with Level1, so 3 and a new build put Level4 in place. Neither way
        // out raises levelPlayer, so Level4 must come back.
        infoPlayer::levelPlayer = 3;
        s.level->eventLoadLevel();
        w.step(2);
        if (from == Retry) {
            s.panels->eventHideShowPanel(3);
            s.panels->panelGame[3]->addComponent<eventPanelLose>().eventReloadLevel();
        } else {
            s.game->eventPlayGame(); // the countdown is running when home is pressed
            // The pause is set up by hand as a flag, an open menu and a stopped clock; the end of
            // the test checks that home has undone all three.
            s.game->isPause = true;
            s.game->panelPause->setActive(true);
            Time::setTimeScale(0);
            s.game->panelPause->addComponent<panelPause>().eventHome();
        }
        w.step(3);
        EXPECT_EQ(s.panels->shownPanel(), 0);
        EXPECT_TRUE(s.panels->process->activeSelf());
        EXPECT_EQ(RaceWorld::currentLevel(*s.level), "Level4");
        // The old level must be gone by now and not just covered by the new one.
        EXPECT_EQ(s.level->posLevel->childCount(), 1);
        EXPECT_FALSE(s.loading->finishLoadingReset);
        EXPECT_EQ(Ads::shownScreen() == Ads::Screen::Interstitial, from == Retry);
        // One second outlasts the 0.3 s reset bar.
        w.stepSeconds(1);
        EXPECT_TRUE(s.loading->finishLoadingReset);
        EXPECT_FALSE(s.game->processPanel->activeSelf());
        if (from == Home) {
            EXPECT_EQ(Time::timeScale(), 1);
            EXPECT_FALSE(s.game->isPause);
            EXPECT_FALSE(s.game->panelPause->activeSelf());
            EXPECT_FALSE(w.logged("isStartGame")) << "the countdown ended without starting the race";
        }
        // The ad screen is static, so the one opened by retry would otherwise still be showing
        // when the home pass checks that there is none.
        Ads::closeScreen();
    }
}
