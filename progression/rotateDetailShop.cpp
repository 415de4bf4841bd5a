#include "progression/rotateDetailShop.h"

using namespace pw;

void rotateDetailShop::update() {
    if (Input::pointerPressed()) posLastFrame = Vec3(Input::pointerPosition(), 0);
    if (!Input::pointerHeld()) return;
    const Vec3 now(Input::pointerPosition(), 0);
    const float dx = now.x - posLastFrame.x;
    posLastFrame = now;
    // World space: the turn is about the vertical whatever the preview's own tilt.
    if (dx != 0) transform().rotate(Vec3(0, 1, 0), dx, Transform::Space::World);
}
