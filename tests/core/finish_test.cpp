// The player's finish in a small hand-built race: the win run up the staircase, landing on a win step and
// the winner's camera swing, a winner who misses every step, and the loser's walk.
#include "tests/support/racer_scene.h"

#include "race/loadLevel.h"
#include "values/tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pw;
using pw::test::RacerScene;

namespace {

// The rig's local heading in degrees: +90 looks along +x.
float yawOf(const Transform& t) {
    const Vec3 f = t.localRotation() * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// A racer at the foot of the staircase, its win run under way at the speed the winner's walk leaves it.
void startWinRun(RacerScene& s, int planks) {
    s.carry(planks);
    s.body->setConstraints(RigidbodyConstraints::FreezeRotation);
    s.racer->endGameWin = true;
    s.racer->speed = static_cast<float>(s.racer->speedFast + 2);
}

// The winner's camera parts: the swinging rig on the racer and the holder that carries the camera.
struct WinCamera {
    Transform* rig;
    Transform* holder;
};
WinCamera addWinCamera(RacerScene& s) {
    Transform& rig = s.w.create("RotateCameraWin", s.racer->object()).transform();
    Transform& holder = s.w.create("CameraHolder").transform();
    s.racer->rotateCameraWin = Ref<Transform>(rig);
    s.racer->cameraPlayer = Ref<Transform>(holder); // as the level controller copies it from the racer
    s.level->cameraPlayer = Ref<Transform>(holder);
    return {&rig, &holder};
}

// A staircase of `n` steps 1 high and 4 deep along +z: step k (child k - 1) has its top at height k and its
// middle at z 4k.
Transform& staircase(RacerScene& s, int n, Transform* under = nullptr) {
    Transform& stairs = s.w.create("WinSteps", under).transform();
    for (int k = 1; k <= n; ++k) {
        Object& step = s.w.create("Step" + std::to_string(k), &stairs);
        step.setTag(tag::stepWin);
        step.transform().setPosition(Vec3(0, static_cast<float>(k) - 0.5f, 4.0f * static_cast<float>(k)));
        step.addComponent<BoxCollider>(Vec3(4, 1, 4));
    }
    return stairs;
}

Vec3 stepTop(Transform& stairs, int k) { return stairs.child(k - 1)->position() + Vec3(0, 0.5f, 0); }

} // namespace

// --- The winner's walk ------------------------------------------------------------------------------------

// The winner turns to its end mark and walks there in 0.8 s, turns to the staircase in 0.5 s more, and only
// then starts its win run, two units faster than its fast speed.
TEST(WinnerWalk, WalksToTheMarkTurnsToTheStepsThenRunsFasterThanItsFastSpeed) {
    RacerScene s(Vec3(0, 0, 0));
    s.island(Vec3(0, 0, 0), Vec2(20, 20));
    Transform& mark = s.w.create("PosEndWin").transform();
    mark.setPosition(Vec3(4, 0, 4));
    Transform& steps = s.w.create("VectorStep").transform();
    steps.setPosition(Vec3(-6, 0, 4)); // from the mark the staircase lies along -x
    s.racer->posEndWin = Ref<Transform>(mark);
    s.racer->vectorStep = Ref<Transform>(steps);
    s.go();
    s.w.step();
    s.racer->movePosEndWin();
    EXPECT_EQ(s.racer->speed, 0);
    EXPECT_FALSE(s.racer->endGameWin);

    s.w.stepSeconds(0.62f); // the turn to the mark is over, the walk is not
    const Vec3 f1 = s.racer->transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f1.x, f1.z)), 45, 1.0f) << "faces its end mark";
    EXPECT_GT(glm::distance(s.racer->transform().position(), mark.position()), 0.01f);
    EXPECT_FALSE(s.racer->endGameWin);

    s.w.stepSeconds(0.2f); // 0.82 s: at the mark, turning to the staircase
    EXPECT_LT(glm::distance(s.racer->transform().position(), mark.position()), 0.05f);
    EXPECT_FALSE(s.racer->endGameWin) << "the run waits for the turn";

    s.w.stepSeconds(0.5f); // 1.32 s: facing the staircase, running
    const Vec3 f2 = s.racer->transform().forward();
    EXPECT_NEAR(std::abs(glm::degrees(std::atan2(f2.x, f2.z))), 90, 1.0f) << "faces the staircase";
    EXPECT_LT(f2.x, 0);
    EXPECT_TRUE(s.racer->endGameWin);
    EXPECT_EQ(s.racer->speed, static_cast<float>(s.racer->speedFast + 2));
}

// --- The win run -----------------------------------------------------------------------------------------

