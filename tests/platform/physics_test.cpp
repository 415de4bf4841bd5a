// Physics scenes: each test builds a few boxes and bodies, steps frames of one physics step each, and
// checks what the bodies did and what the components were told.

#include "platform/physics/physics_world.h"
#include "tests/support/world_fixture.h"
#include "values/tags.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pw;
using pw::test::WorldFixture;

namespace {

// Writes down every contact callback it receives.
struct ContactLog : Component {
    int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
    std::vector<Collision> enters;
    std::vector<std::string> triggerOthers; // tag of the other collider's object
    void onTriggerEnter(Collider& other) override {
        ++triggerEnters;
        triggerOthers.push_back(other.object().tag());
    }
    void onTriggerExit(Collider&) override { ++triggerExits; }
    void onCollisionEnter(const Collision& c) override {
        ++collisionEnters;
        enters.push_back(c);
    }
    void onCollisionExit(const Collision&) override { ++collisionExits; }
};

// Keeps running at a ground speed, as a racer does every physics step, leaving the vertical to physics.
struct Runner : Component {
    explicit Runner(Vec3 v) : speed(v) {}
    Vec3 speed;
    void fixedUpdate() override {
        auto* rb = getComponent<Rigidbody>();
        rb->setVelocity({speed.x, rb->velocity().y, speed.z});
    }
};

struct Scene {
    Scene() { w.frameTime = 0.02f; } // one physics step per frame

    PhysicsWorld& physics() { return w.engine.subsystem<PhysicsWorld>(); }

    Object& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        Object& o = w.create(name);
        o.transform().setPosition(pos);
        auto& c = o.addComponent<BoxCollider>(size);
        c.setTrigger(trigger);
        return o;
    }
    // Ground whose top face is at y = 0.
    Object& ground(Vec3 size = {6, 1, 6}, Vec3 at = {0, 0, 0}) {
        return box("ground", at - Vec3(0, size.y / 2, 0), size);
    }

    // A racer: capsule of radius 0.5 and height 2, so standing on y = 0 puts its centre at y = 1.
    Rigidbody& racer(Vec3 pos, RigidbodyConstraints c = RigidbodyConstraints::FreezeRotation) {
        Object& o = w.create("racer");
        o.setTag(tag::Player);
        o.transform().setPosition(pos);
        o.addComponent<CapsuleCollider>(0.5f, 2.0f);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setConstraints(c);
        return rb;
    }

    WorldFixture w;
};

struct PhysicsScene : ::testing::Test, Scene {};

// ---------------------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------------------

TEST(Physics, ConstraintsDecideWhatHappensOffAnEdge) {
    struct Case {
        RigidbodyConstraints constraints;
        bool heightKept;
        bool moves;
    };
    for (Case k : {Case{RigidbodyConstraints::FreezeRotationAndHeight, true, true},
                   Case{RigidbodyConstraints::FreezeRotation, false, true},
                   Case{RigidbodyConstraints::FreezeAll, true, false}}) {
        SCOPED_TRACE(static_cast<int>(k.constraints));
        Scene s;
        s.ground();
        Rigidbody& rb = s.racer({0, 1, 0}, k.constraints);
        rb.object().addComponent<Runner>(Vec3(0, 0, 4));
        s.w.step(100); // 2 s: 8 units, well past the edge at z = 3
        const Vec3 p = rb.transform().position();
        EXPECT_EQ(p, rb.position());
        if (k.heightKept) EXPECT_NEAR(p.y, 1.0f, 1e-4f);
        else EXPECT_LT(p.y, -2.0f);
        if (k.moves) EXPECT_GT(p.z, 7.0f);
        else EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    }
}

TEST_F(PhysicsScene, JumpGoesUpAndComesBackDown) {
    ground();
    Rigidbody& rb = racer({0, 1, 0});
    w.step(10);
    EXPECT_NEAR(rb.position().y, 1.0f, 0.03f);
    rb.addImpulse({0, 12, 0});
    EXPECT_NEAR(rb.velocity().y, 12.0f, 1e-4f); // mass 1: the impulse is the velocity change
    float peak = 0;
    for (int i = 0; i < 150; ++i) {
        w.step();
        peak = std::max(peak, rb.position().y);
    }
    EXPECT_NEAR(peak, 1.0f + 12.0f * 12.0f / (2 * 9.81f), 0.4f);
    EXPECT_NEAR(rb.position().y, 1.0f, 0.03f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 0.1f);
}

TEST_F(PhysicsScene, ImpulseIsDividedByMassAndSurvivesAnUnfreezeInTheSameFrame) {
    Rigidbody& rb = racer({0, 5, 0}, RigidbodyConstraints::FreezeRotationAndHeight);
    rb.setUseGravity(false);
    rb.setMass(4);
    w.step();
    // Gameplay unfreezes and jumps in one frame, in either order.
    rb.addImpulse({0, 12, 0});
    rb.setConstraints(RigidbodyConstraints::FreezeRotation);
    EXPECT_NEAR(rb.velocity().y, 3.0f, 1e-4f);
    w.step(10);
    EXPECT_NEAR(rb.position().y, 5.0f + 3.0f * 0.2f, 1e-3f);
}

