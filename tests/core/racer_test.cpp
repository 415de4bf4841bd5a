// The player's racer in a small hand-built race: the plank stack, bridging one plank per frame, the jump,
// the surface probe and its speed switch, climbing onto edges, falling, the camera's plank notches and the
// finish pay.
#include "tests/support/racer_scene.h"

#include "core/outer.h"
#include "core/outerBridge.h"
#include "platform/storage/prefs.h"
#include "progression/profile_keys.h"
#include "race/PlatformSpawner.h"
#include "values/tags.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pw;
using pw::test::audioCount;
using pw::test::kTestPlankBaseY;
using pw::test::kTestPlankSpacing;
using pw::test::RacerScene;

namespace {

float localY(Transform& stack, int i) { return stack.child(i)->localPosition().y; }

Object& brickAt(RacerScene& s, Vec3 at) {
    Object& b = s.w.create("Brick");
    b.setTag(tag::brick);
    b.transform().setPosition(at);
    b.addComponent<BoxCollider>(Vec3(1.2f, 0.8f, 0.7f)).setTrigger(true);
    return b;
}

} // namespace

// --- The stack -------------------------------------------------------------------------------------

TEST(PlankStack, EachPlankSitsOneSpacingAboveTheOneBelow) {
    RacerScene s;
    s.carry(10);
    ASSERT_EQ(s.carried(), 10);
    EXPECT_NEAR(s.racer->sizeYWoodPanel, kTestPlankSpacing, 1e-5f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(localY(*s.stack, i), kTestPlankBaseY + kTestPlankSpacing * i, 1e-4f) << "plank " << i;
        EXPECT_FLOAT_EQ(s.stack->child(i)->localPosition().x, 0);
        EXPECT_FLOAT_EQ(s.stack->child(i)->localPosition().z, 0);
    }
    // Carried planks never collide.
    EXPECT_FALSE(s.stack->child(3)->object().getComponent<BoxCollider>()->enabled());
}

// Laying the top plank and collecting a new one puts the new plank where the laid one was: no gap, and
// from a stack of two as well.
TEST(PlankStack, APlankCollectedAfterALaidOneTakesItsSlot) {
    for (int n : {1, 2, 3, 5}) {
        RacerScene s;
        s.carry(n);
        s.racer->buildBridge();
        ASSERT_EQ(s.carried(), n - 1);
        s.racer->carryWoodPanels();
        ASSERT_EQ(s.carried(), n);
        EXPECT_NEAR(localY(*s.stack, n - 1), kTestPlankBaseY + kTestPlankSpacing * (n - 1), 1e-4f) << "stack of " << n;
    }
}

TEST(PlankStack, ARacerInAJumpRunsThroughAPlankWithoutCollectingIt) {
    for (bool jumping : {false, true}) {
        RacerScene s;
        Object& brick = brickAt(s, Vec3(5, 0, 5));
        s.racer->isJump = jumping;
        s.racer->onTriggerEnter(*brick.getComponent<BoxCollider>());
        EXPECT_EQ(s.carried(), jumping ? 0 : 1) << "jumping " << jumping;
        EXPECT_EQ(brick.activeSelf(), jumping);
        EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "brick"), jumping ? 0 : 1);
    }
}

// --- Bridging --------------------------------------------------------------------------------------

// The build point lies behind the probe here, so the probe misses on every frame: one plank goes down per
// frame, each where the build point is, and once the stack is empty the racer jumps exactly once.
TEST(Bridge, OnePlankPerFrameWhileTheProbeMissesThenOneJump) {
    RacerScene s(Vec3(0, 0, 0));
    s.racer->speedNormal = 0;
    s.racer->posBuildBridge->setLocalPosition(Vec3(0, -0.25f, -2));
    s.carry(4);
    s.go();
    for (int frame = 1; frame <= 4; ++frame) {
        s.w.step();
        EXPECT_EQ(s.carried(), 4 - frame) << "frame " << frame;
        ASSERT_EQ(s.laidCount(), frame);
        Transform* plank = s.laid->child(frame - 1);
        EXPECT_LT(glm::distance(plank->position(), s.racer->posBuildBridge->position()), 1e-3f);
        EXPECT_EQ(plank->object().layer(), 9);
        EXPECT_TRUE(plank->object().getComponent<BoxCollider>()->enabled());
        EXPECT_FALSE(s.racer->isJump);
    }
    s.w.step();
    EXPECT_TRUE(s.racer->isJump);
    EXPECT_TRUE(s.anim->getBool("InJump"));
    EXPECT_TRUE(s.body->useGravity());
    EXPECT_NEAR(s.body->velocity().y, 12.0f / 3, 0.25f) << "an impulse of 12 on a body of mass 3";
    s.w.step(20);
    EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "jump"), 1);
    EXPECT_EQ(s.laidCount(), 4);
}