// n planks go down as falling stair steps, one per frame; the racer jumps only once the stack is empty,
// then loses one unit of speed every two frames down to exactly 0, when "idle" fires.
TEST(WinRun, SpendsTheStackOnePlankPerFrameThenJumpsAndSlowsToAStop) {
    for (int n : {0, 1, 5, 30}) {
        RacerScene s;
        startWinRun(s, n);
        const Vec3 from = s.racer->transform().position();
        for (int frame = 1; frame <= n; ++frame) {
            s.w.step();
            ASSERT_EQ(s.carried(), n - frame) << n << " planks, frame " << frame;
            ASSERT_EQ(s.laidCount(), frame);
            auto* plank = s.laid->child(frame - 1)->object().getComponent<Rigidbody>();
            EXPECT_TRUE(plank->useGravity());
            EXPECT_FALSE(plank->isKinematic());
            EXPECT_FALSE(s.racer->isJumpWin) << n << " planks, frame " << frame;
            EXPECT_FALSE(s.body->useGravity());
        }
        // The racer runs on at its speed and up 0.6 per unit along, whatever the frames' share of physics
        // steps; the last frame or two of moves are still waiting for a physics step.
        const Vec3 d = s.racer->transform().position() - from;
        const auto run = [](int frames) { return 11.0f * static_cast<float>(std::max(frames, 0)) / 60; };
        EXPECT_GE(d.z, run(n - 2) - 1e-3f) << n << " planks";
        EXPECT_LE(d.z, run(n) + 1e-3f) << n << " planks";
        EXPECT_NEAR(d.y, 0.6f * d.z, 1e-3f);
        s.w.step();
        EXPECT_TRUE(s.racer->isJumpWin) << n << " planks";
        EXPECT_TRUE(s.body->useGravity());
        EXPECT_TRUE(s.anim->getBool("InJump"));

        std::vector<int> dropFrames;
        float last = s.racer->speed;
        for (int frame = 1; frame <= 60; ++frame) {
            s.w.step();
            if (s.racer->speed != last) {
                EXPECT_EQ(s.racer->speed, last - 1) << "frame " << frame;
                dropFrames.push_back(frame);
                last = s.racer->speed;
            }
            if (s.racer->speed > 0) {
                EXPECT_FALSE(s.anim->isTriggerSet("idle")) << "frame " << frame;
            }
        }
        ASSERT_EQ(dropFrames.size(), 11u) << n << " planks";
        for (std::size_t i = 1; i < dropFrames.size(); ++i) EXPECT_EQ(dropFrames[i] - dropFrames[i - 1], 2);
        EXPECT_EQ(s.racer->speed, 0);
        EXPECT_TRUE(s.anim->isTriggerSet("idle"));
        // The stair planks are loose: they have fallen since they were laid.
        for (Transform* plank : s.laid->children()) EXPECT_LT(plank->position().y, from.y - 1);
    }
}

// --- Landing on a win step ----------------------------------------------------------------------------------

// The game's steps are solid; a step may also carry a trigger volume as its child. Either way step k pays
// k x 10, the racer ends on the middle of its top, and the result panel comes only when it stands there.
TEST(WinStep, PaysByStepNumberAndPutsTheRacerOnTheMiddleOfTheStepTop) {
    struct Case {
        bool trigger;
        int step;
        int planks;
        int reward;
    };
    const Case cases[] = {{false, 1, 0, 10}, {false, 4, 3, 40}, {true, 4, 3, 40}, {true, 15, 3, 153}};
    for (const Case& c : cases) {
        RacerScene s(Vec3(10, 2, 15)); // beside the staircase: only the contact below lands it
        Transform& stairs = staircase(s, 15);
        addWinCamera(s);
        startWinRun(s, c.planks + 20);
        s.w.step(20); // 20 planks laid, the run goes on
        ASSERT_EQ(s.carried(), c.planks);
        Object& step = stairs.child(c.step - 1)->object();
        if (c.trigger) {
            Object& volume = s.w.create("Volume", step);
            volume.setTag(tag::stepWin);
            auto& box = volume.addComponent<BoxCollider>(Vec3(4, 0.2f, 2));
            box.setTrigger(true);
            s.racer->onTriggerEnter(box);
        } else {
            s.racer->onCollisionEnter(Collision{step.getComponent<BoxCollider>(), &step, nullptr,
                                                step.transform().position(), Vec3(0, 1, 0)});
        }
        const char* how = c.trigger ? "trigger" : "collision";
        EXPECT_TRUE(s.racer->isStepWin) << how << " step " << c.step;
        EXPECT_FALSE(s.racer->endGameWin);
        EXPECT_TRUE(s.racer->isJumpWin);
        EXPECT_EQ(s.racer->cointWin, c.reward) << how << " step " << c.step;
        EXPECT_EQ(infoPlayer::cointPlayer, c.reward);
        // The planks still carried fly off but stay in the stack.
        ASSERT_EQ(s.carried(), c.planks);
        for (Transform* plank : s.stack->children()) {
            auto* b = plank->object().getComponent<Rigidbody>();
            EXPECT_FALSE(b->isKinematic());
            EXPECT_TRUE(b->useGravity());
            EXPECT_TRUE(plank->object().getComponent<BoxCollider>()->isTrigger());
        }
        s.w.step(55);
        EXPECT_EQ(s.panels->shownPanel(), 0) << "the result panel before the racer stands on the step";
        s.w.step(10);
        EXPECT_LT(glm::distance(s.racer->transform().position(), stepTop(stairs, c.step)), 1e-3f)
            << how << " step " << c.step;
        EXPECT_EQ(s.panels->shownPanel(), 2);
        EXPECT_EQ(s.anim->lastTrigger(), "Win");
        // A later frame does not pay twice.
        s.w.step(30);
        EXPECT_EQ(infoPlayer::cointPlayer, c.reward);
    }
}