TEST_F(PhysicsScene, ForceActsForOneStepOnly) {
    Rigidbody& rb = racer({0, 5, 0}, RigidbodyConstraints::FreezeRotation);
    rb.setUseGravity(false);
    rb.addForce({50, 0, 0}); // 50 N on 1 kg for 0.02 s: 1 m/s
    w.step(5);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsScene, CodeMovesBodiesAndBodiesMoveTransforms) {
    Rigidbody& rb = racer({0, 5, 0});
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    w.step(10);
    EXPECT_NEAR(rb.transform().position().x, 0.2f, 1e-4f);
    rb.transform().setPosition({10, 2, 3}); // a teleport keeps the velocity
    EXPECT_NEAR(glm::length(rb.position() - Vec3(10, 2, 3)), 0.0f, 1e-5f);
    w.step(10);
    EXPECT_NEAR(glm::length(rb.transform().position() - Vec3(10.2f, 2, 3)), 0.0f, 1e-4f);

    // Moving the parent moves the body too.
    Object& holder = w.create("holder");
    rb.transform().setParent(&holder.transform());
    holder.transform().setPosition({0, 100, 0});
    EXPECT_NEAR(rb.position().y, 102.0f, 1e-4f);
}

// Frames outnumber physics steps (60 against 50 a second): moves chained from position() in frames without a
// step must add up, not restart from where the last step left the body.
TEST_F(PhysicsScene, PhysicsMovesChainedAcrossFramesWithoutAStepAddUp) {
    w.frameTime = 1.0f / 60.0f;
    Rigidbody& rb = racer({0, 5, 0});
    rb.setUseGravity(false);
    w.step();
    const Vec3 start = rb.position();
    for (int i = 0; i < 60; ++i) {
        rb.movePosition(rb.position() + Vec3(0, 0, 0.1f));
        w.step();
    }
    EXPECT_NEAR(rb.transform().position().z - start.z, 6.0f, 0.11f);
}

TEST_F(PhysicsScene, KinematicBodyIsMovedOnlyByCodeAndPushesDynamicOnes) {
    ground({40, 1, 6});
    Rigidbody& pusher = racer({0, 1, 0});
    pusher.setKinematic(true);
    Rigidbody& pushed = racer({2, 1, 0});
    w.step(5);
    EXPECT_NEAR(pusher.position().y, 1.0f, 1e-5f); // no gravity on a kinematic body
    for (int i = 0; i < 50; ++i) {
        pusher.movePosition(pusher.position() + Vec3(0.1f, 0, 0));
        w.step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 5.0f, 1e-4f);
    EXPECT_GT(pushed.position().x, 5.5f);

    pusher.setKinematic(false); // and back: gravity and contacts take it again
    pusher.transform().setPosition({-10, 5, 0});
    w.step(100);
    EXPECT_NEAR(pusher.position().y, 1.0f, 0.03f);
}

// What the broadphase spends on its tree of settled objects, as the race benchmark reports it: nothing once
// the level has lain still a while, then, from the step a newly laid plank settles, a hundredth of the tree
// taken out and put back each step for a hundred steps; a plank laid every step keeps it going.
TEST(Physics, StepCountsTellWhenTheTreeOfSettledObjectsIsRebalanced) {
    Scene s;
    s.ground({400, 1, 6});
    auto lay = [&](int i) {
        Object& o = s.box("plank", {-190.0f + 0.8f * static_cast<float>(i), 0.1f, 2}, {0.4f, 0.2f, 0.5f});
        o.addComponent<Rigidbody>().setKinematic(true);
    };
    for (int i = 0; i < 250; ++i) lay(i);
    s.w.step(400);
    const PhysicsWorld::StepCounts still = s.physics().stepCounts();
    EXPECT_EQ(still.settled, 251) << "the ground and every plank";
    EXPECT_EQ(still.rebalancing, 0);

    lay(250);
    s.w.step(3); // a new object settles after two steps without a move
    EXPECT_EQ(s.physics().stepCounts().settled, 252);
    EXPECT_EQ(s.physics().stepCounts().rebalancing, 1 + 252 / 100);
    s.w.step(110);
    EXPECT_EQ(s.physics().stepCounts().rebalancing, 0);

    for (int i = 251; i < 400; ++i) {
        lay(i);
        s.w.step();
    }
    EXPECT_EQ(s.physics().stepCounts().rebalancing, 1 + s.physics().stepCounts().settled / 100);
}

