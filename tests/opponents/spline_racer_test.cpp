// The spline-path opponent in a small hand-built race: its one path switch (only when the player leads at
// a switch waypoint, only for a listed spline index, at most once), its speed and arming through the mover,
// the empty-handed jump over the water with the push along +Z and the fall into the water volume, an "ai"
// collider as ground, knock-outs across the two kinds, its ungated finish, and no place for one that is out.
#include "tests/opponents/opponent_scene.h"

#include "opponents/eventLoadAi.h"
#include "race/finalWin.h"
#include "values/tags.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::OpponentScene;

namespace {

// A straight path along +z from (0, 0, 0): waypoints at z 0, 5, 10, 20, 30.
const std::vector<Vec3> kOwnPath = {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};

// Adds a roster, free paths and spline-path opponents to OpponentScene. Tests first make the paths
// and register the switches, then create the opponent, then call go(). Its opponent() hides the
// base class's function of the same name, so a path-finding opponent has to be asked for as
// OpponentScene::opponent.
struct SplineRace : OpponentScene {
    eventLoadAi* roster = nullptr;

    SplineRace() {
        // A roster with no slots of its own: the test hands out paths and switches itself.
        roster = &w.create("Roster").addComponent<eventLoadAi>();
        // Lets the roster start before a test fills its lists or creates an opponent.
        w.step();
    }

    WaypointPath& path(const std::vector<Vec3>& points) {
        auto& p = w.create("Path").addComponent<WaypointPath>();
        p.localPoints = points;
        return p;
    }

    // A started spline-path opponent with spline index `idAi2` on `points`, `planks` on its back, running
    // 6 and 9 (and 6 from the start, as the template authors it).
    aiScript2& opponent(const std::vector<Vec3>& points, int idAi2 = 0, int planks = 0) {
        Object& slot = w.create("Slot", slots->object());
        // The slot stands on the first waypoint, so the opponent begins on its path; `points` must
        // therefore not be empty.
        slot.transform().setPosition(points.front());
        Object* o = w.engine.resources().instantiate("AI/Opponent0", &slot.transform());
        auto* ai = o->getComponent<aiScript2>();
        ai->speedNormal = 6;
        ai->speedFast = 9;
        // Index and speeds are set before the component is enabled, so they are in place when the
        // opponent starts in the step below. The planks come after that step, onto a started
        // opponent.
        ai->idAi2 = idAi2;
        ai->setEnabled(true);
        SplineMover& mover = *ai->pathMover.get();
        mover.setEnabled(true);
        mover.setSpeed(6);
        mover.setPath(&path(points));
        w.step();
        for (int i = 0; i < planks; ++i) ai->carryWoodPanels();
        return *ai;
    }

    // Gives spline index `idAi2` a list of (waypoint, path) pairs. With `mayswitch` false the
    // pairs are stored but the index stays out of idAiSetPath, which leaves the opponent without
    // the ability. Call it before opponent(): isSetPath already reflects the list when that
    // returns.
    void switches(int idAi2, std::vector<std::pair<int, WaypointPath*>> list, bool mayswitch = true) {
        // Grows the list just far enough to be indexed: index 0 on an empty list resizes it to 1.
        // A larger list is left alone, so entries added earlier survive.
        if (roster->selectPathExtra.size() <= static_cast<std::size_t>(idAi2))
            roster->selectPathExtra.resize(idAi2 + 1);
        for (auto [at, p] : list)
            roster->selectPathExtra[idAi2].ingredientChangePathAi.push_back({Ref<WaypointPath>(p), at});
        if (mayswitch) roster->idAiSetPath.push_back(idAi2);
    }

    // Steps until the opponent reaches waypoint 1 of kOwnPath (z 5) or has switched away from it.
    void runToTheSwitchWaypoint(aiScript2& ai) {
        // Testing isSetPath as well matters because the mover reports waypoint -1 while it joins a
        // new path, so waiting for the waypoint alone could run past the switch. An opponent that
        // may not switch has isSetPath false from the start, and the loop ends without a step.
        for (int i = 0; i < 120 && ai.isSetPath && ai.pathMover->currentPoint() < 1; ++i) w.step();
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with its own checks.
        ASSERT_TRUE(ai.pathMover->currentPoint() == 1 || !ai.isSetPath);
    }
};

} // namespace

