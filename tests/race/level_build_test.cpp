/*
 * Builds levels in a hand-made world and checks which level comes up, what becomes of the previous
 * one and what the rank board shows. The tests step the world after each request, because a build
 * is spread over frames and its result is not there when the call returns. The level templates
 * carry a mark whose static counters tell how many levels woke and how many siblings the latest
 * one found under the anchor. Constructing a RaceWorld resets those counters and the profile
 * mirror, so levelPlayer has to be set after it.
 */
#include "race/loadLevel.h"

#include "race/ItemRank.h"
#include "tests/race/race_world.h"

#include <gtest/gtest.h>

#include <set>

using namespace pw;
using racetest::LevelMark;
using racetest::RaceWorld;

TEST(LevelBuild, LevelNumberFollowsTheProfileThenRepeatsTheLateLevels) {
    RaceWorld w;
    struct Case {
        int levelPlayer;
        const char* built;
    };
    // levelPlayer counts from zero: 0 builds Level1 and 49 builds Level50, the last level taken in
    // order.
    for (Case c : {Case{0, "Level1"}, Case{1, "Level2"}, Case{48, "Level49"}, Case{49, "Level50"}}) {
        infoPlayer::levelPlayer = c.levelPlayer;
        auto& lv = w.addLevelBuilder();
        w.step(2);
        EXPECT_EQ(RaceWorld::currentLevel(lv), c.built) << "levelPlayer " << c.levelPlayer;
        // One world serves all the cases, so the builder and its level go away, with a frame to
        // finish the deletion, before the next case adds its own.
        lv.object().destroy();
        w.step();
    }
    // Past the last level: one of 31..49, drawn anew every time; 50 never returns.
    std::set<int> seen;
    for (int levelPlayer : {50, 51, 120})
        for (int i = 0; i < 300; ++i) {
            const int n = loadLevel::levelNumberFor(levelPlayer);
            ASSERT_GE(n, 31);
            ASSERT_LE(n, 49);
            seen.insert(n);
        }
    // 31 to 49 inclusive are 19 numbers, so both ends must turn up. With an even draw, 900 tries
    // all but rule out missing one.
    EXPECT_EQ(seen.size(), 19u);
}