// A bridge's planks lie still as kinematic bodies, one more for every plank laid: a step looks only at the
// bodies that move, and one of them moved by code (to a target, or given a velocity) is looked at again at
// once, until it is at rest.
TEST(Physics, AStepLooksOnlyAtTheBodiesThatMove) {
    Scene s;
    s.ground({80, 1, 6});
    Rigidbody& runner = s.racer({0, 1, 0});
    std::vector<Rigidbody*> planks;
    for (int i = 0; i < 60; ++i) {
        Object& o = s.box("plank", {-30.0f + static_cast<float>(i), 0.1f, 2}, {0.9f, 0.2f, 0.5f});
        planks.push_back(&o.addComponent<Rigidbody>());
        planks.back()->setKinematic(true);
    }
    s.w.step(3);
    EXPECT_EQ(s.physics().stepCounts().stepped, 1) << "the racer only";

    Rigidbody& moved = *planks[20];
    const Vec3 from = moved.position();
    moved.movePosition(from + Vec3(0, 0.5f, 0));
    s.w.step();
    EXPECT_EQ(s.physics().stepCounts().stepped, 2);
    EXPECT_NEAR(moved.transform().position().y, from.y + 0.5f, 1e-5f);
    s.w.step(2);
    EXPECT_EQ(s.physics().stepCounts().stepped, 1);
    EXPECT_EQ(moved.velocity(), Vec3(0)) << "at rest once it stopped moving";

    // A velocity given to a kinematic body lasts until the next step, as for every kinematic body.
    Rigidbody& pushed = *planks[40];
    pushed.setVelocity({1, 0, 0});
    s.w.step();
    EXPECT_EQ(pushed.velocity(), Vec3(0));
    EXPECT_NEAR(pushed.position().x, 10.0f, 1e-5f);

    // Made dynamic again, a plank falls; the racer was looked at all along.
    Rigidbody& dropped = *planks[50];
    dropped.setKinematic(false);
    dropped.transform().setPosition({20, 3, 2});
    s.w.step(30);
    EXPECT_LT(dropped.position().y, 2.0f);
    EXPECT_EQ(s.physics().stepCounts().stepped, 2);
    runner.setVelocity({0, 0, 1});
    s.w.step(10);
    EXPECT_GT(runner.position().z, 0.1f);
}

// A plank at rest falls asleep (physics stops simulating it) and wakes for whatever would move it: an impulse,
// its support taken away, a racer running into it, a kinematic body sweeping into it, code moving it, a
// collider appearing in it (after one appeared elsewhere while nothing slept).
TEST(Physics, RestingBodiesSleepAndWakeForWhatWouldMoveThem) {
    enum class Wake {
        Impulse,
        SupportDestroyed,
        SupportTurnedTrigger,
        RacerRunsIn,
        KinematicSweeps,
        Teleport,
        Appears
    };
    for (Wake how : {Wake::Impulse, Wake::SupportDestroyed, Wake::SupportTurnedTrigger, Wake::RacerRunsIn,
                     Wake::KinematicSweeps, Wake::Teleport, Wake::Appears}) {
        SCOPED_TRACE(static_cast<int>(how));
        Scene s;
        Object& ground = s.ground({6, 1, 6});
        Object& plankObj = s.box("plank", {0, 0.1f, 0}, {1.0f, 0.2f, 0.5f});
        auto& plank = plankObj.addComponent<Rigidbody>();
        plank.setMass(0.2f);
        s.w.step(1);
        s.box("far", {20, 0, 20}, {1, 1, 1}); // added while every body is awake
        s.w.step(150);                        // three seconds at rest
        ASSERT_EQ(s.physics().stepCounts().asleep, 1);
        const Vec3 rest = plank.position();
        EXPECT_NEAR(rest.y, 0.1f, 0.03f);

        Rigidbody* other = nullptr;
        switch (how) {
        case Wake::Impulse: plank.addImpulse({0, 1, 0}); break;
        case Wake::SupportDestroyed: ground.destroy(); break;
        case Wake::SupportTurnedTrigger: ground.getComponent<BoxCollider>()->setTrigger(true); break;
        case Wake::RacerRunsIn:
            other = &s.racer({-2.5f, 1, 0});
            other->object().addComponent<Runner>(Vec3(3, 0, 0));
            break;
        case Wake::KinematicSweeps:
            other = &s.racer({-2.5f, 1, 0});
            other->setKinematic(true);
            break;
        case Wake::Teleport: plank.transform().setPosition({0, 2, 0}); break;
        case Wake::Appears:
            s.box("lid", {0.3f, 0.25f, 0}, {0.3f, 0.2f, 0.3f});
            s.w.step();
            EXPECT_EQ(s.physics().stepCounts().awake, 1) << "a collider that appears in a sleeping body wakes it";
            break;
        }
        for (int i = 0; i < 60; ++i) {
            if (how == Wake::KinematicSweeps) other->movePosition(other->position() + Vec3(0.06f, 0, 0));
            s.w.step();
        }
        const Vec3 now = plank.position();
        switch (how) {
        case Wake::Impulse: EXPECT_NEAR(now.y, rest.y, 0.03f); break; // up and back down
        case Wake::SupportDestroyed:
        case Wake::SupportTurnedTrigger: EXPECT_LT(now.y, -3.0f); break;
        case Wake::RacerRunsIn:
        case Wake::KinematicSweeps: EXPECT_GT(now.x, 0.5f); break;
        case Wake::Teleport: EXPECT_NEAR(now.y, rest.y, 0.03f); break; // dropped back onto the ground
        case Wake::Appears: break;
        }
        if (how == Wake::Impulse) EXPECT_EQ(s.physics().stepCounts().awake, 1); // not yet at rest a second
    }
}

