#include "core/PlayerScript.h"

#include "core/GameManager.h"
#include "core/playGame.h"
#include "platform/core/tween.h"
#include "platform/physics/physics_world.h"
#include "progression/infoPlayer.h"
#include "race/countDownTimeItem.h"
#include "race/eventCamera.h"
#include "race/soundManager.h"
#include "values/tags.h"

#include <algorithm>

using namespace pw;

namespace {
const char* const kPlayerFallbackName = "Player";
}

// ---------------------------------------------------------------------------------------------------
// Creation and start
// ---------------------------------------------------------------------------------------------------

void PlayerScript::awake() {
    Instance = Ref<PlayerScript>(this);
    nameCharacter = infoPlayer::namePlayer.empty() ? kPlayerFallbackName : infoPlayer::namePlayer;
    // Until the player's country is known the racer flies the neutral flag, not the first country's.
    const auto& flags = infoPlayer::listStrFlag;
    if (auto it = std::find(flags.begin(), flags.end(), "default"); it != flags.end())
        idFlag = static_cast<int>(it - flags.begin());
    if (auto* pg = playGame::Instance.get()) {
        cameraAnim = pg->cameraAnim;
        cameraPlayer = pg->cameraPlayer;
        posCameraPlay = pg->posCameraPlay;
    }
}

void PlayerScript::start() { isGetSizeYWoodPanel = true; }

// ---------------------------------------------------------------------------------------------------
// The per-frame step
// ---------------------------------------------------------------------------------------------------

void PlayerScript::update() {
    if (Time::timeScale() == 0) return;
    if (!isStartGame)
        if (auto* gm = GameManager::Instance.get()) startGame = gm->startGame;
    if (!startGame) {
        if (endGameWin && !isDie) winRunStep();
        return;
    }
    if (endGameWin || isDie) return;
    if (transform().position().y < -1.8f && !isClimb && !isDie) fallIntoWater();
    if (!isStartGame) {
        isStartGame = true;
        speed = static_cast<float>(speedNormal);
    }
    stepUpLip();
    MoveCharacter();
    rayMethod();
    // The speed trail shows exactly while the racer is armed, so the player can see it.
    isItemBoxing = speed == static_cast<float>(speedFast);
    if (auto* fx = runfast.get()) fx->setEmitting(isItemBoxing);
    if (isBulding && !waitBuiding) {
        waitBuiding = true;
        buildBridge();
    }
    if (auto* a = playerAnim.get()) a->setFloat("y", transform().position().y);
}

void PlayerScript::MoveCharacter() {
    if (auto* body = rb.get()) {
        Vec3 f = transform().forward();
        body->setVelocity(Vec3(f.x * speed, body->velocity().y, f.z * speed));
    }
    Rotation();
}

void PlayerScript::Rotation() {
    if (auto* a = playerAnim.get(); a && !isDie) a->setFloat("RunningSpeed", 10);
    if (auto* gm = GameManager::Instance.get())
        if (auto* cam = gm->cameraAnim.get()) cam->setTrigger("Go");
    // A touch turns nothing in its first 0.05 s, so a tap never jerks the racer.
    if (Input::pointerHeld() && timer > 0.05f) {
        transform().rotate(Vec3(0, 1, 0), Input::axis("Mouse X") * rotationCameraSpeed);
    } else if (Input::pointerHeld()) {
        timer += Time::deltaTime();
    }
    if (Input::pointerReleased()) timer = 0;
}

// ---------------------------------------------------------------------------------------------------
// The ground probe and the speed it selects
// ---------------------------------------------------------------------------------------------------

