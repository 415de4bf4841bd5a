#include "race/txtLookAtCamera.h"

#include "race/eventCamera.h"

#include <glm/glm.hpp>

using namespace pw;

void txtLookAtCamera::start() {
    if (auto* cam = eventCamera::Instance.get()) cameraGame = Ref<Transform>(cam->transform());
}

void txtLookAtCamera::lateUpdate() {
    Transform* cam = cameraGame.get();
    if (!cam) return;
    const Vec3 to = cam->position();
    // A label right at the camera has no direction to face; it keeps the one it has.
    if (glm::length(to - transform().position()) < 1e-4f) return;
    transform().lookAt(to);
}