// A body frozen on every axis cannot move, whatever pulls it: it sleeps like one at rest (the planks left on an
// arrived racer's back hang where they are for the rest of the race). A racer, frozen in rotation only, is
// steered every step and never sleeps.
TEST(Physics, ABodyFrozenOnEveryAxisSleepsAndARacerNever) {
    Scene s;
    Object& plank = s.box("plank", {0, 3, 0}, {1.0f, 0.2f, 0.5f}, true);
    auto& frozen = plank.addComponent<Rigidbody>();
    frozen.setConstraints(RigidbodyConstraints::FreezeAll);
    frozen.addImpulse({0, 0, 5});
    Rigidbody& racer = s.racer({5, 1, 0});
    racer.setUseGravity(false);
    s.w.step(150);
    EXPECT_EQ(s.physics().stepCounts().asleep, 1);
    EXPECT_EQ(s.physics().stepCounts().awake, 1);
    EXPECT_EQ(frozen.position(), Vec3(0, 3, 0));
}

// A bridge of planks resting on one another sleeps as a whole and still holds a racer who runs onto it.
TEST(Physics, ASleepingStackHoldsARacerWhoRunsOntoIt) {
    Scene s;
    s.ground({4, 1, 4}, {0, 0, 0});
    for (int i = 0; i < 4; ++i) {
        Object& p = s.box("plank" + std::to_string(i), {0, 0.1f + 0.2f * i, 0}, {1.5f, 0.2f, 1.5f});
        p.addComponent<Rigidbody>().setMass(0.2f);
    }
    s.w.step(200);
    ASSERT_EQ(s.physics().stepCounts().asleep, 4);
    Rigidbody& racer = s.racer({0, 3, 0});
    s.w.step(100);
    EXPECT_NEAR(racer.position().y, 1.8f, 0.1f); // standing on the top plank, not sunk into the stack
}

// A kinematic body nested under a moving dynamic one and moved to a target ends the step there, whichever
// of the two was registered first: the parent's write-back carries the child's transform, but must not
// undo the move nor add its own motion on top. After that the child rides along again.
TEST(Physics, KinematicMoveUnderAMovingDynamicBodyLandsOnItsTarget) {
    struct Case {
        bool parentFirst;
        bool collider; // without one the child's body is parked
    };
    for (Case k : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "parentFirst " << k.parentFirst << " collider " << k.collider);
        Scene s;
        Object& parent = s.w.create("parent");
        parent.transform().setPosition({0, 5, 0});
        auto addParentBody = [&] {
            auto& rb = parent.addComponent<Rigidbody>();
            rb.setUseGravity(false);
            rb.setVelocity({5, 0, 0}); // 0.1 a step
            return &rb;
        };
        Rigidbody* parentBody = k.parentFirst ? addParentBody() : nullptr;
        Object& child = s.w.create("child", parent);
        child.transform().setLocalPosition({0, 0, -3}); // clear of the parent: nothing touches
        if (k.collider) child.addComponent<BoxCollider>(Vec3(0.5f));
        auto& childBody = child.addComponent<Rigidbody>();
        childBody.setKinematic(true);
        if (!parentBody) parentBody = addParentBody();
        s.w.step();
        ASSERT_NEAR(glm::length(childBody.position() - Vec3(0.1f, 5, -3)), 0.0f, 1e-4f);

        const Vec3 target = childBody.position() + Vec3(0, 1, 0.5f);
        childBody.movePosition(target);
        s.w.step();
        EXPECT_NEAR(parentBody->position().x, 0.2f, 1e-4f);
        EXPECT_NEAR(glm::length(child.transform().position() - target), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(childBody.position() - target), 0.0f, 1e-4f);

        s.w.step();
        EXPECT_NEAR(glm::length(child.transform().position() - (target + Vec3(0.1f, 0, 0))), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(childBody.position() - (target + Vec3(0.1f, 0, 0))), 0.0f, 1e-4f);
    }
}

TEST_F(PhysicsScene, CarriedPlanksFollowTheirRacerAndStayWhereTheyAreLaid) {
    Rigidbody& rb = racer({0, 1, 0}, RigidbodyConstraints::FreezeRotationAndHeight);
    rb.setUseGravity(false);
    Object& stack = w.create("stack", rb.object());
    stack.transform().setLocalPosition({0, 0, -1});
    Object& plank = w.create("plank", stack);
    plank.setTag(tag::brick);
    auto& plankBody = plank.addComponent<Rigidbody>();
    plankBody.setKinematic(true);
    auto& plankBox = plank.addComponent<BoxCollider>(Vec3(1, 0.2f, 0.4f));
    Object& laid = w.create("laid");
    rb.setVelocity({5, 0, 0});
    w.step(10); // the racer moves 1 unit; the plank rides along without a word from code
    EXPECT_NEAR(glm::length(plankBody.position() - Vec3(1, 1, -1)), 0.0f, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({1, 2, -1}, {0, -1, 0}, 2, hit));
    EXPECT_EQ(hit.collider, &plankBox);
    EXPECT_EQ(plankBox.attachedRigidbody(), &plankBody);

    // Laying: the plank leaves the stack for the bridge container and its body goes with it.
    plank.transform().setParent(&laid.transform());
    w.step(10);
    EXPECT_NEAR(glm::length(plankBody.position() - Vec3(1, 1, -1)), 0.0f, 1e-4f);
    ASSERT_TRUE(physics().raycast({1, 2, -1}, {0, -1, 0}, 2, hit));
    EXPECT_EQ(hit.collider, &plankBox);

    // Without its own body a collider belongs to the racer's; once re-parented away it is static.
    Object& loose = w.create("loose", stack);
    auto& looseBox = loose.addComponent<BoxCollider>(Vec3(0.5f));
    w.step();
    EXPECT_EQ(looseBox.attachedRigidbody(), &rb);
    loose.transform().setParent(nullptr);
    const Vec3 at = loose.transform().position();
    w.step(10);
    EXPECT_EQ(looseBox.attachedRigidbody(), nullptr);
    EXPECT_EQ(loose.transform().position(), at);
    EXPECT_TRUE(physics().raycast(at + Vec3(0, 2, 0), {0, -1, 0}, 3, hit));
    EXPECT_EQ(hit.collider, &looseBox);
}