// --- Path switches ---------------------------------------------------------------------------------

TEST(SplinePathSwitch, OnlyWhenThePlayerIsNearerTheFinishAtTheSwitchWaypoint) {
    struct Case {
        const char* what;
        float playerZ; // the finish target is at z 100
        bool listed;   // the spline index is in idAiSetPath
        bool switches;
    };
    // At waypoint 1 the opponent is at z 5, 95 from the finish. A player at z 60 is 40 away and
    // leads; one at z -50 is 150 away and trails.
    const Case cases[] = {
        {"player ahead", 60, true, true},
        {"opponent ahead", -50, true, false},
        {"player ahead, index not listed", 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplineRace s;
        s.island({0, 0, 15}, {30, 40});
        WaypointPath& other = s.path({{0, 0, 5}, {6, 0, 12}, {6, 0, 30}});
        s.switches(0, {{1, &other}}, c.listed);
        aiScript2& ai = s.opponent(kOwnPath, 0);
        // The player is placed before go(), so the comparison at the waypoint already sees the
        // intended order.
        s.racer->transform().setPosition({0, 0, c.playerZ});
        EXPECT_EQ(ai.isSetPath, c.listed);
        s.go();
        s.runToTheSwitchWaypoint(ai);
        s.w.step();
        EXPECT_EQ(ai.pathMover->path() == &other, c.switches);
        EXPECT_EQ(s.w.logged("CHANGE"), c.switches);
        // The finish lies straight ahead at z 100, so the distance is practically 100 minus z; the
        // tolerance covers the movement within a frame and the slight bend of a switch.
        if (c.listed) EXPECT_NEAR(ai.distanceAiToEnd, 100 - ai.transform().position().z, 0.2f);
        s.w.stepSeconds(3);
        // The own path stays at x 0 and the other one leads to x 6, so x 3 separates them. For the
        // unlisted index these three seconds are also what carries the opponent past the waypoint,
        // since the helper returned at once.
        EXPECT_EQ(ai.transform().position().x > 3, c.switches) << "and it runs the other way";
    }
}

TEST(SplinePathSwitch, APlayerWhoOvertakesWhileTheOpponentIsStillAtTheWaypointSendsItTheOtherWay) {
    SplineRace s;
    s.island({0, 0, 15}, {30, 40});
    WaypointPath& other = s.path({{0, 0, 5}, {6, 0, 12}, {6, 0, 30}});
    s.switches(0, {{1, &other}});
    aiScript2& ai = s.opponent(kOwnPath, 0);
    // The player starts behind, so reaching the waypoint does not switch the path and the ability
    // is still unspent when the player is moved ahead.
    s.racer->transform().setPosition({0, 0, -50});
    s.go();
    s.runToTheSwitchWaypoint(ai);
    s.w.step(10);
    ASSERT_EQ(ai.pathMover->currentPoint(), 1) << "still between waypoints 1 and 2";
    EXPECT_NE(ai.pathMover->path(), &other);
    const Vec3 before = ai.transform().position();
    // At z 90 the player is 10 from the finish and leads. The mover still reports waypoint 1, and
    // the next step switches: the comparison is repeated while the opponent is between waypoints,
    // not made just once on arrival.
    s.racer->transform().setPosition({0, 0, 90});
    s.w.step();
    EXPECT_EQ(ai.pathMover->path(), &other);
    EXPECT_FALSE(ai.isSetPath);
    // It bends off towards the new way from where it stands: never back to the waypoint behind it.
    float lastZ = before.z;
    for (int i = 0; i < 90; ++i) {
        s.w.step();
        // The small allowance is for float rounding; a real step back towards the waypoint would
        // exceed it.
        EXPECT_GE(ai.transform().position().z, lastZ - 1e-4f) << "frame " << i;
        lastZ = ai.transform().position().z;
    }
    EXPECT_GT(ai.transform().position().x, 3);
}

TEST(SplinePathSwitch, OneSwitchingFramePerRace) {
    // Two entries at waypoint 1 and one at waypoint 2 of the new path's numbering: once the first has
    // switched, the mover reads no waypoint until it joins the new path, and the ability is spent.
    SplineRace s;
    s.island({0, 0, 15}, {30, 40});
    WaypointPath& first = s.path({{0, 0, 5}, {6, 0, 12}, {6, 0, 20}, {6, 0, 30}});
    WaypointPath& second = s.path({{0, 0, 5}, {-6, 0, 12}, {-6, 0, 30}});
    WaypointPath& later = s.path({{6, 0, 20}, {0, 0, 30}});
    // All three entries belong to spline index 0. The two for waypoint 1 compete in the same frame
    // and the first in the list wins; the third would match waypoint 2 of the path that was just
    // joined.
    s.switches(0, {{1, &first}, {1, &second}, {2, &later}});
    aiScript2& ai = s.opponent(kOwnPath, 0);
    s.racer->transform().setPosition({0, 0, 90});
    s.go();
    s.runToTheSwitchWaypoint(ai);
    s.w.step();
    EXPECT_EQ(ai.pathMover->path(), &first) << "the second entry reads the index afresh: -1 while joining";
    s.w.stepSeconds(3);
    EXPECT_EQ(ai.pathMover->path(), &first) << "no further switch at a later matching waypoint";
    // Shows that the waypoint of the third entry was really reached; otherwise the path could be
    // unchanged merely because the opponent had not got that far.
    EXPECT_GE(ai.pathMover->currentPoint(), 2);
}

// --- Speed and arming ------------------------------------------------------------------------------

TEST(SplineRacerSpeed, ABridgeArmsItHalfASecondAfterSteppingOnAndAGloveNever) {
    SplineRace s;
    s.island({0, 0, 2}, {6, 4});
    s.island({0, 0, 30}, {6, 52}, "bridge");
    aiScript2& ai = s.opponent({{0, 0, 0}, {0, 0, 50}}, 0);
    s.go();
    s.w.step();
    EXPECT_EQ(ai.pathMover->speed(), 6) << "the template's speed until the first surface change";
    EXPECT_TRUE(ai.pathMover->isMoving());
    Object& glove = s.w.create("itemBoxing");
    glove.setTag(tag::itemBoxing);
    // Far off the path at x 30, so the opponent cannot touch it by running; the contact comes from
    // the direct call alone.
    glove.transform().setPosition({30, 0, 30});
    ai.onTriggerEnter(glove.addComponent<BoxCollider>());
    EXPECT_FALSE(ai.isItemBoxing) << "a glove does not arm this kind";
    EXPECT_FALSE(glove.activeSelf());
    EXPECT_EQ(ai.countDowntTimeBoxing, 0);
    for (int i = 0; i < 120 && !ai.inBridge; ++i) s.w.step();
    ASSERT_TRUE(ai.inBridge);
    // Stops at 0.45 s after the bridge was noticed; the next wait brings it to 0.55 s, so the two
    // checks enclose the half second.
    s.w.stepSeconds(0.45f);
    EXPECT_FALSE(ai.isItemBoxing);
    s.w.stepSeconds(0.1f);
    EXPECT_EQ(ai.pathMover->speed(), 9);
    EXPECT_TRUE(ai.isItemBoxing) << "armed by its fast speed";
}

TEST(SplineRacerSpeed, AnOpponentColliderUnderTheProbeCountsAsGround) {
    SplineRace s;
    // No island is built here, which leaves the other racer's box as the ground placed under the
    // probe.
    aiScript2& ai = s.opponent({{0, 0, 0}, {0, 0, 50}}, 0, 3);
    s.w.step();
    Object& other = s.w.create("OtherRacer");
    other.setTag(tag::ai);
    other.transform().setPosition(ai.rayPos->position() - Vec3(0, 0.25f, 0));
    other.addComponent<BoxCollider>(Vec3(1, 0.1f, 1));
    // Building flags and gravity are preset to the opposite of what ground contact should leave,
    // so the checks below prove that rayMethod() itself resets them.
    ai.isBulding = true;
    ai.waitBuiding = true;
    ai.rb->setUseGravity(true);
    ai.rayMethod();
    EXPECT_FALSE(ai.isBulding);
    EXPECT_FALSE(ai.waitBuiding);
    EXPECT_FALSE(ai.rb->useGravity());
    EXPECT_FALSE(ai.inGround || ai.inBridge) << "ground contact, but neither surface";
    // All three planks are still there: the contact kept the opponent from laying one.
    EXPECT_EQ(ai.plankCount(), 3);
}

// --- Planks and the water --------------------------------------------------------------------------

TEST(SplineRacerWater, OutOfPlanksItStopsJumpsIsPushedAlongZAndFallsIntoTheWater) {
    SplineRace s;
    s.island({0, 0, 1}, {6, 4});
    Object& water = s.w.create("Water");
    water.setTag(tag::water);
    water.transform().setPosition({0, -2.35f, 10});
    water.addComponent<BoxCollider>(Vec3(40, 3.3f, 40)).setTrigger(true);
    // The path runs on to z 20, well beyond the small island, so the two planks run out over the
    // water.
    aiScript2& ai = s.opponent({{0, 0, 0}, {0, 0, 20}}, 0, 2);
    s.go();
    for (int i = 0; i < 120 && !ai.isJump; ++i) s.w.step();
    ASSERT_TRUE(ai.isJump);
    EXPECT_EQ(s.laidCount(), 2) << "both planks laid first, one a frame";
    EXPECT_FALSE(ai.pathMover->isMoving());
    EXPECT_EQ(ai.pathMover->speed(), 0);
    EXPECT_EQ(ai.rb->constraints(), RigidbodyConstraints::FreezeRotation) << "its constraints are left alone";
    EXPECT_TRUE(ai.rb->useGravity());
    EXPECT_TRUE(ai.playerAnim->getBool("InJump"));
    const float z0 = ai.transform().position().z;
    s.w.step(2); // at least one physics step
    const Vec3 v = ai.rb->velocity();
    // An impulse changes the velocity by 12 / mass at once, whereas the force acts for a single
    // 0.02 s step and adds only 20 * 0.02 = 0.4, divided by the mass. The wider tolerance upwards
    // leaves room for gravity.
    EXPECT_NEAR(v.y, 12 / ai.rb->mass(), 0.5f) << "an impulse of 12 up";
    EXPECT_NEAR(v.z, 20 / ai.rb->mass() * 0.02f, 0.01f) << "a force of 20 along +Z, for one physics step";
    EXPECT_FALSE(ai.isDie) << "entering the water puts it out, not the jump";
    for (int i = 0; i < 300 && !ai.isDie; ++i) s.w.step();
    ASSERT_TRUE(ai.isDie);
    EXPECT_TRUE(ai.isFailWater);
    EXPECT_GT(ai.transform().position().z, z0);
    // One pooled object is in use, the splash; the count returns to 0 when it is handed back.
    EXPECT_EQ(s.pool->countActiveFalse, 1);
    EXPECT_EQ(s.laidCount(), 2) << "nothing more is laid";

    // A second water contact changes nothing: no second splash.
    auto* splash = ai.fallWater.get();
    // The handler is called directly to repeat the contact, whatever the physics would report for
    // a body already in the water.
    ai.onTriggerEnter(*water.getComponent<BoxCollider>());
    EXPECT_EQ(s.pool->countActiveFalse, 1);
    EXPECT_EQ(ai.fallWater.get(), splash);
    s.w.stepSeconds(1.0f);
    EXPECT_EQ(s.pool->countActiveFalse, 0) << "the splash goes back to the pool";
}

// --- Knock-outs and the finish ---------------------------------------------------------------------

TEST(SplineRacerKnockOut, EitherKindKnocksOutTheOtherWhenArmed) {
    for (bool splineAttacks : {true, false}) {
        SCOPED_TRACE(splineAttacks ? "spline attacks" : "path-finding attacks");
        SplineRace s;
        s.island({0, 0, 0}, {10, 10});
        aiScript2& spline = s.opponent({{0, 0, 0}, {0, 0, 4}}, 0, 2);
        // The path-finding opponent stands half a unit further along +Z, so the throw of the
        // spline opponent in the second round has to point along -Z.
        aiScript& pathFinding = s.OpponentScene::opponent({0, 0, 0.5f}, 0, "AI/Opponent1");
        if (splineAttacks) {
            spline.isItemBoxing = true;
            spline.onTriggerEnter(OpponentScene::colliderOf(pathFinding));
            EXPECT_TRUE(pathFinding.isDie);
            EXPECT_FALSE(spline.isDie);
            // The remaining checks look at the spline opponent as the victim, which applies only
            // to the other round.
            continue;
        }
        pathFinding.isItemBoxing = true;
        pathFinding.onTriggerEnter(*spline.coliderAi.get());
        ASSERT_TRUE(spline.isDie);
        EXPECT_FALSE(spline.pathMover->isMoving());
        EXPECT_EQ(spline.rb->constraints(), RigidbodyConstraints::FreezeRotation);
        EXPECT_NEAR(spline.rb->velocity().y, 13, 1e-3f);
        EXPECT_LT(spline.rb->velocity().z, -9.9f) << "thrown away from its attacker";
        EXPECT_FALSE(spline.parentWoodPanel->object().activeSelf());
        for (Transform* part : spline.transform().children()) EXPECT_EQ(part->object().layer(), 13);
    }
}

TEST(OpponentOut, EitherKindIsLetGoOnceOutOfSightInsteadOfFallingForEver) {
    struct Case {
        const char* what;
        bool spline;
        bool knocked; // else it runs off the island with no planks and falls into the water
    };
    const Case cases[] = {
        {"path-finding, knocked out", false, true},
        {"path-finding, fallen", false, false},
        {"spline path, knocked out", true, true},
        {"spline path, fallen", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplineRace s;
        s.island({0, 0, 0}, {4, 4});
        Object& water = s.w.create("Water");
        water.setTag(tag::water);
        water.transform().setPosition({0, -2.35f, 10});
        water.addComponent<BoxCollider>(Vec3(40, 3.3f, 40)).setTrigger(true);
        // Both kinds share opponentParts, so the checks after the fall are written once; the body
        // is fetched separately in each branch.
        opponentParts* out = nullptr;
        Rigidbody* body = nullptr;
        if (c.spline) {
            aiScript2& ai = s.opponent({{0, 0, 0}, {0, 0, 20}});
            out = &ai;
            body = ai.rb.get();
            s.go();
            s.w.step();
            // The argument is the attacker's position, not a direction: from one unit behind, the
            // throw goes forward along +Z, off the island and over the water.
            if (c.knocked) ai.eventBoxing(Vec3(0, 0, -1));
        } else {
            aiScript& ai = s.OpponentScene::opponent({0, 0, 0});
            ai.setDestination(Vec3(0, 0, 20));
            out = &ai;
            body = ai.rb.get();
            s.go();
            s.w.step();
            if (c.knocked) ai.eventBoxing(Vec3(0, 0, -1));
            else ai.transform().setPosition({0, 0, 3}); // off the island, over the water
        }
        s.w.stepSeconds(8);
        ASSERT_TRUE(out->isDie);
        const Vec3 at = body->transform().position();
        EXPECT_LT(at.y, kOutOfSightHeight);
        // The body falls in steps, so it is caught somewhat below the limit; less than one unit
        // below means it was stopped promptly.
        EXPECT_GT(at.y, kOutOfSightHeight - 1) << "let go as it passed out of sight";
        EXPECT_TRUE(body->isKinematic());
        for (Transform* part : body->transform().children())
            EXPECT_EQ(part->object().layer(), content::kKnockedOutLayer) << "nothing sinking after it lands on it";
        s.w.stepSeconds(2);
        // Exact equality is intended: a kinematic body is no longer moved by gravity or leftover
        // velocity, so not even a small drift is accepted.
        EXPECT_EQ(body->transform().position(), at) << "it stays there";
    }
}

TEST(SplineRacerFinish, AnOpponentThatIsOutTakesNoPlaceWhenItDriftsOverTheLine) {
    enum class Out { No, Knocked, Fell };
    for (Out out : {Out::No, Out::Knocked, Out::Fell}) {
        SCOPED_TRACE(out == Out::No ? "running" : out == Out::Knocked ? "knocked out" : "fallen");
        SplineRace s;
        s.island({0, 0, 0}, {10, 10});
        Object& water = s.w.create("Water");
        water.setTag(tag::water);
        water.addComponent<BoxCollider>(Vec3(1)).setTrigger(true);
        auto& line = s.w.create("Finish").addComponent<finalWin>();
        aiScript2& ai = s.opponent({{0, 0, 0}, {0, 0, 4}}, 0, 2);
        s.go();
        s.w.step();
        // The attacker's position is derived from where the opponent is now, because it has
        // already run for a frame.
        if (out == Out::Knocked) ai.eventBoxing(ai.transform().position() - Vec3(0, 0, 1));
        if (out == Out::Fell) ai.onTriggerEnter(*water.getComponent<BoxCollider>());
        // Confirms the intended state first; otherwise a missing place could not be put down to
        // the opponent being out.
        ASSERT_EQ(ai.isDie, out != Out::No);
        // The line's trigger meets its collider, wherever the throw or the fall carried it.
        line.onTriggerEnter(*ai.coliderAi.get());
        // Place 0 stands for no arrival, and indexPeople rises only for a runner that counts, so
        // one that is out does not use up a place.
        EXPECT_EQ(line.arrivalPlace(ai.object()), out == Out::No ? 1 : 0);
        EXPECT_EQ(line.indexPeople, out == Out::No ? 1 : 0);
        EXPECT_EQ(s.rankRows(), out == Out::No ? 1 : 0) << "no row on the rank board";
        EXPECT_EQ(ai.isFinish, out == Out::No);
    }
}

TEST(SplineRacerFinish, TheSequencesAreNotGatedAndStopTheMoverAtSpeedZero) {
    SplineRace s;
    s.island({0, 0, 0}, {10, 10});
    aiScript2& ai = s.opponent({{0, 0, 0}, {0, 0, 4}}, 0, 3);
    ai.nameCharacter = "Ola";
    ai.isAiScipt2 = false; // the rank-board row is written all the same
    ai.moveposEndWin(Vec3(0, 0, 6), Vec3(-10, 1.5f, 6));
    // The coins equal the three planks on its back at the finish, and the same number appears in
    // its row.
    EXPECT_EQ(ai.cointCharacter, 3);
    EXPECT_TRUE(s.level->winer);
    EXPECT_EQ(ai.pathMover->speed(), 0);
    ASSERT_EQ(s.rankRows(), 1);
    EXPECT_EQ(s.rowText(0, "Coins"), "3");
    EXPECT_EQ(ai.rb->constraints(), RigidbodyConstraints::FreezeRotation) << "not set at the start";
    s.w.stepSeconds(1.1f);
    // The first argument is where the sequence takes the opponent. After 1.1 s it stands there,
    // and only now is it frozen completely and its collider a trigger.
    EXPECT_NEAR(glm::distance(ai.transform().position(), Vec3(0, 0, 6)), 0, 0.02f);
    EXPECT_EQ(ai.rb->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(ai.coliderAi->isTrigger());

    // The second opponent gets its own lane at x 3 and no planks, hence the 0 in its row; its row
    // follows the winner's because rows fill in order of arrival.
    aiScript2& late = s.opponent({{3, 0, 0}, {3, 0, 4}}, 1);
    late.nameCharacter = "Ruth";
    late.moveposEndLose(Vec3(4, 0, 6), Vec3(0, 0, 6));
    EXPECT_TRUE(late.rb->isKinematic());
    ASSERT_EQ(s.rankRows(), 2);
    EXPECT_EQ(s.rowText(1, "Name"), "Ruth");
    EXPECT_EQ(s.rowText(1, "Coins"), "0");
}
