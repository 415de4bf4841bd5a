// The plank stack on the racer's back and the bridge it lays, one plank per frame.
#include "core/PlayerScript.h"
#include "core/carriedPlank.h"

#include "core/playGame.h"
#include "platform/render/components.h"
#include "values/tags.h"
#include <glm/gtc/quaternion.hpp>

#include "platform/core/resources.h"
#include "progression/allProductShop.h"
#include "progression/infoPlayer.h"
#include <cmath>
#include <map>

#include "race/PlatformSpawner.h"
#include "race/eventCamera.h"
#include "race/soundManager.h"
#include <algorithm>

using namespace pw;

namespace {
// The camera steps back one notch per plank only inside this band of stack heights.
bool inCameraBand(int count) { return count > 10 && count < 150; }

} // namespace

// Does nothing without a stack or a shop. woodPanels changes only when a plank was really made, so
// a failed call keeps the previous one.
void PlayerScript::carryWoodPanels() {
    Transform* stack = parentWoodPanel.get();
    auto* shop = allProductShop::Instance.get();
    if (!stack || !shop) return;
    if (Object* plank = stackPlank(*stack, shop->plankTemplate(infoPlayer::idPanelBridge), posPreWoodPanel,
                                   sizeYWoodPanel, isGetSizeYWoodPanel))
        woodPanels = Ref<Object>(plank);
}

// Lays one plank per call while the stack lasts. With an empty stack the same call becomes the
// jump off the bridge's end, so the stack is only dereferenced once the count is above zero.
void PlayerScript::buildBridge() {
    Transform* stack = parentWoodPanel.get();
    const int count = plankCount();
    if (count == 0) {
        // A climb has switched gravity off and ends in finishClimb(); jumping here would switch it
        // back on halfway up.
        if (isClimb) return;
        // While this is set, onTriggerEnter collects no planks.
        isJump = true;
        inGround = false;
        inBridge = false;
        if (auto* fx = jump.get()) fx->play();
        if (auto* body = rb.get()) {
            body->addImpulse(Vec3(0, 12, 0));
            body->setUseGravity(true);
            // Replaces the whole constraint set, so a position freeze is lifted too and the
            // impulse can raise the body.
            body->setConstraints(RigidbodyConstraints::FreezeRotation);
        }
        if (auto* sm = soundManager::Instance.get()) {
            sm->eventAudioRun(0);
            sm->eventAudioAll(sm->audioJump);
        }
        if (auto* a = playerAnim.get()) a->setBool("InJump", true);
        return;
    }
    // The count is read before the plank leaves, while onTriggerEnter reads it after one is added.
    // Taking the 11th plank therefore moves the camera one way and laying that 11th moves it back.
    if (inCameraBand(count))
        if (auto* cam = eventCamera::Instance.get()) cam->moveToTaget(false);
    if (auto* a = playerAnim.get()) a->setFloat("LastDropDelay", 0);
    waitBuiding = false;
    layPlank(*stack, posBuildBridge.get(), posPreWoodPanel);
    ++countPanelBuild;
}

// Called by winRunStep() each frame of the win run. Once the planks run out it calls jumpLast()
// every time, which returns at once after the first jump because isJumpWin is set.
void PlayerScript::buildBridgeUp() {
    Transform* stack = parentWoodPanel.get();
    const int count = plankCount();
    if (count == 0) {
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioRun(0);
        jumpLast();
        return;
    }
    if (auto* fx = runfast.get(); fx && !fx->isEmitting()) fx->play();
    // Starts the run sound once instead of restarting it with each plank.
    if (!isAccfore) {
        isAccfore = true;
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioRun(2);
    }
    if (inCameraBand(count))
        if (auto* cam = eventCamera::Instance.get()) cam->moveToTaget(false);
    if (auto* a = playerAnim.get()) a->setFloat("LastDropDelay", 0);
    Transform* plank = topPlank(*stack);
    // With 5 planks, child(3) gives the new reference position, the second from last. With one or
    // two left, the position and the plank's collider stay as they are.
    if (count > 2) {
        posPreWoodPanel = stack->child(count - 2)->localPosition();
        if (auto* box = plank->object().getComponent<BoxCollider>()) box->setEnabled(true);
    }
    if (Transform* at = posBuildBridge.get()) plank->setPosition(at->position());
    if (auto* pg = playGame::Instance.get())
        if (Transform* laid = pg->parentPanelWoodsBuild.get()) plank->setParent(laid, true);
    layFullSize(*plank);
    // A kinematic body ignores gravity, so both settings must change for the plank to drop.
    if (auto* body = plank->object().getComponent<Rigidbody>()) {
        body->setUseGravity(true);
        body->setKinematic(false);
        body->setConstraints(RigidbodyConstraints::None);
    }
    ++countPanelBuild;
}

void PlayerScript::destroyPanel() {
    if (Transform* stack = parentWoodPanel.get())
        for (Transform* plank : stack->children()) plank->object().destroy();
}

// The animator is told of the planks at once, but they arrive only when waitResetpanel() has
// waited for the old stack to go.
void PlayerScript::resetPanelBonus() {
    if (plankCount() > 0) destroyPanel();
    if (infoPlayer::levelBonusPanel > 0)
        if (auto* a = playerAnim.get()) {
            a->setBool("HasPlanks", true);
            a->setTrigger("bonusPanel");
        }
    startRoutine(waitResetpanel());
}

Routine PlayerScript::waitResetpanel() {
    co_await waitSeconds(0.1f); // the destroyed planks are gone by then
    // A negative level gives an empty loop and a level above the maximum gives the maximum.
    const int bonus = std::clamp(infoPlayer::levelBonusPanel, 0, infoPlayer::kMaxBonusPanel);
    for (int i = 0; i < bonus; ++i) carryWoodPanels();
}

// Adds a single plank on top of the present stack, without clearing it or reading the bonus level.
void PlayerScript::bonusPanel() {
    carryWoodPanels();
    if (auto* a = playerAnim.get()) {
        a->setBool("HasPlanks", true);
        a->setTrigger("bonusPanel");
    }
}

// The plank part of the contact step.
void PlayerScript::onTriggerEnter(Collider& other) {
    Object& o = other.object();
    if (o.compareTag(tag::brick) && !isJump) {
        o.setActive(false);
        carryWoodPanels();
        if (Transform* spot = o.transform().parent())
            if (auto* spawner = spot->object().getComponent<PlatformSpawner>())
                spawner->startRoutine(spawner->respawn());
        if (auto* a = playerAnim.get()) {
            a->setBool("HasPlanks", true);
            a->setFloat("LastDropDelay", 0.3f);
        }
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioBrick);
        if (inCameraBand(plankCount()))
            if (auto* cam = eventCamera::Instance.get()) cam->moveToTaget(true);
        return;
    }
    // endGameWin is set only after the winner has turned to the staircase, and landOnWinStep()
    // clears it, so a further contact cannot pay a second time.
    if (o.compareTag(tag::stepWin) && endGameWin) {
        // The step is the trigger's parent when that carries the step's box, else the trigger itself.
        Transform* parent = o.transform().parent();
        Object* step = parent && parent->object().getComponent<BoxCollider>() ? &parent->object() : &o;
        // Steps count from 1: a parent at sibling index 4 is step 5 and pays 5 * cointWinStep.
        // Without a parent the number is 1.
        int number = 1 + (parent ? parent->siblingIndex() : 0);
        landOnWinStep(*step, number);
    }
    itemContact(o);
}
