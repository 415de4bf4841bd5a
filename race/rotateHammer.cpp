#include "race/rotateHammer.h"

#include <cmath>

using namespace pw;

void rotateHammer::start() {
    apply();
    // Placed once by hand; from here on it travels, so the racer it meets feels its speed.
    if (auto* h = head.get()) {
        h->transform().setRotation(transform().rotation());
        h->transform().setPosition(headPosition());
    }
}

void rotateHammer::fixedUpdate() {
    angle = std::fmod(angle + degreesPerSecond * Time::deltaTime(), 360.0f);
    apply();
    if (auto* h = head.get()) {
        h->transform().setRotation(transform().rotation());
        h->movePosition(headPosition());
    }
}

// Yaw turns +z towards +x, which seen from above is clockwise: a counter-clockwise arm angle is minus yaw.
void rotateHammer::apply() { transform().setEuler(Vec3(0, -angle, 0)); }

Vec3 rotateHammer::headPosition() const { return transform().transformPoint(Vec3(armLength, headHeight, 0)); }
