#pragma once
// Keeps a label (a racer's name, a flag) turned towards the race camera.
// Talks to: eventCamera.

#include "platform/core/engine.h"

class txtLookAtCamera : public pw::Component {
public:
    pw::Ref<pw::Transform> cameraGame;

    void start() override;
    // After the camera has followed its racer in this frame's late step (the camera rig is created first).
    void lateUpdate() override;
};
