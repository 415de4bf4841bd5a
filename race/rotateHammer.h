#pragma once
// A hammer obstacle: a post whose arm sweeps about the vertical, carrying a head tagged "spinnyHammer".
// The body is kinematic, so the head shoves a racer it meets rather than being shoved.

#include "platform/core/engine.h"

class rotateHammer : public pw::Component {
public:
    float degreesPerSecond = 90; // counter-clockwise seen from above
    float angle = 0;             // degrees; 0 points the arm along +x

    void start() override { apply(); }
    void fixedUpdate() override;

private:
    void apply();
};