// A plank in the stack has its collider switched off, so its body has nothing in the world to place and
// only catches up when read: its position (after the racer moved under physics or was placed by code), the
// velocity of a move from there, and where its collider turns up once switched on must all be where the
// racer carried it.
TEST_F(PhysicsScene, PlanksCarriedWithoutColliderAreWhereTheRacerTookThem) {
    Rigidbody& rb = racer({0, 1, 0}, RigidbodyConstraints::FreezeRotationAndHeight);
    rb.setUseGravity(false);
    Object& stack = w.create("stack", rb.object());
    stack.transform().setLocalPosition({0, 0, -1});
    Object& plank = w.create("plank", stack);
    auto& plankBody = plank.addComponent<Rigidbody>();
    plankBody.setKinematic(true);
    auto& plankBox = plank.addComponent<BoxCollider>(Vec3(1, 0.2f, 0.4f));
    plankBox.setEnabled(false);
    rb.setVelocity({5, 0, 0});
    w.step(10);
    EXPECT_NEAR(glm::length(plankBody.position() - Vec3(1, 1, -1)), 0.0f, 1e-4f);

    rb.setVelocity({0, 0, 0});
    plankBody.movePosition(plankBody.position() + Vec3(0, 0.1f, 0));
    w.step();
    EXPECT_NEAR(glm::length(plankBody.velocity() - Vec3(0, 5, 0)), 0.0f, 1e-3f);

    // Placed by code (as a spline opponent is, every frame), the racer carries the plank along as well.
    const Vec3 offset = plankBody.position() - rb.transform().position();
    for (Vec3 to : {Vec3(4, 1, 0), Vec3(1, 1, 0)}) {
        rb.transform().setPosition(to);
        EXPECT_NEAR(glm::length(plankBody.position() - (to + offset)), 0.0f, 1e-4f);
        w.step();
        EXPECT_NEAR(glm::length(plankBody.position() - (to + offset)), 0.0f, 1e-4f);
    }

    plankBox.setEnabled(true);
    w.step();
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({1, 3, -1}, {0, -1, 0}, 3, hit));
    EXPECT_EQ(hit.collider, &plankBox);
    EXPECT_NEAR(glm::length(hit.point - (plank.transform().position() + Vec3(0, 0.1f, 0))), 0.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------------------

TEST(Physics, ContactNormalPointsFromTheOtherIntoTheReceiver) {
    struct Case {
        const char* what;
        Vec3 start, velocity;
        RigidbodyConstraints constraints;
        Vec3 normalToBox;
    };
    for (Case k : {Case{"side", {0, 1, -3}, {0, 0, 5}, RigidbodyConstraints::FreezeRotationAndHeight, {0, 0, 1}},
                   Case{"top", {0, 4, 2}, {0, 0, 0}, RigidbodyConstraints::FreezeRotation, {0, -1, 0}}}) {
        SCOPED_TRACE(k.what);
        Scene s;
        auto& islandLog = s.ground({4, 4, 4}, {0, 2, 2}).addComponent<ContactLog>(); // side face at z = 0, top at y = 2
        Rigidbody& rb = s.racer(k.start, k.constraints);
        rb.object().addComponent<Runner>(k.velocity);
        auto& racerLog = rb.object().addComponent<ContactLog>();
        s.w.step(60);
        ASSERT_EQ(islandLog.collisionEnters, 1);
        ASSERT_EQ(racerLog.collisionEnters, 1);
        EXPECT_NEAR(glm::length(islandLog.enters[0].normal - k.normalToBox), 0.0f, 0.05f);
        EXPECT_NEAR(glm::length(racerLog.enters[0].normal + k.normalToBox), 0.0f, 0.05f);
        EXPECT_EQ(islandLog.enters[0].object, &rb.object());
        EXPECT_EQ(islandLog.enters[0].rigidbody, &rb);
        EXPECT_EQ(racerLog.enters[0].rigidbody, nullptr);
        EXPECT_EQ(islandLog.collisionExits, 0);
    }
}

TEST_F(PhysicsScene, CollisionEndsWhenThePairSeparates) {
    ground();
    Rigidbody& rb = racer({0, 1.5f, 0});
    auto& racerLog = rb.object().addComponent<ContactLog>();
    w.step(30);
    ASSERT_EQ(racerLog.collisionEnters, 1);
    EXPECT_EQ(racerLog.collisionExits, 0);
    rb.addImpulse({0, 8, 0});
    w.step(10);
    EXPECT_EQ(racerLog.collisionExits, 1);
    w.step(100); // lands again: a new entry
    EXPECT_EQ(racerLog.collisionEnters, 2);
    EXPECT_EQ(racerLog.collisionExits, 1);

    rb.getComponent<CapsuleCollider>()->setEnabled(false); // disabling ends the pair too
    w.step();
    EXPECT_EQ(racerLog.collisionExits, 2);
}

TEST_F(PhysicsScene, TriggerEntryIsReportedOnceUntilTheyPart) {
    Object& pickup = box("pickup", {0, 1, 5}, {2, 2, 2}, true);
    pickup.setTag(tag::itemSpeed);
    auto& pickupLog = pickup.addComponent<ContactLog>();
    Rigidbody& rb = racer({0, 1, 0}, RigidbodyConstraints::FreezeRotationAndHeight);
    auto& racerLog = rb.object().addComponent<ContactLog>();
    rb.setUseGravity(false);
    rb.setVelocity({0, 0, 5});
    w.step(100); // in after 0.7 s, out after 1.3 s
    EXPECT_EQ(pickupLog.triggerEnters, 1);
    EXPECT_EQ(pickupLog.triggerExits, 1);
    EXPECT_EQ(racerLog.triggerEnters, 1);
    EXPECT_EQ(racerLog.triggerOthers, std::vector<std::string>{"itemSpeed"});
    EXPECT_EQ(pickupLog.triggerOthers, std::vector<std::string>{"Player"});
    EXPECT_EQ(racerLog.collisionEnters + pickupLog.collisionEnters, 0); // a trigger never collides

    rb.setVelocity({0, 0, -5}); // back through it: a second entry
    w.step(100);
    EXPECT_EQ(pickupLog.triggerEnters, 2);
}

TEST_F(PhysicsScene, ChildColliderReportsItsOwnObjectAndReachesTheBodysObject) {
    auto& wallLog = box("wall", {0, 1, 3}, {4, 2, 1}).addComponent<ContactLog>();
    Object& opponent = w.create("opponent");
    opponent.setTag(tag::Untagged);
    opponent.transform().setPosition({0, 1, 0});
    auto& rb = opponent.addComponent<Rigidbody>();
    rb.setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
    opponent.addComponent<Runner>(Vec3(0, 0, 3));
    auto& bodyLog = opponent.addComponent<ContactLog>();
    Object& hitbox = w.create("hitbox", opponent);
    hitbox.setTag(tag::ai);
    auto& sphere = hitbox.addComponent<SphereCollider>(0.5f);
    auto& childLog = hitbox.addComponent<ContactLog>();
    w.step(50);
    ASSERT_EQ(wallLog.collisionEnters, 1);
    EXPECT_EQ(wallLog.enters[0].collider, &sphere);
    EXPECT_EQ(wallLog.enters[0].object, &hitbox);
    EXPECT_EQ(wallLog.enters[0].object->tag(), "ai");
    EXPECT_EQ(wallLog.enters[0].rigidbody, &rb);
    EXPECT_EQ(sphere.attachedRigidbody(), &rb);
    EXPECT_EQ(bodyLog.collisionEnters, 1);                       // the object carrying the body hears it
    EXPECT_EQ(childLog.collisionEnters, 1);                      // and so does the collider's own object
    EXPECT_NEAR(opponent.transform().position().z, 2.0f, 0.05f); // stopped by the wall
}

TEST_F(PhysicsScene, LayerMatrixSwitchesPairsOffAtOnce) {
    Object& floor = ground();
    floor.setLayer(9);
    Rigidbody& rb = racer({0, 1, 0});
    w.step(20);
    EXPECT_NEAR(rb.position().y, 1.0f, 0.03f);
    physics().setLayerCollision(0, 9, false);
    EXPECT_FALSE(physics().layersCollide(9, 0));
    w.step(40);
    EXPECT_LT(rb.position().y, -1.0f); // fell through

    // Triggers obey the matrix too, and a layer change on the object counts as well.
    Object& water = box("water", {0, -20, 0}, {50, 4, 50}, true);
    auto& waterLog = water.addComponent<ContactLog>();
    water.setLayer(9);
    w.step(50);
    EXPECT_EQ(waterLog.triggerEnters, 0);
    water.setLayer(4);
    w.step(10);
    EXPECT_EQ(waterLog.triggerEnters, 1);
}

// Pairs the matrix rules out are never formed, however long two colliders overlap; a layer change or a
// matrix change sorts them again by the next step with nothing moving, and the pair begins or ends there.
TEST_F(PhysicsScene, PairsTheLayersRuleOutAreNeverFormedAndLayerChangesSortThemAgain) {
    Object& pickup = box("pickup", {0, 0, 0}, {2, 2, 2}, true);
    auto& pickupLog = pickup.addComponent<ContactLog>();
    pickup.setLayer(11);
    for (int layer = 0; layer < 32; ++layer) physics().setLayerCollision(11, layer, layer == 10);
    Object& hammer = box("hammer", {0, 0.5f, 0}, {1, 1, 1});
    hammer.addComponent<Rigidbody>().setKinematic(true);
    w.step(5);
    EXPECT_EQ(physics().stepCounts().pairs, 0);
    EXPECT_EQ(pickupLog.triggerEnters, 0);

    hammer.setLayer(10); // a racer's layer now
    w.step(2);
    EXPECT_EQ(physics().stepCounts().pairs, 1);
    EXPECT_EQ(pickupLog.triggerEnters, 1);

    physics().setLayerCollision(11, 10, false);
    w.step(2);
    EXPECT_EQ(physics().stepCounts().pairs, 0);
    EXPECT_EQ(pickupLog.triggerExits, 1);

    physics().setLayerCollision(11, 10, true);
    w.step(2);
    EXPECT_EQ(pickupLog.triggerEnters, 2);
    pickup.setLayer(12); // the pickup's own layer change, onto one that meets everything
    w.step(2);
    EXPECT_EQ(physics().stepCounts().pairs, 1);
    EXPECT_EQ(pickupLog.triggerExits, 1); // one pair all along: nothing ended
}

TEST_F(PhysicsScene, EachColliderOfABodyFiltersByItsOwnLayer) {
    auto& leftLog = ground({2, 1, 2}, {-2, 0, 0}).addComponent<ContactLog>();
    auto& rightLog = ground({2, 1, 2}, {2, 0.5f, 0}).addComponent<ContactLog>(); // higher: it would hold the body first
    Object& body = w.create("knocked out");
    body.transform().setPosition({0, 1, 0});
    body.addComponent<Rigidbody>().setConstraints(RigidbodyConstraints::FreezeRotation);
    Object& left = w.create("left part", body);
    left.transform().setLocalPosition({-2, 0, 0});
    left.addComponent<SphereCollider>(0.5f);
    Object& right = w.create("right part", body);
    right.setLayer(content::kKnockedOutLayer);
    right.transform().setLocalPosition({2, 0, 0});
    right.addComponent<SphereCollider>(0.5f);
    physics().setLayerCollision(13, 0, false);
    w.step(50);
    EXPECT_NEAR(body.transform().position().y, 0.5f, 0.03f); // held up by the left part alone
    EXPECT_EQ(leftLog.collisionEnters, 1);
    EXPECT_EQ(rightLog.collisionEnters, 0);
}

TEST_F(PhysicsScene, TriggerFlagAndDisableTakeEffectByTheNextStep) {
    Object& floor = ground();
    auto& floorLog = floor.addComponent<ContactLog>();
    Rigidbody& rb = racer({0, 1, 0});
    w.step(10);
    ASSERT_EQ(floorLog.collisionEnters, 1);
    floor.getComponent<BoxCollider>()->setTrigger(true); // the racer's climb trick: pass through
    w.step();
    EXPECT_EQ(floorLog.collisionExits, 1);
    EXPECT_EQ(floorLog.triggerEnters, 1);
    w.step(40);
    EXPECT_LT(rb.position().y, -1.0f);

    Object& second = ground({6, 1, 6}, {0, -30, 0});
    w.step(100);
    EXPECT_NEAR(rb.position().y, -29.0f, 0.05f);
    second.setActive(false); // hidden objects do not collide
    w.step(40);
    EXPECT_LT(rb.position().y, -30.0f);
}

TEST_F(PhysicsScene, SizeChangesTakeEffectByTheNextStep) {
    Object& floor = ground();
    Object& ball = w.create("ball");
    ball.transform().setPosition({0, 0.5f, 0});
    auto& sphere = ball.addComponent<SphereCollider>(0.5f);
    ball.addComponent<Rigidbody>().setConstraints(RigidbodyConstraints::FreezeRotation);
    w.step(10);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    sphere.radius = 1.0f; // a plain field write, as scenes do
    w.step(30);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);
    floor.getComponent<BoxCollider>()->setCenter({0, 1, 0}); // the floor's top rises by one
    w.step(30);
    EXPECT_NEAR(ball.transform().position().y, 2.0f, 0.03f);
}

