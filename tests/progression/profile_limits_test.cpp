// Profile values as the game reads them: whatever the file holds, a name stays a short line of visible
// text, the start-of-race planks stay a stack a racer can carry, and every number stays one the game can
// count on.

#include "tests/support/play_scene.h"
#include "tests/support/stored_keys.h"

#include "core/GameManager.h"
#include "platform/core/text.h"
#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventDaily.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/eventProcess.h"
#include "race/finalWin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using namespace pw;
using pw::test::PlayScene;

TEST(ProfileLimits, HugeOrHostileNamesAreCutToSixteenVisibleCharactersAtLoad) {
    struct Case {
        const char* what;
        std::string stored;
        std::string shown;
    };
    const Case cases[] = {
        {"a hundred thousand characters", std::string(100000, 'n'), std::string(16, 'n')},
        {"controls and a bidi override",
         "Ev\x1b[5m"
         "e\xe2\x80\xae"
         "lyn\x7f",
         "Ev[5melyn"},
        {"invalid bytes",
         "Ma\xff\xfe"
         "x",
         "Max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayScene g([&](Prefs& p) { p.setString(key::namePlayer, c.stored); });
        ASSERT_TRUE(g.lobbyReady);
        EXPECT_EQ(infoPlayer::namePlayer, c.shown);
        EXPECT_EQ(g.racer()->nameCharacter, c.shown);
        ASSERT_TRUE(g.level()->txtNamePlayer);
        EXPECT_EQ(g.level()->txtNamePlayer->text, c.shown);
        EXPECT_EQ(g.start()->mainInputField->text, c.shown);
    }
}

TEST(ProfileLimits, BonusPlanksAreBoundedToWhatAStackHolds) {
    struct Case {
        int stored;
        int planks;
    };
    for (Case c : {Case{10000, infoPlayer::kMaxBonusPanel}, Case{-7, 0}, Case{12, 12}}) {
        PlayScene g([&](Prefs& p) { p.setInt(key::levelBonusPanel, c.stored); });
        ASSERT_TRUE(g.lobbyReady);
        g.w.step(12); // the stack is refilled 0.1 s after the level build
        EXPECT_EQ(infoPlayer::levelBonusPanel, c.planks) << c.stored;
        EXPECT_EQ(g.racer()->plankCount(), c.planks) << c.stored;
    }
}

namespace {

// The calendar of the play scene, with its opening check run (it runs when the panel is shown).
eventDaily* openedCalendar(PlayScene& g) {
    Transform* panel = g.w.engine.findRoot("PlayUi")->transform().find("PanelDaily");
    if (!panel) return nullptr;
    panel->object().setActive(true);
    g.w.step();
    return panel->object().getComponent<eventDaily>();
}

} // namespace

// Every key of a profile filled with the extremes (or with values of the wrong kind) reads as a value the
// game can use: the lobby draws real numbers and a race is played to its finish. The sanitizer build halts
// on any overflow or out-of-range conversion on the way.
TEST(ProfileLimits, ExtremeValuesInEveryKeyAreHeldToWhatTheGameCanUse) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int i;
        float f;
        bool wrongKind; // every key stored as the kind it is not
    };
    const Case cases[] = {
        {"the largest", INT_MAX, inf, false},
        {"the smallest", INT_MIN, -inf, false},
        {"minus one", -1, std::numeric_limits<float>::quiet_NaN(), false},
        {"huge floats", INT_MAX - 1, 3e38f, false},
        {"the wrong kind", INT_MIN, -3e38f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayScene g([&](Prefs& p) { pw::test::storeInEveryKey(p, c.i, c.f, c.wrongKind); });
        ASSERT_TRUE(g.lobbyReady);
        EXPECT_GE(infoPlayer::levelPlayer, 0);
        EXPECT_LE(infoPlayer::levelPlayer, infoPlayer::kMaxLevel);
        EXPECT_GE(infoPlayer::cointPlayer, 0);
        for (int v : {infoPlayer::idPanelBridge, infoPlayer::idCharacterPlayer, infoPlayer::indexImg7,
                      infoPlayer::idColorMap, infoPlayer::loadedColorMap, infoPlayer::indexPanelOpen})
            EXPECT_GE(v, 0);
        for (int flag : {infoPlayer::fourStar, infoPlayer::fivestar, infoPlayer::muteSound})
            EXPECT_TRUE(flag == 0 || flag == 1) << flag;
        EXPECT_GE(infoPlayer::levelBonusTimeSpeed, 0);
        EXPECT_LE(infoPlayer::levelBonusTimeSpeed, infoPlayer::kMaxLevel);
        EXPECT_TRUE(infoPlayer::saveTimeItemSpeed >= 0 &&
                    infoPlayer::saveTimeItemSpeed <= infoPlayer::kMaxExtraBoostSeconds)
            << infoPlayer::saveTimeItemSpeed;
        EXPECT_TRUE(infoPlayer::processPanelNow >= 0 && infoPlayer::processPanelNow <= 1)
            << infoPlayer::processPanelNow;
        EXPECT_EQ(g.racer()->character->name(), "Character0");
        ASSERT_TRUE(countDowntTimeGiftOnline::Instance);
        const float wait = countDowntTimeGiftOnline::Instance->timeRemaining;
        EXPECT_TRUE(std::isfinite(wait) && wait <= countDowntTimeGiftOnline::Instance->countTimeOnline) << wait;

        // The lobby's numbers: the level dots and the upgrade's next level are real levels.
        ASSERT_TRUE(eventProcess::Instance);
        int previous = 0;
        for (auto& dot : eventProcess::Instance->txtProcess) {
            ASSERT_TRUE(dot);
            const int shown = std::stoi(dot->text);
            EXPECT_GT(shown, previous) << dot->text;
            previous = shown;
        }
        ASSERT_TRUE(eventCheckBonus::Intance && eventCheckBonus::Intance->txtLevelBonusTime);
        const std::string next = eventCheckBonus::Intance->txtLevelBonusTime->text;
        EXPECT_EQ(next.rfind("Level ", 0), 0u) << next;
        EXPECT_GE(std::stoll(next.substr(6)), 1) << next;
        eventDaily* daily = openedCalendar(g);
        ASSERT_NE(daily, nullptr);
        EXPECT_TRUE(daily->countDayDaily >= 0 && daily->countDayDaily <= daily->countDay) << daily->countDayDaily;
        g.closeDaily();

        // A race on it, to the finish and the next level.
        const int before = infoPlayer::levelPlayer;
        g.play();
        ASSERT_TRUE(g.stepUntil([&] { return g.level() && g.level()->startGame; }, 400));
        g.w.step(30);
        finalWin::Instance->onTriggerEnter(*PlayerScript::Instance->capsulerPlayer);
        g.w.step(120);
        EXPECT_EQ(infoPlayer::levelPlayer, std::min(before + 1, infoPlayer::kMaxLevel));
    }
}
