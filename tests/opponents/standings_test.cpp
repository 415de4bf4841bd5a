// The live standings: ranks by distance to the standings point with the player first on ties, the rank
// text with its suffix, one crown at a time on the leader, and nothing before "GO!" or after an arrival.
#include "tests/opponents/opponent_scene.h"

#include "opponents/distanceCharacter.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::OpponentScene;

namespace {

// Holds plain pointers to objects that live in the scene's world, so it must not outlive the
// OpponentScene passed to race(). The order of field is the order of the z values given there, and
// the tests pick opponents by that index.
struct Standings {
    distanceCharacter* board = nullptr;
    std::vector<aiScript*> field;
    UiText* rank = nullptr;
    UiText* suffix = nullptr;
};

// The standings point at the finish target (z 100); opponents at the given z, the player at playerZ.
Standings race(OpponentScene& s, float playerZ, const std::vector<float>& opponentZ) {
    Standings st;
    st.rank = &s.w.create("Rank").addComponent<UiText>();
    st.suffix = &s.w.create("RankSuffix").addComponent<UiText>();
    s.start->txtRankPlayer = Ref<UiText>(st.rank);
    s.start->txtRankExtraPlayer = Ref<UiText>(st.suffix);
    Object& crown = s.w.create("PlayerCrown", s.racer->object());
    // The crown starts hidden, so any crown crownsShown() counts on the player was put on by the
    // running game and not by this setup.
    crown.setActive(false);
    s.racer->crown = Ref<Object>(crown);
    s.racer->transform().setPosition({0, 0, playerZ});
    Object& point = s.w.create("Standings");
    point.transform().setPosition(s.finish->position());
    st.board = &point.addComponent<distanceCharacter>();
    for (float z : opponentZ) st.field.push_back(&s.opponent({0, 0, z}));
    // Whatever the components leave in characterGame during their first frame is replaced by the
    // assignment below.
    s.w.step();
    // The player takes index 0 and the opponents follow in field order, so opponent i stands at
    // index i + 1.
    st.board->characterGame = {Ref<Transform>(s.racer->transform())};
    for (aiScript* ai : st.field) st.board->characterGame.emplace_back(ai->transform());
    return st;
}

// Adds the active flags as 0 or 1 over the player and the whole field. Tests pair it with a check
// on one racer: that check says who wears the crown, and a count of 1 says nobody else does.
int crownsShown(OpponentScene& s, const Standings& st) {
    int n = s.racer->crown->activeSelf();
    for (aiScript* ai : st.field) n += ai->crown->activeSelf();
    return n;
}

// Keeps x but puts y back to 0, so only z sets the distance along the track.
void moveTo(Transform& t, float z) { t.setPosition({t.position().x, 0, z}); }

} // namespace

TEST(Standings, RankSuffixes) {
    OpponentScene s; // the suffixes are the English table's
    // The suffix goes by the whole number and not by its last digit: 21 and 22 take "th", unlike 1
    // and 2.
    const std::pair<int, const char*> cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {8, "th"},
                                                 {11, "th"}, {12, "th"}, {13, "th"}, {21, "th"}, {22, "th"}};
    for (auto [rank, suffix] : cases) EXPECT_EQ(distanceCharacter::rankSuffix(rank), suffix) << rank;
}

TEST(Standings, FivesRacersWithThePlayerFourthNearestShowFourTh) {
    OpponentScene s;
    // Distances to z 100 are 10, 40, 20 and 80 for the opponents and 60 for the player. Three are
    // nearer than the player, hence rank 4, and field[0] leads.
    Standings st = race(s, 40, {90, 60, 80, 20});
    s.go();
    s.w.step();
    EXPECT_EQ(st.board->rankPlayer, 4);
    EXPECT_EQ(st.rank->text, "4");
    EXPECT_EQ(st.suffix->text, "th");
    EXPECT_TRUE(st.field[0]->crown->activeSelf());
    EXPECT_EQ(crownsShown(s, st), 1);
}

TEST(Standings, OnEqualDistancesThePlayerLeadsAndWearsTheCrown) {
    OpponentScene s;
    // The player and the first two opponents are all 30 away, so only the tie rule can put the
    // player first.
    Standings st = race(s, 70, {70, 70, 10});
    s.go();
    s.w.step();
    EXPECT_EQ(st.board->rankPlayer, 1);
    EXPECT_EQ(st.suffix->text, "st");
    EXPECT_TRUE(s.racer->crown->activeSelf());
    EXPECT_EQ(crownsShown(s, st), 1);
}