TEST(WinStep, AContactOutsideTheWinRunDoesNothing) {
    RacerScene s(Vec3(0, 0, 11));
    Transform& stairs = staircase(s, 3);
    s.carry(2);
    Object& step = stairs.child(1)->object();
    const Vec3 at = s.racer->transform().position();
    s.racer->onCollisionEnter(Collision{step.getComponent<BoxCollider>(), &step, nullptr, at, Vec3(0, 1, 0)});
    Object& volume = s.w.create("Volume", step);
    volume.setTag(tag::stepWin);
    auto& box = volume.addComponent<BoxCollider>(Vec3(4, 0.2f, 2));
    box.setTrigger(true);
    s.racer->onTriggerEnter(box);
    s.w.step(90);
    EXPECT_FALSE(s.racer->isStepWin);
    EXPECT_FALSE(s.racer->isJumpWin);
    EXPECT_EQ(s.racer->cointWin, 0);
    EXPECT_EQ(infoPlayer::cointPlayer, 0);
    EXPECT_EQ(s.carried(), 2);
    EXPECT_EQ(s.panels->shownPanel(), 0);
    EXPECT_LT(glm::distance(s.racer->transform().position(), at), 1e-4f);
}

// The camera holder joins the rig, which turns to +90 in 3 s and then swings to -90 and back every 8 s,
// until the next level build stops it and sets it straight.
TEST(WinStep, TheCameraSwingsAroundTheWinnerUntilTheNextLevelBuild) {
    RacerScene s(Vec3(10, 2, 15));
    Transform& stairs = staircase(s, 5);
    WinCamera cam = addWinCamera(s);
    startWinRun(s, 0);
    s.w.step(3);
    Object& step = stairs.child(2)->object();
    s.racer->onCollisionEnter(
        Collision{step.getComponent<BoxCollider>(), &step, nullptr, step.transform().position(), Vec3(0, 1, 0)});
    s.w.stepSeconds(1.0f); // onto the step: the pose and the swing begin
    s.w.step();
    EXPECT_EQ(cam.holder->parent(), cam.rig);
    s.w.stepSeconds(3.0f);
    EXPECT_NEAR(yawOf(*cam.rig), 90, 1.0f);
    float least = 0, most = 0;
    for (int i = 0; i < 16 * 60; ++i) {
        s.w.step();
        least = std::min(least, yawOf(*cam.rig));
        most = std::max(most, yawOf(*cam.rig));
        if (i == 8 * 60 - 1) {
            EXPECT_NEAR(yawOf(*cam.rig), -90, 1.0f) << "one swing";
        }
    }
    EXPECT_NEAR(yawOf(*cam.rig), 90, 1.0f) << "and back";
    EXPECT_LT(least, -89);
    EXPECT_GT(most, 89);

    // The next level build: the old level goes, and the new level's controller resets the racer.
    s.level->object().destroy();
    s.w.step();
    s.w.create("Level2", s.start->object()).addComponent<GameManager>();
    s.w.step();
    EXPECT_EQ(cam.holder->parent(), nullptr);
    EXPECT_NEAR(yawOf(*cam.rig), 0, 1e-3f);
    s.w.stepSeconds(4.0f);
    EXPECT_NEAR(yawOf(*cam.rig), 0, 1e-3f);
    EXPECT_FALSE(s.racer->isStepWin);
}

// --- A winner who lands on no step --------------------------------------------------------------------------

