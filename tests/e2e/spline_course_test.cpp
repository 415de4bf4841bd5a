// Every level's spline-path opponents, raced in the real level on an empty course: the first one runs its
// own path to the finish, and the first that may switch, with the player standing at the finish target
// (always ahead), takes its first switch and reaches the finish by the other way. Nothing else on the
// course takes their planks or knocks them out, so a fall here is a level that does not carry its own
// opponents.
#include "tests/support/play_scene.h"

#include "core/GameManager.h"
#include "opponents/aiScript2.h"
#include "opponents/eventLoadAi.h"
#include "progression/infoPlayer.h"
#include "race/loadLevel.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::PlayScene;

namespace {

constexpr int kMaxFrames = 120 * 60; // two simulated minutes

struct Outcome {
    bool finished = false, fell = false, switched = false;
    int planks = 0; // carried across the line
};

// Builds level n, keeps only the opponent of spline index k, and races it alone.
Outcome raceAlone(PlayScene& g, int n, int k, bool playerAhead) {
    infoPlayer::levelPlayer = n - 1;
    Ref<GameManager> before(*g.level());
    loadLevel::Instance->eventLoadLevel();
    EXPECT_TRUE(g.stepUntil([&] { return !before && g.level(); }, 60));
    GameManager* gm = g.level();
    aiScript2* racer = nullptr;
    for (Transform* slot : gm->parentAi->children()) {
        auto* ai = slot->childCount() > 0 ? slot->child(0)->object().getComponent<aiScript2>() : nullptr;
        if (ai && ai->enabled() && ai->idAi2 == k) racer = ai;
        else slot->object().destroy();
    }
    if (!racer) return {};
    // The player only marks its place: still, at the finish target or far behind the start.
    PlayerScript* player = g.racer();
    player->setEnabled(false);
    player->transform().setPosition(playerAhead ? gm->posTaget->position() : Vec3(0, 0, -100));
    racer->transform().parent()->object().setActive(true);
    g.w.step();
    gm->startGame = true;
    Outcome o;
    for (int i = 0; i < kMaxFrames && !racer->isFinish && !racer->isDie; ++i) g.w.step();
    o.finished = racer->isFinish;
    o.fell = racer->isFailWater;
    o.switched = !racer->isSetPath && playerAhead;
    o.planks = racer->cointCharacter;
    gm->startGame = false;
    player->setEnabled(true);
    return o;
}

class SplineCourse : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(SplineCourse, ItsOpponentsReachTheFinishAloneOnTheirOwnPathsAndAfterASwitch) {
    const int n = GetParam();
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    const auto level = content::levelData(n);
    ASSERT_TRUE(level);
    if (level->opponents.splineCount() == 0) GTEST_SKIP() << "no spline-path opponent on level " << n;

    const Outcome own = raceAlone(g, n, 0, false);
    EXPECT_TRUE(own.finished) << "spline 0 on its own path" << (own.fell ? ": fell into the water" : "");
    EXPECT_FALSE(own.switched);

    const auto& switchers = level->opponents.switchers;
    if (switchers.empty()) return;
    const Outcome other = raceAlone(g, n, switchers.front(), true);
    EXPECT_TRUE(other.switched) << "the player ahead at a switch waypoint";
    EXPECT_TRUE(other.finished) << "spline " << switchers.front() << " after its switch"
                                << (other.fell ? ": fell into the water" : "");
}

INSTANTIATE_TEST_SUITE_P(Levels, SplineCourse, ::testing::Range(1, 51), [](const ::testing::TestParamInfo<int>& info) {
    return "Level" + std::to_string(info.param);
});