TEST(Standings, TheCrownPassesWithTheLeadOneAtATime) {
    OpponentScene s;
    // The player is 50 away and the opponents 40 and 80, so field[0] leads and the player is
    // second.
    Standings st = race(s, 50, {60, 20});
    s.go();
    s.w.step();
    EXPECT_TRUE(st.field[0]->crown->activeSelf());
    EXPECT_EQ(st.rank->text + st.suffix->text, "2nd");
    // Counted after the first crown is already given, so the final check sees just the two changes
    // of leader that follow.
    const std::size_t before = s.w.engine.log().count("CHANGECHARACTER");
    // At 70 the player is 30 away against 40 for field[0], which takes the lead.
    moveTo(s.racer->transform(), 70);
    s.w.step();
    EXPECT_TRUE(s.racer->crown->activeSelf());
    EXPECT_EQ(st.rank->text + st.suffix->text, "1st");
    EXPECT_EQ(crownsShown(s, st), 1);
    // Now field[1] is 10 away against the player's 30. The second frame keeps the same leader and
    // must not add another log entry.
    moveTo(st.field[1]->transform(), 90);
    s.w.step();
    s.w.step();
    EXPECT_TRUE(st.field[1]->crown->activeSelf());
    EXPECT_EQ(crownsShown(s, st), 1);
    EXPECT_EQ(s.w.engine.log().count("CHANGECHARACTER"), before + 2) << "once per change of leader";
}

TEST(Standings, NothingChangesBeforeGoOrAfterTheFirstArrival) {
    OpponentScene s;
    Standings st = race(s, 50, {60, 20});
    s.w.step(3);
    EXPECT_EQ(crownsShown(s, st), 0);
    EXPECT_EQ(st.rank->text, "");
    EXPECT_EQ(st.board->saveRankPlayer, 0);
    s.go();
    s.w.step();
    EXPECT_EQ(st.rank->text, "2");
    // Set before the move: at z 95 the player would be 5 away against 40 and rank first, so a text
    // that stays "2" shows the ranking has stopped.
    s.level->winer = true;
    moveTo(s.racer->transform(), 95);
    s.w.step();
    EXPECT_EQ(st.rank->text, "2") << "the finish order counts from now on";
    EXPECT_TRUE(st.field[0]->crown->activeSelf());
}

TEST(Standings, ARacerThatIsOutRanksBehindEveryRacerStillRunning) {
    // The player at z 80, A at 75 and B at 60. The one put out is then carried to z 98, nearer the standings
    // point than anybody: where a knock from behind throws it, or where it sinks.
    enum class Out { KnockedOut, Fell, SplineKindKnockedOut, PlayerFell };
    struct Case {
        const char* what;
        Out out;
        const char* rank;
        int crowned; // -1 the player, else the opponent's index
    };
    // With A out, the player is 20 away and B 40, so the player stays first. With the player out,
    // A at 25 and B at 40 go ahead and the player drops to third. By position alone, whoever
    // stands at z 98 would lead in each case.
    const Case cases[] = {
        {"knocked out from behind", Out::KnockedOut, "1st", -1},
        {"fallen", Out::Fell, "1st", -1},
        {"a spline-path opponent knocked out", Out::SplineKindKnockedOut, "1st", -1},
        {"the player fallen", Out::PlayerFell, "3rd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpponentScene s;
        Standings st = race(s, 80, {75, 60});
        aiScript& a = *st.field[0];
        auto* spline = a.object().getComponent<aiScript2>();
        // The opponent carries both scripts. This case swaps which one is enabled before the
        // start, so the race runs with aiScript2 in charge.
        if (c.out == Out::SplineKindKnockedOut) {
            a.setEnabled(false);
            spline->setEnabled(true);
            s.w.step();
        }
        s.go();
        s.w.step();
        // Fixes the starting order, 20 against 25 and 40, so that a later change can come only
        // from the racer put out.
        ASSERT_EQ(st.rank->text + st.suffix->text, "1st");
        const Vec3 behindA = a.transform().position() - Vec3(0, 0, 1);
        Transform* carried = &a.transform();
        switch (c.out) {
        case Out::KnockedOut: a.eventBoxing(behindA); break;
        case Out::Fell: a.isDie = a.isFailWater = true; break;
        case Out::SplineKindKnockedOut: spline->eventBoxing(behindA); break;
        case Out::PlayerFell:
            s.racer->isDie = true;
            carried = &s.racer->transform();
            break;
        }
        // Moved after being put out and before the next frame, so the board first sees the new
        // position together with the out state.
        moveTo(*carried, 98);
        s.w.step();
        EXPECT_EQ(st.rank->text + st.suffix->text, c.rank);
        // The sign has to be tested before the cast, since -1 as a size_t would be a huge index.
        if (c.crowned < 0) EXPECT_TRUE(s.racer->crown->activeSelf());
        else EXPECT_TRUE(st.field[static_cast<std::size_t>(c.crowned)]->crown->activeSelf());
        EXPECT_EQ(crownsShown(s, st), 1);
    }
}