TEST(LevelBuild, ALevelThatIsRefusedIsSkippedForTheNextOne) {
    struct Case {
        const char* what;
        int levelPlayer;
        std::vector<int> refused;
        const char* built;
        int levelPlayerAfter; // the lobby shows the level raced
        const char* said;
    };
    // In "two in a row", 0 asks for level 1, then 2, and level 3 is built; levelPlayer moves to 2,
    // one below the level raced. When a replay takes over, it stays at 49.
    const Case cases[] = {
        {"one refused", 2, {3}, "Level4", 3, "level 3 is skipped: level 4 is raced in its place"},
        {"two in a row", 0, {1, 2}, "Level3", 2, "level 2 is skipped: level 3 is raced in its place"},
        {"the last one: the replays take over",
         49,
         {50},
         "Level31",
         49,
         "level 50 is skipped: level 31 is raced in its place"},
        {"every replay refused",
         50,
         {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49},
         "",
         50,
         "no level can be played: every level file fails its check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceWorld w;
        // This registration replaces the one from the world's constructor. A template that
        // destroys its own root is how a level gets refused here.
        for (int n : c.refused)
            w.engine.resources().registerTemplate("Level/Level" + std::to_string(n),
                                                  [](Object& root) { root.destroy(); });
        const bool none = *c.built == '\0';
        // Running out of levels is logged as an error and must be announced before it happens; a
        // skip is only looked up in the log.
        if (none) w.expectError(c.said);
        infoPlayer::levelPlayer = c.levelPlayer;
        auto& lv = w.addLevelBuilder();
        w.step(60);
        EXPECT_EQ(RaceWorld::currentLevel(lv), c.built);
        EXPECT_EQ(lv.posLevel->childCount(), none ? 0 : 1) << "nothing is left of a refused level";
        // A refused template adds no mark, so -1, the reset value, means that no level ever woke.
        EXPECT_EQ(LevelMark::siblingsAtAwake, none ? -1 : 0) << "the level raced never shares the anchor";
        EXPECT_EQ(infoPlayer::levelPlayer, c.levelPlayerAfter);
        EXPECT_TRUE(w.logged(c.said));
    }
}

TEST(LevelBuild, PreviousLevelIsGoneBeforeTheNextExists) {
    RaceWorld w;
    auto& lv = w.addLevelBuilder();
    w.step(2);
    ASSERT_EQ(RaceWorld::currentLevel(lv), "Level1");
    EXPECT_EQ(LevelMark::siblingsAtAwake, 0) << "the first build finds the anchor empty";
    // The Ref turns false once its object is destroyed, so it can still be asked after the
    // deletion.
    Ref<Object> first(lv.posLevel->child(0)->object());

    infoPlayer::levelPlayer = 1;
    lv.eventLoadLevel();
    w.step(); // end of frame: the old level is deleted; the wait of 0.01 s is still running or just over
    EXPECT_FALSE(first) << "the previous level is destroyed at the end of the build's frame";
    w.step();
    EXPECT_EQ(RaceWorld::currentLevel(lv), "Level2");
    EXPECT_EQ(LevelMark::siblingsAtAwake, 0) << "the new level never shares the anchor with the old one";
    EXPECT_EQ(lv.posLevel->childCount(), 1);
}

TEST(LevelBuild, RepeatedRequestsInOneFrameBuildOneLevel) {
    RaceWorld w;
    auto& lv = w.addLevelBuilder();
    w.step(2);
    // The first build has already counted one.
    LevelMark::built = 0;
    lv.eventLoadLevel();
    lv.eventLoadLevel(); // e.g. retry pressed twice before the frame ended
    w.step(3);
    EXPECT_EQ(LevelMark::built, 1);
    EXPECT_EQ(lv.posLevel->childCount(), 1);
}

TEST(LevelBuild, RankBoardListsArrivalsAndHighlightsThePlayer) {
    RaceWorld w;
    auto& lv = w.addLevelBuilder();
    w.step(2);
    for (const char* country : {"default", "fr", "jp"})
        infoPlayer::listFlagSpriteObj.push_back(
            std::make_shared<const pw::Image>(pw::Image{country, 1, 1, {0, 0, 0, 255}}));
    // The first argument indexes the flag list above, so 2 gives "jp". Rows fill in call order,
    // which puts the player in row 2.
    lv.setInfoRank(2, "Ana", 4, false);
    lv.setInfoRank(1, "Ben", 2, false);
    lv.setInfoRank(0, "Me", 0, true);
    lv.setCointRankPlayer(30);
    EXPECT_EQ(lv.rankPlayer, 2);
    const Vec4 player(0.9529412f, 0.3529412f, 0.07843138f, 1), opponent(0.4528302f, 0.4528302f, 0.4528302f, 1);
    struct Row {
        const char* name;
        const char* coins;
        Vec4 colour;
        const char* flag;
    };
    const Row rows[] = {{"Ana", "4", opponent, "jp"}, {"Ben", "2", opponent, "fr"}, {"Me", "30", player, "default"}};
    for (int i = 0; i < 3; ++i) {
        Object& row = lv.listRank->child(i)->object();
        auto* item = row.getComponent<ItemRank>();
        EXPECT_TRUE(row.activeSelf());
        EXPECT_EQ(item->txtName->text, rows[i].name);
        EXPECT_EQ(item->txtCoint->text, rows[i].coins);
        EXPECT_EQ(item->txtName->color, rows[i].colour);
        ASSERT_TRUE(item->imgFlag->sprite) << rows[i].name;
        EXPECT_EQ(item->imgFlag->sprite->name, rows[i].flag);
    }
    EXPECT_FALSE(lv.listRank->child(3)->object().activeSelf());
    w.stepSeconds(0.5f);
    EXPECT_GT(lv.listRank->child(2)->localScale().x, 1.01f) << "the player's row pulses";

    lv.eventLoadLevel(); // the next build empties the board and stops the pulse
    // No step is run before these checks, so the board must be cleared inside the call and not by
    // the delayed build.
    EXPECT_EQ(lv.rank, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(lv.listRank->child(i)->object().activeSelf());
    EXPECT_FLOAT_EQ(lv.listRank->child(2)->localScale().x, 1.0f);
}
