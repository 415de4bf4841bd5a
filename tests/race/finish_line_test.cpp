/*
 * Calls the finish line's trigger handler directly with chosen colliders, so the order of the
 * calls is the order of arrival. Each test builds a world with one line, a row of end places and a
 * player, and adds opponents as it needs them. The checks follow the arrival count, which picks
 * both the end place and the winner's or loser's sequence. Time is stepped afterwards only where
 * the player has to reach a place or turn.
 */
#include "race/finalWin.h"

#include "opponents/aiScript.h"
#include "values/tags.h"

#include "platform/physics/collider.h"
#include "tests/race/race_world.h"

#include <gtest/gtest.h>

using namespace pw;
using racetest::RaceWorld;

namespace {
// Plain pointers to components living in the RaceWorld, so they are usable only while that world
// exists.
struct Finish {
    finalWin* line;
    PlayerScript* player;
    Collider* playerCollider;
    hideShowPanel* panels;
};

// A finish line with `places` end places at x = 10, 20, 30, ..., and the player's racer.
Finish addFinish(RaceWorld& w, int places) {
    auto* panels = &w.addPanels();
    auto& racerObj = w.create("Racer");
    racerObj.setTag(tag::Player);
    auto& player = racerObj.addComponent<PlayerScript>();
    auto& col = racerObj.addComponent<BoxCollider>();

    auto& lineObj = w.create("Finish");
    lineObj.transform().setPosition(Vec3(0, 0, 50));
    auto& ends = w.create("PosEnd", lineObj);
    // Positions are world coordinates although the parent line stands at z = 50: the first place
    // is (10, 0, 60), not z = 110.
    for (int i = 0; i < places; ++i)
        w.create("End" + std::to_string(i), ends).transform().setPosition(Vec3(10.0f * (i + 1), 0, 60));
    auto& line = lineObj.addComponent<finalWin>();
    line.posEnd = Ref<Transform>(ends.transform());
    w.step();
    return {&line, &player, &col, panels};
}

// A path-finding opponent with its "ai" collider as a direct child, started.
Collider& opponent(RaceWorld& w, const std::string& name) {
    auto& o = w.create(name);
    o.addComponent<aiScript>();
    // The tag and collider sit on the child while aiScript sits on the parent, so tests go through
    // the collider's parent to reach the racer.
    auto& hit = w.create("Collider", o);
    hit.setTag(tag::ai);
    auto& c = hit.addComponent<BoxCollider>();
    w.step();
    return c;
}
} // namespace

TEST(FinishLine, FirstArrivalWinsAndLaterArrivalsTakeTheirPlaces) {
    RaceWorld w;
    auto f = addFinish(w, 4);
    Collider& a = opponent(w, "A");
    Collider& b = opponent(w, "B");
    f.line->onTriggerEnter(a);
    f.line->onTriggerEnter(b);
    EXPECT_EQ(f.line->indexPeople, 2);
    EXPECT_EQ(f.line->peopleWin, Vec3(10, 0, 60)) << "the first arrival's place is the winner's place";
    EXPECT_EQ(a.object().tag(), tag::Untagged);
    EXPECT_EQ(f.line->arrivalPlace(a.object().transform().parent()->object()), 1);
    EXPECT_EQ(f.line->arrivalPlace(b.object().transform().parent()->object()), 2);

    // Re-entries: a finished opponent no longer carries "ai"; the player crosses twice.
    f.line->onTriggerEnter(a);
    // Three more calls raise the count only from 2 to 3: the player's first crossing counts, the
    // repeats do not.
    f.line->onTriggerEnter(*f.playerCollider);
    f.line->onTriggerEnter(*f.playerCollider);
    EXPECT_EQ(f.line->indexPeople, 3);
    EXPECT_TRUE(f.player->isFinish);
    EXPECT_FALSE(f.player->isPlayerWin) << "third place runs the loser's sequence";
    EXPECT_EQ(f.panels->shownPanel(), 2) << "a later arrival sees the result panel at once";
    EXPECT_EQ(infoPlayer::levelPlayer, 1);

    // The third arrival has zero-based place 2, hence x = 10 * (2 + 1) = 30. The winner's place
    // lies towards negative x from there, which is why the later facing check expects forward.x
    // near -1.
    w.stepSeconds(1.1f);
    const Vec3 p = f.player->transform().position();
    EXPECT_NEAR(p.x, 30, 1e-3f) << "end place 2";
    EXPECT_NEAR(p.z, 60, 1e-3f);
    w.stepSeconds(2.1f);
    const Vec3 facing = f.player->transform().forward();
    EXPECT_LT(facing.x, -0.9f) << "turned towards the winner's place at x = 10";
}

TEST(FinishLine, PlayerFirstRunsTheWinnersSequence) {
    RaceWorld w;
    auto f = addFinish(w, 3);
    f.line->onTriggerEnter(*f.playerCollider);
    EXPECT_EQ(f.line->indexPeople, 1);
    EXPECT_EQ(f.line->peopleWin, Vec3(10, 0, 60));
    EXPECT_TRUE(f.player->isPlayerWin);
    EXPECT_EQ(f.panels->shownPanel(), -1) << "the result panel waits for the end of the win run";
    EXPECT_EQ(infoPlayer::levelPlayer, 1);
    f.line->onTriggerEnter(opponent(w, "A"));
    EXPECT_EQ(f.line->indexPeople, 2);
}

TEST(FinishLine, MoreRacersThanEndPlacesShareTheLastPlace) {
    RaceWorld w;
    auto f = addFinish(w, 2);
    for (const char* n : {"A", "B", "C"}) f.line->onTriggerEnter(opponent(w, n));
    // With two places the last index is 1, so index 5 gives x = 20, as does the player's index 3
    // after three opponents.
    EXPECT_EQ(f.line->endPlace(5), Vec3(20, 0, 60));
    f.line->onTriggerEnter(*f.playerCollider);
    w.stepSeconds(1.1f);
    EXPECT_NEAR(f.player->transform().position().x, 20, 1e-3f);
    EXPECT_EQ(f.panels->shownPanel(), 2);
}

TEST(FinishLine, AnOpponentThatIsOutOrNoRacerAtAllTakesNoPlace) {
    RaceWorld w;
    auto f = addFinish(w, 4);
    Collider& fallen = opponent(w, "Fallen");
    fallen.object().transform().parent()->object().getComponent<aiScript>()->isDie = true;
    f.line->onTriggerEnter(fallen);
    auto& stray = w.create("Stray");
    stray.setTag(tag::ai);
    // The stray carries the "ai" tag but has no aiScript parent, so the tag alone must not earn a
    // place.
    f.line->onTriggerEnter(stray.addComponent<BoxCollider>());
    EXPECT_EQ(f.line->indexPeople, 0);
    EXPECT_EQ(fallen.object().tag(), tag::ai) << "an opponent that is out is left as it is";
    f.line->onTriggerEnter(*f.playerCollider);
    EXPECT_TRUE(f.player->isPlayerWin) << "the player is still the first arrival";
}