// Running off an island with planks: the bridge grows under the racer at no more than one plank per frame,
// the racer keeps its height on it and reaches the next island.
TEST(Bridge, ARacerCrossesAGapOnThePlanksItLays) {
    RacerScene s(Vec3(0, 0, -1));
    s.island(Vec3(0, 0, -5), Vec2(6, 10));
    s.island(Vec3(0, 0, 9), Vec2(6, 10)); // the gap runs from z 0 to z 4
    s.carry(30);
    s.go();
    int before = s.carried();
    bool sawBridge = false;
    for (int frame = 0; frame < 120 && s.racer->transform().position().z < 6; ++frame) {
        s.w.step();
        EXPECT_LE(before - s.carried(), 1) << "frame " << frame;
        before = s.carried();
        sawBridge |= s.racer->inBridge;
        ASSERT_FALSE(s.racer->isJump);
        EXPECT_NEAR(s.racer->transform().position().y, 0, 1e-3f);
    }
    EXPECT_TRUE(sawBridge);
    EXPECT_GT(s.racer->transform().position().z, 6);
    s.w.step(2);
    EXPECT_TRUE(s.racer->inGround);
    ASSERT_GT(s.laidCount(), 4);
    for (Transform* plank : s.laid->children()) {
        EXPECT_GT(plank->position().z, -0.5f);
        EXPECT_LT(plank->position().z, 4.5f);
    }
}

// --- The probe and the speed ---------------------------------------------------------------------------

// Ground, then a bridge piece, then ground: each change of surface brings its speed half a second later,
// and the racer is armed exactly while it runs fast.
TEST(Probe, TheSpeedFollowsASurfaceChangeHalfASecondLater) {
    RacerScene s(Vec3(0, 0, 0));
    // Each change comes more than half a second after the one before, so no earlier call is pending.
    s.island(Vec3(0, 0, 0.5f), Vec2(6, 11));          // ground up to z 6
    s.island(Vec3(0, 0, 9), Vec2(6, 6), tag::bridge); // bridge from z 6 to z 12
    s.island(Vec3(0, 0, 26), Vec2(6, 28));            // ground from z 12
    s.go();
    const float frame = s.w.frameTime;
    double onBridge = -1, fast = -1, backOnGround = -1, normal = -1;
    for (int i = 0; i < 300 && normal < 0; ++i) {
        s.w.step();
        const double t = s.w.engine.time().time;
        if (onBridge < 0 && s.racer->inBridge) onBridge = t;
        if (onBridge >= 0 && fast < 0 && s.racer->speed == 9) fast = t;
        if (fast >= 0 && backOnGround < 0 && s.racer->inGround) backOnGround = t;
        if (backOnGround >= 0 && normal < 0 && s.racer->speed == 6) normal = t;
        if (onBridge >= 0 && fast < 0) {
            EXPECT_EQ(s.racer->speed, 6) << "fast too early at " << t;
        }
    }
    ASSERT_GE(onBridge, 0);
    ASSERT_GE(fast, 0);
    ASSERT_GE(normal, 0);
    EXPECT_NEAR(fast - onBridge, 0.5, frame + 1e-4);
    EXPECT_NEAR(normal - backOnGround, 0.5, frame + 1e-4);
    EXPECT_GE(fast - onBridge, 0.5 - 1e-4);
    s.w.step();
    EXPECT_FALSE(s.racer->isItemBoxing);
}

TEST(Probe, ARacerOnABridgeIsArmedOnceItRunsFast) {
    RacerScene s(Vec3(0, 0, 0));
    s.island(Vec3(0, 0, 20), Vec2(6, 60), tag::bridge);
    s.go();
    s.w.stepSeconds(0.4f);
    EXPECT_TRUE(s.racer->inBridge);
    EXPECT_FALSE(s.racer->isItemBoxing);
    s.w.stepSeconds(0.3f);
    EXPECT_EQ(s.racer->speed, 9);
    EXPECT_TRUE(s.racer->isItemBoxing);
    EXPECT_GT(audioCount(s.w.engine, AudioEvent::Kind::Play, "RunBridge"), 0);
}

