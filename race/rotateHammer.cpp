#include "race/rotateHammer.h"

#include <cmath>

using namespace pw;

void rotateHammer::fixedUpdate() {
    angle = std::fmod(angle + degreesPerSecond * Time::deltaTime(), 360.0f);
    apply();
}

// Yaw turns +z towards +x, which seen from above is clockwise: a counter-clockwise arm angle is minus yaw.
void rotateHammer::apply() { transform().setEuler(Vec3(0, -angle, 0)); }
