#pragma once
// A hammer obstacle: a post whose arm sweeps about the vertical, carrying a head tagged "spinnyHammer".
// The head is a kinematic body of its own that physics moves along the circle, so it shoves a racer it
// meets rather than being shoved or passing through.

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"

class rotateHammer : public pw::Component {
public:
    float degreesPerSecond = 90; // counter-clockwise seen from above
    float angle = 0;             // degrees; 0 points the arm along +x
    float armLength = 2.5f;      // pivot to the centre of the head
    float headHeight = 0.45f;    // of the head's centre above the pivot
    pw::Ref<pw::Rigidbody> head;

    void start() override;
    void fixedUpdate() override;

private:
    void apply();
    [[nodiscard]] pw::Vec3 headPosition() const;
};