// --- The runner ------------------------------------------------------------------------------------------

// A touch turns nothing in its first twentieth of a second; a drag held longer turns the racer.
TEST(Steering, ATouchTurnsTheRacerOnlyOnceItIsHeldPastAFewFrames) {
    RacerScene s(Vec3(0, 0, 0));
    s.island(Vec3(0, 0, 20), Vec2(20, 60));
    s.go();
    s.w.step(2);
    auto heading = [&] { return s.racer->transform().forward(); };
    const Vec3 before = heading();
    float x = 540;
    s.w.press({x, 960});
    for (int f = 1; f <= 3; ++f) {
        s.w.hold({x += 40, 960});
        s.w.step();
        EXPECT_LT(glm::distance(heading(), before), 1e-5f) << "turned in drag frame " << f;
    }
    for (int f = 0; f < 6; ++f) {
        s.w.hold({x += 40, 960});
        s.w.step();
    }
    EXPECT_GT(glm::distance(heading(), before), 0.05f) << "a held drag turns the racer";
    s.w.release();
}

// Ground probes look through trigger volumes: a plank spot or the water under the probe is neither ground
// nor a gap; the probe reports the surface beneath it, or nothing.
TEST(Probe, TriggerVolumesUnderTheProbeAreLookedThrough) {
    struct Case {
        const char* what;
        const char* trigger; // tag of the trigger volume right under the probe
        bool groundBelow;
        bool building; // a step is needed afterwards
    };
    const Case cases[] = {
        {"plank spot on the island", "brick", true, false},
        {"plank spot over nothing", "brick", false, true},
        {"water volume", "water", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RacerScene s(Vec3(0, 0, 0));
        if (c.groundBelow) s.island(Vec3(0, 0, 0), Vec2(6, 6));
        const Vec3 probe = s.racer->rayPos->position();
        // Its top just inside the probe's reach and clear of the racer's feet, so the racer does not take it.
        Object& volume = brickAt(s, probe - Vec3(0, 0.33f + 0.4f, 0));
        volume.setTag(c.trigger);
        s.w.step();
        ASSERT_TRUE(volume.activeSelf());
        s.racer->isBulding = !c.building;
        s.racer->rayMethod();
        EXPECT_EQ(s.racer->isBulding, c.building);
        EXPECT_EQ(s.racer->inGround, c.groundBelow);
    }
}

// The run loop's clip follows the surface under the racer, and the bridge loop plays only on a bridge.
TEST(Sound, TheRunLoopFollowsTheSurfaceUnderTheRacer) {
    RacerScene s(Vec3(0, 0, 0));
    s.island(Vec3(0, 0, 0.5f), Vec2(6, 11));
    s.island(Vec3(0, 0, 9), Vec2(6, 6), tag::bridge);
    s.island(Vec3(0, 0, 26), Vec2(6, 28));
    s.go();
    AudioSource* run = s.sound->audioSourceRun.get();
    AudioSource* bridgeLoop = s.sound->audioSourceRunBridge.get();
    bool sawBridge = false, sawGroundAgain = false;
    for (int i = 0; i < 300 && !sawGroundAgain; ++i) {
        s.w.step();
        if (s.racer->inBridge && !sawBridge) {
            sawBridge = true;
            EXPECT_EQ(run->clip, s.sound->audioRunBidge);
            EXPECT_TRUE(bridgeLoop->isPlaying());
        }
        if (sawBridge && s.racer->inGround) {
            sawGroundAgain = true;
            EXPECT_EQ(run->clip, s.sound->audioRunNormal);
            EXPECT_FALSE(bridgeLoop->isPlaying());
        }
    }
    EXPECT_TRUE(sawBridge);
    EXPECT_TRUE(sawGroundAgain);
}

// A plank taken from its spot is back there two seconds later, for the racers behind.
TEST(PlankSpot, ATakenPlankComesBackAfterTwoSeconds) {
    RacerScene s;
    s.w.engine.resources().registerTemplate("Test/Brick", [](Object& root) {
        root.setTag(tag::brick);
        root.addComponent<BoxCollider>(Vec3(1.2f, 0.8f, 0.7f)).setTrigger(true);
    });
    s.level->_PlatFormSpawn = "Test/Brick";
    Object& spot = s.w.create("Spot");
    spot.transform().setPosition(Vec3(5, 0, 5));
    spot.addComponent<PlatformSpawner>();
    s.w.step();
    ASSERT_EQ(spot.transform().childCount(), 1);
    Object& plank = spot.transform().child(0)->object();
    s.racer->onTriggerEnter(*plank.getComponent<BoxCollider>());
    EXPECT_EQ(s.carried(), 1);
    EXPECT_FALSE(plank.activeSelf());
    s.w.stepSeconds(1.9f);
    EXPECT_FALSE(plank.activeSelf()) << "back too early";
    s.w.stepSeconds(0.2f);
    EXPECT_TRUE(plank.activeSelf()) << "the spot never got its plank back";
}

// --- Climbing and falling --------------------------------------------------------------------------------

// A jumping racer running in +z hits the side of an island at (3, -0.5, 7) with the normal (0, 0, 1).
TEST(Climb, TheRacerRisesToTheTopAndEndsOneUnitPastTheContact) {
    RacerScene s(Vec3(3, -0.8f, 6.7f));
    s.racer->isJump = true;
    Object& edge = s.w.create("Edge");
    auto& o = edge.addComponent<outer>();
    Collision hit{s.capsule, &s.racer->object(), s.body, Vec3(3, -0.5f, 7), Vec3(0, 0, 1)};
    o.onCollisionEnter(hit);

    EXPECT_TRUE(s.racer->isClimb);
    EXPECT_EQ(s.racer->speed, 0);
    EXPECT_FALSE(s.body->useGravity());
    EXPECT_TRUE(s.capsule->isTrigger());
    EXPECT_EQ(o.posLayerCollision, Vec3(3, 0, 6.7f));
    EXPECT_EQ(o.posClimb, Vec3(3, 0.01f, 8));
    EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "climb"), 1);

    s.w.step(23); // 0.38 s: still rising straight up; the slide waits 0.4 s
    EXPECT_NEAR(s.racer->transform().position().z, 6.7f, 1e-3f);
    EXPECT_LT(s.racer->transform().position().y, -0.01f);
    s.w.step(7); // 0.5 s
    EXPECT_NEAR(s.racer->transform().position().y, 0, 0.05f);
    s.w.step(25); // past 0.9 s
    const Vec3 p = s.racer->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-4f);
    EXPECT_NEAR(p.y, 0.01f, 1e-4f);
    EXPECT_NEAR(p.z, 8, 1e-4f);
    EXPECT_TRUE(s.racer->isClimb);
    s.w.step(6); // past 1 s: the climb ends and the capsule is solid again
    EXPECT_FALSE(s.racer->isClimb);
    EXPECT_FALSE(s.capsule->isTrigger());
}