TEST_F(PhysicsScene, CallbacksMayThrowAndDisableWhileEventsGoOut) {
    struct Thrower : Component {
        void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    struct Disabler : Component {
        void onTriggerEnter(Collider& other) override { other.setEnabled(false); }
    };
    w.expectError("threw in onTriggerEnter: boom");
    Object& gate = box("gate", {0, 1, 0}, {2, 2, 2}, true);
    gate.addComponent<Thrower>();
    gate.addComponent<Disabler>();
    auto& gateLog = gate.addComponent<ContactLog>();
    Rigidbody& rb = racer({0, 1, 0}, RigidbodyConstraints::FreezeAll);
    auto& racerLog = rb.object().addComponent<ContactLog>();
    w.step(3);
    EXPECT_TRUE(w.logged("threw in onTriggerEnter: boom"));
    EXPECT_EQ(gateLog.triggerEnters, 1);
    EXPECT_EQ(racerLog.triggerEnters, 1); // the disabled collider is still alive: its side is told
    EXPECT_EQ(gateLog.triggerExits, 1);   // and the pair ends with the next step
}

TEST_F(PhysicsScene, DestroyedColliderLeavesNoStalePair) {
    Object& pickup = box("pickup", {0, 1, 0}, {2, 2, 2}, true);
    Rigidbody& rb = racer({0, 1, 0}, RigidbodyConstraints::FreezeAll);
    auto& racerLog = rb.object().addComponent<ContactLog>();
    w.step(2);
    ASSERT_EQ(racerLog.triggerEnters, 1);
    pickup.destroy();
    w.step(3);
    EXPECT_EQ(physics().colliderCount(), 1u);
    box("pickup2", {0, 1, 0}, {2, 2, 2}, true); // may reuse the memory of the old one
    w.step(2);
    EXPECT_EQ(racerLog.triggerEnters, 2);
}

// ---------------------------------------------------------------------------------------------------
// Ray casts and bounds
// ---------------------------------------------------------------------------------------------------

TEST_F(PhysicsScene, RaycastFindsTheClosestColliderOutsideTheOrigin) {
    ground().setTag(tag::Ground);
    Object& water = box("water", {10, -1, 0}, {4, 2, 4}, true);
    water.setTag(tag::water);
    Object& plank = box("plank", {-10, -0.1f, 0}, {1, 0.2f, 3});
    plank.setTag(tag::bridge);
    plank.setLayer(content::kLaidPlankLayer);
    Rigidbody& rb = racer({0, 1, 0});
    Object& hitbox = w.create("hitbox", rb.object());
    hitbox.setTag(tag::ai);
    hitbox.transform().setLocalPosition({0, 0, 3});
    hitbox.addComponent<SphereCollider>(0.5f);

    struct Case {
        const char* what;
        Vec3 origin, dir;
        float length;
        std::uint32_t mask;
        const char* tag; // null: no hit
        float distance;
        RayTriggers triggers = RayTriggers::Hit;
    };
    const Case cases[] = {
        {"ground below", {0, 0.2f, 2}, {0, -1, 0}, 0.35f, ~0u, "Ground", 0.2f},
        {"too short", {0, 0.5f, 2}, {0, -1, 0}, 0.35f, ~0u, nullptr, 0},
        {"trigger volume", {10, 1, 0}, {0, -1, 0}, 5, ~0u, "water", 1.0f},
        {"trigger volume skipped", {10, 1, 0}, {0, -1, 0}, 5, ~0u, nullptr, 0, RayTriggers::Skip},
        {"solid seen while triggers are skipped",
         {0, 0.2f, 2},
         {0, -1, 0},
         0.35f,
         ~0u,
         "Ground",
         0.2f,
         RayTriggers::Skip},
        {"from inside the racer", {0, 1, 0}, {0, -1, 0}, 5, ~0u, "Ground", 1.0f},
        {"from inside the water", {10, -1, 0}, {0, -1, 0}, 5, ~0u, nullptr, 0},
        {"plank on layer 9", {-10, 1, 0}, {0, -1, 0}, 5, ~0u, "bridge", 1.0f},
        {"layer 9 masked out", {-10, 1, 0}, {0, -1, 0}, 5, ~(1u << 9), nullptr, 0},
        {"child of a body", {0, 1, 6}, {0, 0, -1}, 5, ~0u, "ai", 2.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RaycastHit hit;
        const bool got = physics().raycast(k.origin, k.dir, k.length, hit, k.mask, k.triggers);
        ASSERT_EQ(got, k.tag != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.tag, k.tag);
        EXPECT_EQ(hit.object->tag(), k.tag);
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit.point - (k.origin + k.dir * k.distance)), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::dot(hit.normal, -k.dir), 1.0f, 1e-3f);
    }
}

