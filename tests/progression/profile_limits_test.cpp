// Profile values as the game reads them: whatever the file holds, a name stays a short line of visible
// text and the start-of-race planks stay a stack a racer can carry.

#include "tests/support/play_scene.h"

#include "core/GameManager.h"
#include "platform/core/text.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"

#include <gtest/gtest.h>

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
