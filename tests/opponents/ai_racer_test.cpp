// The path-finding opponent in a small hand-built race: its probe and the speed that follows a surface
// change, bridging and the empty-handed jump, the water, path-change boxes, pickups, knock-outs given and
// taken, and both finish sequences with their rank-board rows.
#include "tests/opponents/opponent_scene.h"

#include "core/GameManager.h"
#include "platform/nav/nav_system.h"
#include "values/tags.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::OpponentScene;

namespace {

// Touched by hand: it lies well away from the opponent, so the physics never reports it as well.
Object& pickup(OpponentScene& s, const char* tag) {
    Object& o = s.w.create(tag);
    o.setTag(tag);
    o.transform().setPosition({30, 0, 30});
    // Tests pass this collider to onTriggerEnter themselves, so a pickup is touched at the exact
    // moment a test chooses and as often as it calls.
    o.addComponent<BoxCollider>().setTrigger(true);
    return o;
}

} // namespace

// --- Running ---------------------------------------------------------------------------------------

TEST(OpponentProbe, TheSpeedFollowsASurfaceChangeHalfASecondLater) {
    OpponentScene s;
    s.island({0, 0, 0}, {6, 6}, tag::bridge);
    s.island({20, 0, 0}, {6, 6}, tag::Ground);
    aiScript& ai = s.opponent({0, 0, 0});
    s.go();
    s.w.step();
    EXPECT_TRUE(ai.inBridge);
    EXPECT_EQ(ai.speed(), 6) << "the first running frame starts at the normal speed";
    EXPECT_FALSE(ai.isStopped());
    // The two waits bracket the half second: at 0.4 s after the first running frame the speed is
    // still 6, and at 0.6 s it is 9.
    s.w.stepSeconds(0.4f);
    EXPECT_EQ(ai.speed(), 6);
    EXPECT_FALSE(ai.isItemBoxing);
    s.w.stepSeconds(0.2f);
    EXPECT_EQ(ai.speed(), 9);
    EXPECT_TRUE(ai.isItemBoxing) << "armed exactly while it runs at its fast speed";
    EXPECT_TRUE(ai.runfast->isEmitting());
    // Standing on the same surface schedules nothing more.
    s.w.step();
    // The delayed change is an invoke pending by name. A racer that scheduled it again on an
    // unchanged surface would still have one waiting here.
    EXPECT_FALSE(ai.isInvoking("runFast"));

    // This is the centre of the second island, so the next step's probe finds the other surface.
    // The flags swap in that step, while the speed stays 9 until the delay has passed.
    ai.transform().setPosition({20, 0, 0});
    s.w.step();
    EXPECT_TRUE(ai.inGround);
    EXPECT_FALSE(ai.inBridge);
    EXPECT_EQ(ai.speed(), 9);
    s.w.stepSeconds(0.55f);
    EXPECT_EQ(ai.speed(), 6);
    EXPECT_FALSE(ai.isItemBoxing);
}

TEST(OpponentProbe, NothingHappensBeforeGoOrWhileTheGameIsPaused) {
    OpponentScene s;
    s.island({0, 0, 0}, {6, 6}, tag::bridge);
    aiScript& ai = s.opponent({0, 0, 0});
    s.w.stepSeconds(1);
    EXPECT_FALSE(ai.isStartGame);
    EXPECT_TRUE(ai.isStopped()) << "the agent waits for \"GO!\"";
    Time::setTimeScale(0);
    // The start is given while time stands still. It is not lost: the first step after the scale
    // goes back to 1 picks it up, with no second call to go().
    s.go();
    s.w.stepSeconds(1);
    EXPECT_FALSE(ai.isStartGame);
    // The scale is set through a static call rather than on the scene, so put it back to 1 in any
    // test that changes it.
    Time::setTimeScale(1);
    s.w.step();
    EXPECT_TRUE(ai.isStartGame);
}

