// The race camera rig in a small hand-built race: the start climb, the flight after a lost finish, the
// return at a level build, and a rig without a target.
#include "tests/support/racer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pw;
using pw::test::RacerScene;

namespace {

Transform& markAt(RacerScene& s, const char* name, Vec3 at) {
    Transform& t = s.w.create(name).transform();
    t.setPosition(at);
    return t;
}

// How far the rig's forward axis is from pointing at `p`, in degrees.
float degreesOff(const Transform& rig, Vec3 p) {
    const Vec3 to = glm::normalize(p - rig.position());
    return glm::degrees(std::acos(std::clamp(glm::dot(rig.forward(), to), -1.0f, 1.0f)));
}

} // namespace

// The offset climbs 0.05 a frame (and backs off as much) until its height reaches the mark's; a rig
// already above the mark ends the climb at once. The rig stands at the offset it had in the frame before.
TEST(CameraClimb, RisesAFixedStepPerFrameUpToTheMarksHeight) {
    struct Case {
        float markHeight;
        int climbFrames;
    };
    const Case cases[] = {{2.98f, 8}, {2.6f, 0}, {1.0f, 0}};
    for (const Case& c : cases) {
        RacerScene s;
        s.camera->posCameraPlayGame = Ref<Transform>(markAt(s, "PosCameraPlayGame", Vec3(3, c.markHeight, -7)));
        const Vec3 start = s.camera->offsetPosition;
        s.camera->eventMoveCameraStartGame();
        for (int frame = 1; frame <= 20; ++frame) {
            const Vec3 before = s.camera->offsetPosition;
            s.w.step();
            EXPECT_LT(glm::distance(s.camera->transform().position(), s.racer->transform().transformPoint(before)),
                      1e-4f);
            const int climbed = std::min(frame, c.climbFrames);
            EXPECT_NEAR(s.camera->offsetPosition.y, start.y + 0.05f * static_cast<float>(climbed), 1e-4f)
                << "mark " << c.markHeight << " frame " << frame;
            EXPECT_NEAR(s.camera->offsetPosition.z, start.z - 0.05f * static_cast<float>(climbed), 1e-4f);
            EXPECT_EQ(s.camera->offsetPosition.x, start.x);
        }
        EXPECT_FALSE(s.camera->isStart) << "mark " << c.markHeight;
    }
}

// After a lost finish the rig flies to the lose viewpoint in 2 s while turning towards the end area, and
// stays there; without the end-area mark it flies the same way without turning.
TEST(CameraFlight, EndsAtTheLoseViewpointFacingTheEndAreaAndStays) {
    for (bool endMark : {true, false}) {
        RacerScene s;
        s.island(Vec3(0, 0, 0), Vec2(20, 20));
        const Vec3 view(8, 6, 20), end(-5, 0, 30);
        s.camera->posCameraLose = Ref<Transform>(markAt(s, "posCameraLose", view));
        if (endMark) s.camera->posTagetEnd = Ref<Transform>(markAt(s, "posTagetEnd", end));
        s.go();
        s.w.step(10);
        const Quat facing = s.camera->transform().rotation();
        s.racer->moveposEndLose(Vec3(2, 0, 8), Vec3(-2, 0, 8));
        s.w.stepSeconds(1.0f);
        EXPECT_GT(glm::distance(s.camera->transform().position(), view), 1.0f) << "halfway";
        s.w.stepSeconds(1.0f);
        s.w.step();
        EXPECT_LT(glm::distance(s.camera->transform().position(), view), 1e-3f) << "end mark " << endMark;
        EXPECT_FALSE(s.camera->isRotate);
        s.w.stepSeconds(0.5f); // the last turn started in the flight's last frame
        if (endMark) {
            EXPECT_LT(degreesOff(s.camera->transform(), end), 0.5f);
        } else {
            EXPECT_LT(glm::length(glm::eulerAngles(glm::inverse(facing) * s.camera->transform().rotation())), 1e-4f);
        }
        const Vec3 at = s.camera->transform().position();
        const Quat r = s.camera->transform().rotation();
        s.w.stepSeconds(3.0f);
        EXPECT_LT(glm::distance(s.camera->transform().position(), at), 1e-5f) << "stays";
        EXPECT_LT(glm::length(glm::eulerAngles(glm::inverse(r) * s.camera->transform().rotation())), 1e-4f);
    }
}

// A level build, after the flight or in the middle of it, puts the rig back at its start with its start
// offset, and it follows the racer again from there.
TEST(CameraFlight, ALevelBuildReturnsTheRigToItsStart) {
    for (float flightSeconds : {3.0f, 0.8f}) {
        RacerScene s;
        s.island(Vec3(0, 0, 0), Vec2(20, 20));
        const Vec3 startPos = s.camera->savePosCamera;
        const Vec3 startOffset = s.camera->offsetPosition;
        s.camera->posCameraLose = Ref<Transform>(markAt(s, "posCameraLose", Vec3(8, 6, 20)));
        s.camera->posTagetEnd = Ref<Transform>(markAt(s, "posTagetEnd", Vec3(-5, 0, 30)));
        s.carry(12);
        s.camera->moveToTaget(true);
        s.go();
        s.w.step(10);
        s.racer->moveposEndLose(Vec3(2, 0, 8), Vec3(-2, 0, 8));
        s.w.stepSeconds(flightSeconds - 1.0f / 60);

        s.level->object().destroy(); // the level build: the old level goes, then the next one comes
        s.w.step();
        s.w.create("Level2", s.start->object()).addComponent<GameManager>();
        EXPECT_LT(glm::distance(s.camera->transform().position(), startPos), 1e-5f)
            << "after " << flightSeconds << " s";
        EXPECT_EQ(s.camera->offsetPosition, startOffset);
        EXPECT_FALSE(s.camera->isRotate);
        s.w.stepSeconds(2.5f);
        Transform& racer = s.racer->transform();
        EXPECT_LT(glm::distance(s.camera->transform().position(), racer.transformPoint(startOffset)), 1e-4f)
            << "after " << flightSeconds << " s";
        EXPECT_LT(degreesOff(s.camera->transform(), racer.position()), 0.1f);
    }
}

TEST(CameraFollow, AMissingTargetIsReportedAsAWarning) {
    RacerScene s;
    s.camera->target = Ref<Transform>();
    const Vec3 at = s.camera->transform().position();
    s.w.step();
    bool warned = false;
    for (auto& line : s.w.engine.log().lines())
        warned |= line.level == LogLevel::Warning && line.text == "Missing target ref !";
    EXPECT_TRUE(warned);
    EXPECT_EQ(s.camera->transform().position(), at);
}
