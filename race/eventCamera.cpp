/*
 * Places the camera from the target and offsetPosition in lateUpdate, until the racer's state
 * stops the following and moveCamera's tweens take over the transform. The climb and the plank
 * notches both change offsetPosition itself, so the distance builds up during a race. Between
 * races resetCamera restores the offset and position, and resetObj the rotation.
 */
#include "race/eventCamera.h"

#include "core/PlayerScript.h"
#include "platform/core/tween.h"
#include "race/loadLevel.h"

using namespace pw;

namespace {
// The climb and the plank notches move the offset by a fixed step, not scaled by frame time.
constexpr float kNotch = 0.05f;
} // namespace

void eventCamera::awake() { Instance = Ref<eventCamera>(this); }

void eventCamera::start() {
    Instance = Ref<eventCamera>(this);
    if (auto* lv = loadLevel::Instance.get())
        if (Object* racer = lv->characterPlayer.get()) target = Ref<Transform>(racer->transform());
    // Kept before any climb or notch alters the offset; resetCamera has no other copy to return
    // to.
    saveOffset = offsetPosition;
    savePosCamera = transform().position();
}

void eventCamera::Refresh() {
    // Following on in these states would overwrite the position and rotation that the tweens of
    // moveCamera set.
    if (auto* racer = PlayerScript::Instance.get())
        if (racer->isDie || !racer->isPlayerWin || racer->isStepWin) return;
    Transform* t = target.get();
    if (!t) {
        Log::warning("Missing target ref !");
        return;
    }
    if (offsetPositionSpace == Transform::Space::Self) transform().setPosition(t->transformPoint(offsetPosition));
    else transform().setPosition(t->position() + offsetPosition);
    if (lookAt) transform().lookAt(t->position());
    else transform().setRotation(t->rotation());
    // The climb runs on frames but belongs to the race: it holds while the game is paused.
    if (isStart && Time::timeScale() > 0) {
        // Without posCameraPlayGame the top equals the current height, so the climb ends at once.
        // With a top of 5.52 and the default offset, 21 frames bring y to about 5.55 and z to
        // about -7.55.
        const float top = posCameraPlayGame ? posCameraPlayGame->position().y : offsetPosition.y;
        if (offsetPosition.y < top) {
            offsetPosition.y += kNotch;
            offsetPosition.z -= kNotch;
        } else {
            isStart = false;
        }
    }
}

void eventCamera::eventMoveCameraStartGame() { isStart = true; }

void eventCamera::moveToTaget(bool isMoveUp) {
    const float s = isMoveUp ? kNotch : -kNotch;
    offsetPosition.y += s;
    offsetPosition.z -= s;
}

void eventCamera::moveCamera() {
    isRotate = true;
    // isRotate must already be true here, because the routine's loop tests it first.
    startRoutine(turnTowardsEnd());
    if (Transform* view = posCameraLose.get())
        tween::move(*this, transform(), view->position(), 2.0f).onComplete([this] { isRotate = false; });
}

Routine eventCamera::turnTowardsEnd() {
    while (isRotate) {
        if (Transform* end = posTagetEnd.get()) {
            Vec3 d = end->position() - transform().position();
            // Normalizing a zero-length direction would give an invalid rotation.
            if (glm::length(d) > 1e-5f)
                tween::rotateQuat(*this, transform(), glm::quatLookAtLH(glm::normalize(d), Vec3(0, 1, 0)), 0.5f);
        }
        co_await nextFrame();
    }
}

void eventCamera::resetCamera() {
    offsetPosition = saveOffset;
    isStart = false; // a climb cut short by Home must not go on in the lobby
    transform().setPosition(savePosCamera);
}

void eventCamera::resetObj() {
    // Killed before the reset, or a running tween would turn the camera away again; clearing
    // isRotate then ends the turning loop.
    tween::kill(transform());
    transform().setLocalRotation(Quat(1, 0, 0, 0));
    isRotate = false;
}