TEST(Climb, WhoClimbsAndWhere) {
    enum Edge { Island, Bridge };
    struct Case {
        const char* what;
        Edge edge;
        bool jumping;
        Vec3 normal;
        bool climbs;
        Vec3 end;
    };
    const Vec3 p(2, -0.4f, 5);
    const Case cases[] = {
        {"island side, jumping", Island, true, {0, 0, -1}, true, {2, 0.01f, 4}},
        {"island side along z", Island, true, {1, 0, 0}, true, {3, 0.01f, 5}},
        {"island slanted side", Island, true, {-0.7f, 0, 0.7f}, true, {1, 0.01f, 6}},
        {"landing on top of an island edge", Island, true, {0, -0.9f, 0.1f}, false, {}},
        {"island edge met from a little above", Island, true, {0, -0.8f, 0.6f}, true, {2, 0.01f, 6}},
        {"island edge met from just too high", Island, true, {0, -0.86f, 0.51f}, false, {}},
        {"walking into an island edge", Island, false, {0, 0, 1}, false, {}},
        {"bridge side without a jump", Bridge, false, {0, 0, 1}, true, {2, 0.01f, 5.5f}},
        {"bridge slanted side", Bridge, false, {-0.7f, 0, 0.7f}, true, {1.5f, 0.01f, 5.5f}},
        {"bridge edge from above", Bridge, true, {0, -0.5f, 0.5f}, false, {}},
        {"bridge edge met from a little above", Bridge, false, {0, -0.25f, 0.97f}, true, {2, 0.01f, 5.5f}},
    };
    for (const Case& c : cases) {
        RacerScene s(Vec3(2, -0.8f, 4.5f));
        s.racer->isJump = c.jumping;
        Object& edge = s.w.create("Edge");
        Collision hit{s.capsule, &s.racer->object(), s.body, p, c.normal};
        Vec3 end;
        if (c.edge == Island) {
            auto& o = edge.addComponent<outer>();
            o.onCollisionEnter(hit);
            end = o.posClimb;
        } else {
            auto& o = edge.addComponent<outerBridge>();
            o.onCollisionEnter(hit);
            end = o.posClimb;
        }
        EXPECT_EQ(s.racer->isClimb, c.climbs) << c.what;
        if (c.climbs) {
            EXPECT_NEAR(glm::distance(end, c.end), 0, 1e-5f) << c.what;
            // Only an island edge lets the racer pass through it.
            EXPECT_EQ(s.capsule->isTrigger(), c.edge == Island) << c.what;
        }
    }
}

