#pragma once
// The race camera rig: follows the player's racer at an offset, climbs at the race start, backs off one
// notch per plank of a tall stack, flies to a viewpoint after a lost finish, and returns at every level build.
// Talks to: PlayerScript, loadLevel.

#include "platform/core/engine.h"
#include "platform/core/routine.h"

class eventCamera : public pw::Component {
public:
    static inline pw::Ref<eventCamera> Instance;

    pw::Ref<pw::Transform> posCameraLose;
    pw::Ref<pw::Transform> posTagetEnd;
    pw::Ref<pw::Transform> posTagetMoveTop, posTagetMoveBot;
    bool isRotate = false;
    pw::Vec3 posNewMove{0};
    pw::Ref<pw::Transform> target;
    pw::Vec3 offsetPosition{0, 4.5f, -6.5f};
    pw::Transform::Space offsetPositionSpace = pw::Transform::Space::Self;
    bool lookAt = true;
    pw::Ref<pw::Transform> posCameraPlayGame;
    bool isStart = false;
    pw::Vec3 savePosCamera{0};
    pw::Vec3 saveOffset{0};

    void awake() override;
    void start() override;
    void lateUpdate() override { Refresh(); }

    void Refresh();
    void eventMoveCameraStartGame();
    void moveToTaget(bool isMoveUp);
    void moveCamera();
    void resetCamera();
    void resetObj();

private:
    pw::Routine turnTowardsEnd();
};
