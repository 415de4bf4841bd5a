// The field of the real level 1: built with the level, hidden in the lobby, named, revealed and flagged
// in the countdown, racing over the level's navigation mesh from "GO!", and ranked live with the player.
#include "tests/support/play_scene.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "opponents/distanceCharacter.h"
#include "opponents/eventLoadAi.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <set>

using namespace pw;
using pw::test::PlayScene;

// The checks follow one race in order, and each stage relies on the one before: the roster is
// compared with the level data, the slots are read while still hidden, and only then does play()
// lead into the countdown and the run.
TEST(Field, LevelOneRacesItsRosterFromTheLobbyToTheCourse) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    auto lv = content::levelData(1);
    ASSERT_TRUE(lv);
    auto* roster = eventLoadAi::Instance.get();
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->arrIdAi, lv->opponents.rosterIds());
    // One entry more than the roster has opponents, because entry 0 holds the player's own
    // transform.
    ASSERT_EQ(roster->characterGame.size(), lv->opponents.roster.size() + 1);
    EXPECT_EQ(roster->characterGame[0].get(), &g.racer()->transform()) << "the standings put the player first";

    Transform* slots = g.level()->parentAi.get();
    std::set<std::string> names;
    for (Transform* slot : slots->children()) {
        EXPECT_FALSE(slot->object().activeSelf()) << "nobody shows in the lobby";
        Object& ai = slot->child(0)->object();
        auto* a = ai.getComponent<aiScript>();
        // An opponent object carries both components, and the name is taken from the enabled one;
        // the label is read through aiScript for both kinds.
        const std::string name = a->enabled() ? a->nameCharacter : ai.getComponent<aiScript2>()->nameCharacter;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(a->txtName->text, name) << "the label shows the name";
        names.insert(name);
    }
    EXPECT_EQ(static_cast<int>(names.size()), slots->childCount()) << "no name twice in a level";

    g.play();
    ASSERT_TRUE(g.stepUntil([&] { return g.level()->startGame; }));
    std::vector<aiScript*> pathFinding;
    for (Transform* slot : slots->children()) {
        EXPECT_TRUE(slot->object().activeSelf()) << "revealed by the end of the countdown";
        auto* a = slot->child(0)->object().getComponent<aiScript>();
        if (a->enabled()) pathFinding.push_back(a);
    }
    ASSERT_FALSE(pathFinding.empty());
    std::vector<float> startZ;
    for (aiScript* a : pathFinding) {
        EXPECT_TRUE(a->isAiScipt);
        // A path may still be in the making when startGame turns true, so a pending one counts as
        // well.
        EXPECT_TRUE(a->hasPath() || a->pathPending());
        startZ.push_back(a->transform().position().z);
    }
    g.w.stepSeconds(3);
    for (std::size_t i = 0; i < pathFinding.size(); ++i) {
        // 8 units in 3 seconds is an average of about 2.7 a second, which an opponent that is
        // stuck or still waiting for its path does not reach.
        EXPECT_GT(pathFinding[i]->transform().position().z, startZ[i] + 8) << "runs along the course";
        EXPECT_NEAR(pathFinding[i]->transform().position().y, 0, 0.05f);
    }
    auto* standings = distanceCharacter::Instance.get();
    ASSERT_NE(standings, nullptr);
    EXPECT_GE(standings->rankPlayer, 1);
    EXPECT_EQ(g.start()->txtRankPlayer->text, std::to_string(standings->rankPlayer));
}