TEST_F(PhysicsScene, RaycastSeesAColliderAddedThisFrameAndFollowsMovedOnes) {
    RaycastHit hit;
    Object& plank = box("plank", {0, -0.1f, 0}, {1, 0.2f, 1});
    EXPECT_TRUE(physics().raycast({0, 0.2f, 0}, {0, -1, 0}, 0.35f, hit));
    plank.transform().setPosition({5, -0.1f, 0});
    EXPECT_FALSE(physics().raycast({0, 0.2f, 0}, {0, -1, 0}, 0.35f, hit));
    EXPECT_TRUE(physics().raycast({5, 0.2f, 0}, {0, -1, 0}, 0.35f, hit));
    EXPECT_EQ(hit.collider, plank.getComponent<BoxCollider>());
}

TEST_F(PhysicsScene, BoundsFollowRotationScaleAndCentre) {
    Object& o = w.create("o");
    o.transform().setPosition({1, 2, 3});
    o.transform().setLocalEuler({0, 90, 0});
    o.transform().setLocalScale({2, 2, 2});
    auto& b = o.addComponent<BoxCollider>(Vec3(1, 2, 4));
    b.setCenter({0, 1, 0});
    EXPECT_NEAR(glm::length(b.bounds().size() - Vec3(8, 4, 2)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(b.bounds().center() - Vec3(1, 4, 3)), 0.0f, 1e-4f);
    auto& s = w.create("s").addComponent<SphereCollider>(0.5f);
    s.transform().setLocalScale({1, 3, 1});
    EXPECT_NEAR(glm::length(s.bounds().size() - Vec3(3)), 0.0f, 1e-4f);
    auto& c = w.create("c").addComponent<CapsuleCollider>(0.5f, 3.0f);
    c.transform().setLocalEuler({0, 0, 90});
    EXPECT_NEAR(glm::length(c.bounds().size() - Vec3(3, 1, 1)), 0.0f, 1e-4f);
}

} // namespace