void PlayerScript::rayMethod() {
    Transform* origin = rayPos.get();
    if (!origin) return;
    RaycastHit hit;
    // Trigger volumes are skipped: the water volume is no surface (a racer sinking into it must not land
    // on it and jump again), and neither is a plank lying on the island.
    if (!Physics::raycast(origin->position(), Vec3(0, -1, 0), 0.35f, hit, ~0u, RayTriggers::Skip)) {
        isBulding = true;
        return;
    }
    isBulding = false;
    waitBuiding = false;
    if (auto* body = rb.get()) body->setUseGravity(false);
    countPanelBuild = 0;
    aniOnGround();

    // A surface change: the run sound, the height lock, the surface flags, and the speed that follows half
    // a second later (on ground only while no speed pickup holds the fast speed).
    auto enterSurface = [&](bool bridge) {
        if (auto* sm = soundManager::Instance.get()) {
            sm->eventAudioRun(bridge ? 2 : 1);
            sm->eventAudioRunBridge(bridge);
        }
        if (auto* body = rb.get()) body->setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
        isRunningFast = bridge;
        inGround = !bridge;
        inBridge = bridge;
        isJump = false;
        if (bridge || !isItemSpeed) invoke("runFast", 0.5f, [this] { runFast(); });
    };
    auto groundTest = [&] {
        if (hit.tag == tag::Ground) enterSurface(false);
    };
    auto bridgeTest = [&] {
        if (hit.tag == tag::bridge) enterSurface(true);
    };
    if (inGround && !inBridge) bridgeTest();
    else if (inBridge && !inGround) groundTest();
    else {
        groundTest();
        bridgeTest();
    }
}

void PlayerScript::aniOnGround() {
    if (auto* a = playerAnim.get()) {
        a->setBool("InJump", false);
        a->setFloat("LastDropDelay", 0.3f);
        if (plankCount() == 0) a->setBool("HasPlanks", false);
    }
}

void PlayerScript::runFast() {
    if (isRunningFast) speed = static_cast<float>(speedFast);
    else if (!isItemSpeed) speed = static_cast<float>(speedNormal);
}

// ---------------------------------------------------------------------------------------------------
// Reset before every race
// ---------------------------------------------------------------------------------------------------

void PlayerScript::resetPlayer() {
    if (auto* cam = eventCamera::Instance.get()) cam->resetCamera();
    destroyPanel();
    if (auto* a = playerAnim.get()) {
        a->setTrigger("Reset");
        a->setBool("InJump", false);
        a->setBool("HasPlanks", false); // the bonus planks raise it again
    }
    // The win run's trail and the jump puff are looped or still going when the finish ends the race.
    if (auto* fx = runfast.get()) fx->stop();
    if (auto* fx = jump.get()) fx->stop();
    isRunningFast = inGround = inBridge = isJump = isJumpWin = isClimb = false;
    isItemSpeed = isItemBoxing = isAccfore = isReductionSpeed = isFinish = false;
    isBulding = waitBuiding = isDie = endGameWin = startGame = isStartGame = false;
    isPlayerWin = true;
    isStepWin = false;
    pickupsTaken = knockedOut = 0;
    // Every race starts the racer as the first one did: the win run freed its height, and a touch held over
    // the finish would skip the next race's steering delay.
    timer = 0;
    blockedFrames_ = 0;
    lastWinRunSpeedCheck_ = 0;
    if (auto* body = rb.get()) {
        body->setKinematic(false);
        body->setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
    }
    transform().setLocalRotation(Quat(1, 0, 0, 0));
    if (auto* holder = cameraPlayer.get()) holder->setParent(nullptr, true);
    if (auto* rig = rotateCameraWin.get()) tween::kill(*rig);
    tween::kill(transform());
    if (auto* cam = eventCamera::Instance.get()) cam->resetObj();
    if (auto* a = playerAnim.get()) a->setFloat("RunningSpeed", 0);
    if (auto* c = crown.get()) c->setActive(false);
    if (auto* rig = rotateCameraWin.get()) rig->setLocalRotation(Quat(1, 0, 0, 0));
    if (auto* c = character.get()) c->transform().setRotation(Quat(1, 0, 0, 0));
    if (auto* body = rb.get()) body->setVelocity(Vec3(0));
    resetPanelBonus();
    // The boosts were switched off above; their bars must not drain on into the next race.
    if (auto* timers = countDownTimeItem::Instance.get()) timers->clearBars();
}

int PlayerScript::plankCount() const {
    Transform* stack = parentWoodPanel.get();
    return stack ? stack->childCount() : 0;
}