// The racer runs off beside the staircase and comes down on the island next to it. Once it has stood still
// for half a second it is paid as on the nearest step and put there, or as on step 1 when the level has no
// staircase at all.
TEST(WinStep, AWinnerWhoMissesEveryStepIsPaidAsOnTheNearestAndTheResultFollows) {
    for (bool stairsThere : {true, false}) {
        RacerScene s(Vec3(6, 0, 12)); // level with step 3, 4 to its side
        s.island(Vec3(9, 0, 12), Vec2(10, 10));
        // The level build, with a level of a staircase.
        s.w.engine.resources().registerTemplate("Level/Level1", [&s, stairsThere](Object& root) {
            if (stairsThere) staircase(s, 5, &root.transform());
        });
        Object& anchor = s.w.create("Levels");
        auto& build = s.w.create("LevelBuild").addComponent<loadLevel>();
        build.posLevel = Ref<Transform>(anchor.transform());
        s.w.step(3);
        ASSERT_EQ(anchor.transform().childCount(), 1);
        WinCamera cam = addWinCamera(s);
        startWinRun(s, 0);
        s.racer->transform().setEuler(Vec3(0, 90, 0)); // away from the staircase

        int frames = 0;
        while (s.panels->shownPanel() != 2 && frames < 300) {
            s.w.step();
            ++frames;
        }
        ASSERT_EQ(s.panels->shownPanel(), 2) << "stairs there " << stairsThere;
        EXPECT_TRUE(s.racer->isStepWin);
        EXPECT_FALSE(s.racer->endGameWin);
        EXPECT_EQ(s.racer->cointWin, stairsThere ? 30 : 10) << "stairs there " << stairsThere;
        EXPECT_EQ(infoPlayer::cointPlayer, s.racer->cointWin);
        EXPECT_EQ(s.anim->lastTrigger(), "Win");
        EXPECT_EQ(cam.holder->parent(), cam.rig);
        if (stairsThere) {
            Transform* stairs = anchor.transform().child(0)->child(0);
            EXPECT_LT(glm::distance(s.racer->transform().position(), stepTop(*stairs, 3)), 1e-3f);
        }
        s.w.step(60);
        EXPECT_EQ(infoPlayer::cointPlayer, s.racer->cointWin) << "paid once";
    }
}

// A speed boost still running at the line runs out during the win run: the run slows to its stop all the
// same, and a winner past the top step is paid and shown the result instead of running on for ever.
TEST(WinStep, ABoostThatRunsOutDuringTheWinRunLeavesTheRunToEnd) {
    RacerScene s(Vec3(6, 0, 12));
    s.island(Vec3(9, 0, 12), Vec2(10, 10));
    s.w.engine.resources().registerTemplate("Level/Level1", [](Object&) {});
    Object& anchor = s.w.create("Levels");
    auto& build = s.w.create("LevelBuild").addComponent<loadLevel>();
    build.posLevel = Ref<Transform>(anchor.transform());
    s.w.step(3);
    startWinRun(s, 3);
    s.racer->isItemSpeed = true;
    s.racer->countDowntTimeSpeed = -0.6f; // it runs out after the run has slowed to its stop, before it is paid
    int frames = 0;
    while (s.panels->shownPanel() != 2 && frames < 400) {
        s.w.step();
        ++frames;
    }
    EXPECT_EQ(s.panels->shownPanel(), 2);
    EXPECT_EQ(s.racer->speed, 0);
    EXPECT_FALSE(s.racer->isItemSpeed);
}

// --- The loser's walk ---------------------------------------------------------------------------------------

// A later finish pays the planks carried and shows the result panel at once; at the end of the walk the
// planks are scattered, and the racer turns to face the winner.
TEST(LoserWalk, PaysThePlanksCarriedAndScattersThem) {
    for (int planks : {7, 0}) {
        RacerScene s(Vec3(0, 0, 0));
        s.island(Vec3(0, 0, 0), Vec2(20, 20));
        s.carry(planks);
        s.go();
        s.w.step(5);
        const Vec3 end(2, 0, 8), winner(-4, 0, 8);
        s.racer->moveposEndLose(end, winner);
        EXPECT_FALSE(s.racer->isPlayerWin);
        EXPECT_EQ(s.panels->shownPanel(), 2);
        EXPECT_EQ(s.racer->cointWin, planks);
        EXPECT_EQ(infoPlayer::cointPlayer, planks);
        s.w.stepSeconds(1.0f);
        s.w.step();
        EXPECT_LT(glm::distance(s.racer->transform().position(), end), 1e-3f) << planks << " planks";
        ASSERT_EQ(s.carried(), planks);
        for (Transform* plank : s.stack->children()) {
            auto* b = plank->object().getComponent<Rigidbody>();
            EXPECT_FALSE(b->isKinematic());
            EXPECT_TRUE(b->useGravity());
            EXPECT_TRUE(plank->object().getComponent<BoxCollider>()->isTrigger());
        }
        s.w.stepSeconds(2.0f);
        const Vec3 f = s.racer->transform().forward();
        EXPECT_NEAR(f.x, -1, 1e-3f) << "facing the winner";
        EXPECT_EQ(s.anim->getFloat("Rank"), 2);
        EXPECT_EQ(s.panels->shownPanel(), 2);
        EXPECT_EQ(infoPlayer::cointPlayer, planks) << "paid once";
    }
}