TEST(OpponentPlanks, AGapIsBridgedOnePlankPerFrameAndTheLaidPlankCarriesTheProbe) {
    OpponentScene s;
    aiScript& ai = s.opponent({0, 0, 0}, 5);
    ASSERT_EQ(ai.plankCount(), 5);
    // On the back a plank is worn smaller than laid, as every racer wears it.
    EXPECT_LT(ai.parentWoodPanel->child(0)->localScale().x, 0.9f);
    // There is no island in this scene, so the probe has nothing under it from the first running
    // frame and the opponent must bridge at once: one of its five planks is laid and four remain.
    s.go();
    s.w.step();
    EXPECT_EQ(s.laidCount(), 1);
    EXPECT_EQ(ai.plankCount(), 4);
    Transform* laid = s.laid->child(0);
    EXPECT_EQ(laid->object().layer(), 9);
    EXPECT_FLOAT_EQ(laid->localScale().x, 1.0f) << "laid full size";
    EXPECT_TRUE(laid->object().getComponent<BoxCollider>()->enabled());
    EXPECT_NEAR(laid->position().z, ai.posBuildBridge->position().z, 1e-4f);
    s.w.step(3);
    EXPECT_EQ(s.laidCount(), 1) << "the probe stands on the laid plank: no further step is needed";
    EXPECT_FALSE(ai.isBulding);
    EXPECT_EQ(ai.countPanelBuild, 0);
}

TEST(OpponentPlanks, APlankCollectedAfterALaidOneTakesItsSlot) {
    for (int n : {2, 3, 5}) {
        OpponentScene s;
        aiScript& ai = s.opponent({0, 0, 0}, n);
        // The height of the topmost plank before one is laid. For a stack of 3 that is child 2:
        // laying leaves two, collecting makes three again, and the new child 2 must sit at the
        // same height, with neither a gap nor an overlap. Both methods are called directly,
        // without a step, so nothing else touches the stack.
        const float topY = ai.parentWoodPanel->child(n - 1)->localPosition().y;
        ai.buildBridge();
        ai.carryWoodPanels();
        ASSERT_EQ(ai.plankCount(), n);
        EXPECT_NEAR(ai.parentWoodPanel->child(n - 1)->localPosition().y, topY, 1e-4f) << "stack of " << n;
    }
}

TEST(OpponentPlanks, EmptyHandedOverTheWaterItJumpsOnceAndIsOutWhenItSinks) {
    OpponentScene s;
    // The water volume is a trigger the probe looks through: the sink test cannot wait for a hit on it.
    Object& water = s.w.create("Water");
    water.setTag(tag::water);
    water.transform().setPosition({0, -2.5f, 0});
    water.addComponent<BoxCollider>(Vec3(40, 3.6f, 40)).setTrigger(true);
    aiScript& ai = s.opponent({0, 0, 0});
    s.go();
    ai.rb->setVelocity(Vec3(0, 0, 9)); // running on at its bridge speed when the stack runs out
    s.w.step();
    EXPECT_TRUE(ai.isJump);
    EXPECT_FALSE(ai.inGround || ai.inBridge);
    // The agent lets go as the spline kind's mover does: the hop goes up, not on across the gap onto the
    // island beyond.
    EXPECT_TRUE(ai.isStopped());
    // The body was given 9 along z just before the step, so a zero here shows that the jump
    // cleared it. For a body at rest the check would prove nothing.
    EXPECT_EQ(ai.rb->velocity().x, 0);
    EXPECT_EQ(ai.rb->velocity().z, 0);
    EXPECT_TRUE(ai.rb->useGravity());
    EXPECT_EQ(ai.rb->constraints(), RigidbodyConstraints::FreezeRotation);
    s.w.step();
    const float up = ai.rb->velocity().y;
    // An impulse divided by the mass is the change in speed, so the expected value follows the
    // body's mass. The tolerance leaves room for what gravity takes off within the step.
    EXPECT_NEAR(up, 12 / ai.rb->mass(), 0.5f) << "an impulse of 12 up";
    s.w.step(5);
    // Had the jump fired again in these five steps, the upward speed would have been renewed
    // instead of falling.
    EXPECT_LT(ai.rb->velocity().y, up - 0.5f) << "no second jump while the probe finds nothing";
    ASSERT_TRUE([&] {
        // Waits for the sink test to put the racer out, for 300 steps at the most. The surrounding
        // assertion ends the test if that does not happen, so the checks below never read a racer
        // that is still falling.
        for (int i = 0; i < 300 && !ai.isDie; ++i) s.w.step();
        return ai.isDie;
    }());
    EXPECT_TRUE(ai.isFailWater);
    EXPECT_LT(ai.transform().position().y, -1.8f);
    EXPECT_TRUE(ai.isStopped());
    EXPECT_EQ(ai.playerAnim->getFloat("RunningSpeed"), 0);
    EXPECT_EQ(s.pool->countActiveFalse, 1);
    EXPECT_TRUE(ai.fallWater);
    s.w.stepSeconds(1.3f);
    EXPECT_EQ(s.pool->countActiveFalse, 0) << "the splash goes back to the pool";
    EXPECT_EQ(s.laidCount(), 0);
}