TEST(Climb, OnlyThePlayersColliderClimbs) {
    RacerScene s(Vec3(2, -0.8f, 4.5f));
    s.racer->isJump = true;
    Object& other = s.w.create("Opponent");
    other.setTag(tag::ai);
    auto& cap = other.addComponent<CapsuleCollider>();
    auto& o = s.w.create("Edge").addComponent<outer>();
    o.onCollisionEnter(Collision{&cap, &other, nullptr, Vec3(2, -0.4f, 5), Vec3(0, 0, 1)});
    EXPECT_FALSE(s.racer->isClimb);
}

TEST(Fall, ARacerBelowTheWaterLineDoesNotFallWhileItClimbs) {
    RacerScene s(Vec3(0, -2.5f, 0));
    s.go();
    s.racer->climb();
    s.w.step(55);
    EXPECT_FALSE(s.racer->isDie);
    EXPECT_EQ(s.panels->shownPanel(), 0);
    s.w.step(10); // the climb has ended
    EXPECT_TRUE(s.racer->isDie);
}

// The fall goes the whole way whether or not the splash pool has an object to give.
TEST(Fall, BelowTheWaterLineTheRacerIsOutAndTheLosePanelShows) {
    for (bool poolGives : {true, false}) {
        RacerScene s(Vec3(1, 0, 2), poolGives);
        s.go();
        s.w.step(); // racing, then the racer drops under the water line
        s.racer->transform().setPosition(Vec3(1, -1.9f, 2));
        s.w.step();
        EXPECT_TRUE(s.racer->isDie) << "pool gives " << poolGives;
        EXPECT_EQ(s.racer->speed, 0);
        EXPECT_EQ(s.panels->shownPanel(), 3);
        EXPECT_EQ(s.anim->getFloat("RunningSpeed"), 0);
        EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "failWater"), 1);
        Object* splash = s.pool->poolObjects.empty() ? nullptr : s.pool->poolObjects[0].get();
        EXPECT_EQ(splash != nullptr, poolGives);
        if (splash) {
            EXPECT_TRUE(splash->activeSelf());
            EXPECT_LT(glm::distance(splash->transform().position(), s.racer->transform().position()), 1e-3f);
        }
        const Vec3 at = s.racer->transform().position();
        s.w.step(45);
        const Vec3 later = s.racer->transform().position();
        EXPECT_NEAR(later.x, at.x, 1e-4f);
        EXPECT_NEAR(later.z, at.z, 1e-4f);
        EXPECT_EQ(s.anim->getFloat("RunningSpeed"), 0);
        if (splash) {
            EXPECT_FALSE(splash->activeSelf()); // its 0.7 s lifetime is over
        }
        EXPECT_EQ(audioCount(s.w.engine, AudioEvent::Kind::Play, "All", "failWater"), 1);
    }
}

// --- The camera's plank notches -------------------------------------------------------------------------