TEST(OpponentPlanks, APlankTouchedInTheJumpStaysWhereItLies) {
    OpponentScene s;
    s.island({0, 0, 0}, {6, 6});
    aiScript& ai = s.opponent({0, 0, 0});
    Object& brick = pickup(s, tag::brick);
    // The flag is set by hand and is the one difference between the two touches. The refused touch
    // leaves the brick active, which is why the same brick can be offered again.
    ai.isJump = true;
    ai.onTriggerEnter(*brick.getComponent<BoxCollider>());
    EXPECT_TRUE(brick.activeSelf());
    EXPECT_EQ(ai.plankCount(), 0);
    ai.isJump = false;
    ai.onTriggerEnter(*brick.getComponent<BoxCollider>());
    EXPECT_FALSE(brick.activeSelf());
    EXPECT_EQ(ai.plankCount(), 1);
}

// --- Path-change boxes -----------------------------------------------------------------------------

TEST(OpponentPathChange, TheBoxActsOnlyWhileTheOpponentIsNearerTheFinishThanThePlayer) {
    struct Case {
        const char* what;
        float opponentZ, playerZ;
        bool opens;
    };
    // The finish lies towards larger z, so 60 against 40 means the opponent is nearer to it. The
    // comparison is strict: at 50 against 50 the box does nothing.
    const Case cases[] = {
        {"opponent ahead", 60, 40, true},
        {"player ahead", 40, 60, false},
        {"level", 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpponentScene s;
        aiScript& ai = s.opponent({0, 0, c.opponentZ});
        s.racer->transform().setPosition({0, 0, c.playerZ});
        s.w.step();
        // Opening a path switches off the box's parent, not just the box, so the check below looks
        // at the holder.
        Object& holder = s.w.create("PathChange");
        Object& box = s.w.create("Box", holder);
        box.setTag(tag::boxChangePath);
        auto& trigger = box.addComponent<BoxCollider>();
        trigger.setTrigger(true);
        ai.onTriggerEnter(trigger);
        EXPECT_EQ(!holder.activeSelf(), c.opens);
    }
}

// --- Pickups ---------------------------------------------------------------------------------------

TEST(OpponentPickups, TwoSpeedPickupsKeepTheFastSpeedUntilFiveSecondsAfterTheSecond) {
    OpponentScene s;
    s.island({0, 0, 0}, {6, 6});
    aiScript& ai = s.opponent({0, 0, 0});
    s.go();
    // Lets a speed change from the surface, which takes half a second, run out first. The 9 seen
    // right after the touch can then come from the pickup alone.
    s.w.stepSeconds(0.6f);
    Object& item = pickup(s, tag::itemSpeed);
    ai.onTriggerEnter(*item.getComponent<BoxCollider>());
    EXPECT_EQ(ai.speed(), 9);
    EXPECT_TRUE(ai.isItemSpeed);
    EXPECT_FALSE(item.activeSelf()) << "hidden for 2 seconds";
    s.w.stepSeconds(2.1f);
    EXPECT_TRUE(item.activeSelf());
    s.w.stepSeconds(1.0f);
    ai.onTriggerEnter(*item.getComponent<BoxCollider>());
    // The second touch came 3.1 s after the first, so this wait ends 7.9 s after the first and 4.8
    // s after the second. A first countdown still running would have dropped the speed at 5 s; the
    // next 0.3 s passes the second one's end.
    s.w.stepSeconds(4.8f);
    EXPECT_EQ(ai.speed(), 9) << "the first countdown was replaced by the second";
    s.w.stepSeconds(0.3f);
    EXPECT_EQ(ai.speed(), 6);
    EXPECT_FALSE(ai.isItemSpeed);
}

TEST(OpponentPickups, AGloveArmsARacerAtNormalSpeedOnlyUntilItsNextFrame) {
    OpponentScene s;
    s.island({0, 0, 0}, {6, 6});
    aiScript& ai = s.opponent({0, 0, 0});
    s.go();
    s.w.stepSeconds(0.6f);
    Object& glove = pickup(s, tag::itemBoxing);
    ai.onTriggerEnter(*glove.getComponent<BoxCollider>());
    EXPECT_TRUE(ai.isItemBoxing);
    // The armed flag is worked out again from the speed on a running frame, and at the normal
    // speed that clears what the glove set.
    s.w.step();
    EXPECT_FALSE(ai.isItemBoxing);
}

// --- Knock-outs ------------------------------------------------------------------------------------

TEST(OpponentKnockOut, TheOpponentIsThrownAwayFromItsAttackerAndNeverRunsAgain) {
    OpponentScene s;
    s.island({0, 0, 0}, {10, 10});
    aiScript& ai = s.opponent({0, 0, 0}, 3);
    s.go();
    s.w.step();
    ai.eventBoxing(Vec3(-3, 0.5f, -4));
    // The argument is the attacker's position, so the throw points from there to the opponent at
    // the origin. The length of (3, -0.5, 4) is about 5.02, which gives roughly 5.97 along x and
    // 7.96 along z. The downward part is dropped in favour of the fixed 13.
    const Vec3 d = glm::normalize(Vec3(3, -0.5f, 4));
    EXPECT_TRUE(ai.isDie);
    EXPECT_TRUE(ai.isStopped());
    EXPECT_NEAR(ai.rb->velocity().x, 10 * d.x, 1e-3f);
    EXPECT_NEAR(ai.rb->velocity().y, 13, 1e-3f) << "vertical 13, whatever the attacker's height";
    EXPECT_NEAR(ai.rb->velocity().z, 10 * d.z, 1e-3f);
    EXPECT_TRUE(ai.rb->useGravity());
    EXPECT_EQ(ai.rb->constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_FALSE(ai.parentWoodPanel->object().activeSelf()) << "its planks vanish with the stack";
    EXPECT_TRUE(ai.playerAnim->isTriggerSet("Die"));
    EXPECT_TRUE(ai.jump->loop);
    for (Transform* part : ai.transform().children()) EXPECT_EQ(part->object().layer(), 13) << part->object().name();
    // Counted after the knock-out, so that a difference three seconds later can only come from a
    // racer that is already out.
    const int laid = s.laidCount();
    s.w.stepSeconds(3);
    EXPECT_EQ(s.laidCount(), laid) << "out of the race: no more bridging";
    EXPECT_LT(ai.transform().position().y, -1.8f) << "its parts fall through the island";
}

TEST(OpponentKnockOut, AnArmedOpponentKnocksOutAnotherUnlessEitherHasFinished) {
    struct Case {
        const char* what;
        bool armed, attackerFinished, targetFinished;
        bool knocked;
    };
    const Case cases[] = {
        {"armed", true, false, false, true},
        {"unarmed", false, false, false, false},
        {"attacker finished", true, true, false, false},
        {"target finished", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpponentScene s;
        s.island({0, 0, 0}, {10, 10});
        aiScript& attacker = s.opponent({0, 0, 0});
        // Half a unit further along z, so the throw points straight along z and its horizontal
        // speed of 10 shows up whole in that component.
        aiScript& target = s.opponent({0, 0, 0.5f}, 0, "AI/Opponent1");
        attacker.isItemBoxing = c.armed;
        attacker.isFinish = c.attackerFinished;
        target.isFinish = c.targetFinished;
        // The contact is reported to the attacker alone, and no step runs after the flags are set,
        // so the outcome rests on this one call.
        attacker.onTriggerEnter(OpponentScene::colliderOf(target));
        EXPECT_EQ(target.isDie, c.knocked);
        EXPECT_FALSE(attacker.isDie);
        if (c.knocked) EXPECT_GT(target.rb->velocity().z, 9.9f) << "thrown away from the attacker";
    }
}

// --- The finish ------------------------------------------------------------------------------------

TEST(OpponentFinish, TheWinnerShowsItsPlanksAsCoinsFacesTheCameraAndThrowsThemForward) {
    OpponentScene s;
    s.island({0, 0, 0}, {10, 10});
    aiScript& ai = s.opponent({0, 0, 0}, 4);
    ai.nameCharacter = "Ola";
    s.go();
    s.w.step();
    ai.moveposEndWin(Vec3(0, 0, 6), Vec3(-10, 1.5f, 6));
    EXPECT_EQ(ai.cointCharacter, 4);
    EXPECT_TRUE(s.level->winer);
    EXPECT_FALSE(ai.startGame);
    EXPECT_EQ(ai.speed(), 0);
    ASSERT_EQ(s.rankRows(), 1);
    EXPECT_EQ(s.rowText(0, "Name"), "Ola");
    EXPECT_EQ(s.rowText(0, "Coins"), "4");
    s.w.stepSeconds(1.1f);
    EXPECT_NEAR(glm::distance(ai.transform().position(), Vec3(0, 0, 6)), 0, 0.02f);
    // The point lies 10 away along -x and 1.5 up. Looking straight at it would give a forward x of
    // about -0.989 and miss this limit, so the turn has to ignore the height and stay level.
    EXPECT_LT(ai.transform().forward().x, -0.99f) << "faces the point the finish line gives";
    EXPECT_EQ(ai.rb->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(ai.coliderAi->isTrigger());
    ASSERT_EQ(ai.plankCount(), 4) << "the planks stay children of the stack";
    // A plank whose body is not kinematic is moved by the physics, even though it is still a child
    // of the stack.
    for (Transform* plank : ai.parentWoodPanel->children())
        EXPECT_FALSE(plank->object().getComponent<Rigidbody>()->isKinematic());
}

TEST(OpponentFinish, ALaterArrivalWithNoPlanksShowsNoCoinsAndTurnsToTheWinner) {
    OpponentScene s;
    aiScript& ai = s.opponent({0, 0, 0});
    ai.nameCharacter = "Ruth";
    // Fills the first row by hand, as if a winner had already arrived. The opponent then gets row
    // index 1, which its animator sees as rank 2.
    s.board->setInfoRank(0, "Winner", 7, false);
    ai.moveposEndLose(Vec3(4, 0, 6), Vec3(4, 0, 30));
    EXPECT_EQ(ai.cointCharacter, 0);
    EXPECT_FALSE(s.level->winer) << "only the winning sequence freezes the standings";
    EXPECT_TRUE(ai.rb->isKinematic());
    ASSERT_EQ(s.rankRows(), 2);
    EXPECT_EQ(s.rowText(1, "Name"), "Ruth");
    EXPECT_EQ(s.rowText(1, "Coins"), "0");
    s.w.stepSeconds(1.05f);
    EXPECT_NEAR(glm::distance(ai.transform().position(), Vec3(4, 0, 6)), 0, 0.02f);
    EXPECT_FLOAT_EQ(ai.playerAnim->getFloat("Rank"), 2);
    // With the 1.05 s before it, this covers about a second of moving to the end place and the two
    // seconds of turning that follow.
    s.w.stepSeconds(2.1f);
    EXPECT_GT(ai.transform().forward().z, 0.99f) << "turned over 2 seconds to the winner's place";
}

TEST(OpponentFinish, AFinishedOpponentKeepsTheFacingItsSequenceGaveIt) {
    // Both sequences turn it to face -x, away from a path that still runs on along +z.
    for (bool winner : {true, false}) {
        SCOPED_TRACE(winner ? "the winner's sequence" : "a later arrival's");
        OpponentScene s;
        s.island({0, 0, 50}, {20, 120});
        NavGeometry ground;
        // The walkable box matches the island, running from z -10 to 110 with its top at y 0. The
        // agent needs a real path here, since without one nothing would pull its facing back to +z
        // and the test would pass for the wrong reason.
        ground.walkable = {{{0, -0.5f, 50}, {20, 1, 120}}};
        s.w.engine.subsystem<NavSystem>().setMesh(NavMesh::build(ground, nullptr));
        aiScript& ai = s.opponent({0, 0, 0});
        s.go();
        s.w.stepSeconds(1);
        ASSERT_TRUE(ai.hasPath());
        ASSERT_GT(ai.transform().forward().z, 0.99f) << "running for the finish target";
        const Vec3 end = ai.transform().position() + Vec3(4, 0, 2);
        if (winner) ai.moveposEndWin(end, end + Vec3(-10, 1.5f, 0));
        else ai.moveposEndLose(end, end + Vec3(-10, 0, 0));
        EXPECT_TRUE(ai.isStopped());
        // Longer than either sequence, the later arrival's taking about three seconds, so an agent
        // still steering would have time to turn the racer back afterwards.
        s.w.stepSeconds(5);
        EXPECT_LT(ai.transform().forward().x, -0.999f) << "the agent no longer turns it back to its path";
    }
}