TEST(CameraNotch, ThePlankStackMovesTheCameraOnlyBetweenTenAndOneHundredFifty) {
    struct Case {
        bool collect; // collect a plank, else lay one
        int stackBefore;
        float dy;
    };
    const Case cases[] = {
        {true, 9, 0},   {true, 10, 0.05f},   {true, 148, 0.05f},   {true, 149, 0},
        {false, 10, 0}, {false, 11, -0.05f}, {false, 149, -0.05f}, {false, 150, 0},
    };
    for (const Case& c : cases) {
        RacerScene s;
        s.carry(c.stackBefore);
        const Vec3 before = s.camera->offsetPosition;
        if (c.collect) s.racer->onTriggerEnter(*brickAt(s, Vec3(5, 0, 5)).getComponent<BoxCollider>());
        else s.racer->buildBridge();
        const Vec3 d = s.camera->offsetPosition - before;
        const char* what = c.collect ? "collect" : "lay";
        EXPECT_NEAR(d.y, c.dy, 1e-5f) << what << " from " << c.stackBefore;
        EXPECT_NEAR(d.z, -c.dy, 1e-5f) << what << " from " << c.stackBefore;
        EXPECT_EQ(d.x, 0);
    }
}

// --- The finish pay ------------------------------------------------------------------------------------

TEST(FinishPay, CoinsByWinStepOrByPlanksCarried) {
    struct Case {
        bool winStep;
        int step;
        int planks;
        int balance;
        int reward;
        int balanceAfter;
    };
    const Case cases[] = {
        {true, 4, 5, 100, 40, 140}, // a step pays its number times 10, whatever is carried
        {true, 15, 3, 0, 153, 153}, // the top step adds the planks left
        {false, 0, 7, 20, 7, 27},   // a later finish pays the planks carried
        {false, 0, 0, 20, 0, 20},   {true, 4, 0, INT_MAX - 10, 40, INT_MAX}, // the balance stops at the 32-bit limit
    };
    for (const Case& c : cases) {
        RacerScene s;
        Preferences::setInt(key::cointPlayer, c.balance);
        infoPlayer::cointPlayer = c.balance;
        s.carry(c.planks);
        s.racer->winPluscoint(c.winStep, c.step);
        EXPECT_EQ(s.racer->cointWin, c.reward) << "step " << c.step << " planks " << c.planks;
        EXPECT_EQ(infoPlayer::cointWin, c.reward);
        EXPECT_EQ(Preferences::getInt(key::cointPlayer, -1), c.balanceAfter);
        EXPECT_EQ(infoPlayer::cointPlayer, c.balanceAfter);
    }
}

TEST(FinishPay, EitherFinishRaisesTheLevelNumberByOne) {
    for (bool win : {true, false}) {
        RacerScene s;
        Preferences::setInt(key::levelPlayer, 4);
        infoPlayer::levelPlayer = 4;
        if (win) s.racer->movePosEndWin();
        else s.racer->moveposEndLose(Vec3(0, 0, 3), Vec3(0, 0, 5));
        s.w.step(120);
        EXPECT_EQ(Preferences::getInt(key::levelPlayer, -1), 5) << (win ? "win" : "later finish");
        EXPECT_EQ(infoPlayer::levelPlayer, 5);
    }
}

// A bridge that ends a hair below the island it reaches, with the racer's height held on it: the racer
// steps up onto the island instead of running against its rim until the race times out.
TEST(Probe, ARacerStepsUpFromABridgeLaidAHairLowOntoTheIsland) {
    for (float low : {0.0f, 0.018f, 0.1f}) {
        RacerScene s(Vec3(0, -low, 0));
        s.island(Vec3(0, -low, 0), Vec2(3, 6), tag::bridge); // z -3 .. 3
        s.island(Vec3(0, 0, 6), Vec2(8, 6));                 // z 3 .. 9
        s.go();
        s.w.step(10);
        ASSERT_TRUE(s.racer->inBridge) << low;
        s.w.stepSeconds(0.6f);
        EXPECT_GT(s.racer->transform().position().z, 3.5f) << low; // on the island, past its rim at 3
        EXPECT_TRUE(s.racer->inGround) << low;
    }
}

// A race after a win starts the racer as the first race did: its height held again, and a touch held over the
// finish counted afresh for the steering delay.
TEST(Reset, ARaceAfterAWinStartsTheRacerAsTheFirstDid) {
    RacerScene s;
    s.body->setConstraints(RigidbodyConstraints::FreezeRotation); // as the win run leaves it
    s.racer->timer = 1;                                           // a touch held at the finish
    s.racer->resetPlayer();
    EXPECT_EQ(s.body->constraints(), RigidbodyConstraints::FreezeRotationAndHeight);
    EXPECT_EQ(s.racer->timer, 0);
}
