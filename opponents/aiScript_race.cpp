// The opponent's pickups, its knock-outs (given and taken) and its two finish sequences.
#include "opponents/aiScript.h"

#include "core/GameManager.h"
#include "core/carriedPlank.h"
#include "opponents/aiScript2.h"
#include "opponents/knockOut.h"
#include "platform/core/tween.h"
#include "race/loadLevel.h"
#include "values/tags.h"

using namespace pw;

// ---------------------------------------------------------------------------------------------------
// Pickups
// ---------------------------------------------------------------------------------------------------

void aiScript::startSpeedPickup(Object& item) {
    startRoutine(hideShowItem(Ref<Object>(item)));
    // A second pickup inside the five seconds starts the wait afresh: taken at 0 s and again at 3
    // s, the boost ends at 8 s. With the first countdown left running it would end at 5 s.
    stopRoutine(speedCountdown_);
    speedCountdown_ = startRoutine(eventCountDowntTimeItemSpeed());
    eventItem(0);
}

void aiScript::startBoxingPickup(Object& item) {
    startRoutine(hideShowItem(Ref<Object>(item)));
    countDowntTimeBoxing = 0;
    // Until the next frame only, unless it runs fast: the per-frame step arms by speed.
    isItemBoxing = true;
}

// Id 0 is the speed boost, 1 the boxing one; other ids do nothing. No timer starts here: the speed
// boost ends through the countdown that startSpeedPickup starts.
void aiScript::eventItem(int idItem) {
    if (idItem == 0) {
        isItemSpeed = true;
        setSpeed(static_cast<float>(speedFast));
        countDowntTimeSpeed = 0;
    } else if (idItem == 1) {
        isItemBoxing = true;
        countDowntTimeBoxing = 0;
    }
}

Routine aiScript::eventCountDowntTimeItemSpeed() {
    co_await waitSeconds(5.0f);
    // The boost may have ended some other way during the wait; the speed is then left as it is.
    if (!isItemSpeed) co_return;
    isItemSpeed = false;
    // On a bridge the fast speed stays until the next surface change.
    if (!inBridge) setSpeed(static_cast<float>(speedNormal));
}

// The item is held by a Ref and looked up again after the wait, since it may be destroyed in those
// two seconds.
Routine aiScript::hideShowItem(Ref<Object> item) {
    if (Object* o = item.get()) o->setActive(false);
    co_await waitSeconds(2.0f);
    if (Object* o = item.get()) o->setActive(true);
}

// ---------------------------------------------------------------------------------------------------
// Knock-outs
// ---------------------------------------------------------------------------------------------------

// The other racer is the opponent on the collider's parent, by the kind its roster slot enabled.
void aiScript::touchOpponent(Collider& other) {
    Transform* parent = other.object().transform().parent();
    if (!parent) return;
    Object& them = parent->object();
    auto* pathFinding = them.getComponent<aiScript>();
    if (pathFinding == this) return;
    auto* spline = them.getComponent<aiScript2>();
    // An opponent carries both kinds with one enabled, so finding an aiScript is not enough: its
    // isFinish counts only while it is enabled, otherwise the spline kind's does.
    const bool theyFinished =
        pathFinding && pathFinding->enabled() ? pathFinding->isFinish : spline && spline->isFinish;
    if (isFinish || theyFinished || !isItemBoxing) return;
    Log::info("contact " + std::to_string(other.object().transform().position().x) + " " +
              std::to_string(other.object().transform().position().z));
    if (pathFinding && pathFinding->enabled()) knockOut(*pathFinding, transform());
    else if (spline) knockOut(*spline, transform());
}

// Reached through knockOut(), which reads isDie afterwards: the early return leaves it unset, so
// that knock does not count.
void aiScript::eventBoxing(Vec3 posPlayer) {
    if (!isAiScipt) return;
    Rigidbody* body = rb.get();
    if (body) body->setConstraints(RigidbodyConstraints::FreezeRotation);
    if (auto* fx = jump.get()) {
        fx->loop = true;
        fx->play();
    }
    isDie = true;
    setStopped(true);
    for (Transform* part : transform().children()) part->object().setLayer(content::kKnockedOutLayer);
    if (auto* a = playerAnim.get()) a->setTrigger("Die");
    if (Transform* stack = parentWoodPanel.get()) stack->object().setActive(false);
    Vec3 d = transform().position() - posPlayer;
    // Two racers on the same spot give a zero vector, which cannot be normalized; the throw then
    // goes forwards.
    d = glm::length(d) > 1e-6f ? glm::normalize(d) : transform().forward();
    Log::info("knock " + std::to_string(d.x) + " " + std::to_string(d.y) + " " + std::to_string(d.z));
    if (body) {
        // The height part of d is replaced, so the throw always rises at 13. Knocker at (0,0,0),
        // opponent at (3,0,4): d is (0.6, 0, 0.8) and the velocity (6, 13, 8).
        body->setVelocity(Vec3(d.x, 1.3f, d.z) * 10.0f);
        body->setUseGravity(true);
    }
}

// ---------------------------------------------------------------------------------------------------
// The finish
// ---------------------------------------------------------------------------------------------------

void aiScript::moveposEndWin(Vec3 posEnd, Vec3 tagetCamera) {
    // Counted before anything else because setRank() reports this number and loser() later throws
    // the planks away.
    cointCharacter = plankCount();
    if (!isAiScipt) return;
    setRank();
    // Ends the live standings: distanceCharacter::update() returns early once this is set.
    if (auto* gm = GameManager::Instance.get()) gm->winer = true;
    Rigidbody* body = rb.get();
    if (body) body->setConstraints(RigidbodyConstraints::FreezeRotation);
    startGame = false;
    setSpeed(0);
    // At speed 0 the agent would still turn the body towards its path, away from the facing given here.
    setStopped(true);
    Transform& t = body ? body->transform() : transform();
    t.setRotation(groundLookRotation(posEnd - t.position()));
    // The end position is captured by value, as the callback runs a second after this call has
    // returned.
    tween::move(*this, t, posEnd, 1.0f).ease(Ease::OutSine).onComplete([this, tagetCamera] {
        if (auto* a = playerAnim.get()) a->setTrigger("Win");
        // Thrown before the turn to the camera, so the planks fly along the run-in direction.
        loser();
        Rigidbody* b = rb.get();
        Transform& tt = b ? b->transform() : transform();
        tt.setRotation(groundLookRotation(tagetCamera - tt.position()));
        if (auto* c = coliderAi.get()) c->setTrigger(true);
        if (b) b->setConstraints(RigidbodyConstraints::FreezeAll);
    });
}

void aiScript::moveposEndLose(Vec3 posEnd, Vec3 peopleWin) {
    cointCharacter = plankCount();
    if (!isAiScipt) return;
    // Ranked like the winner, but GameManager's winer is left alone here.
    setRank();
    Rigidbody* body = rb.get();
    if (body) body->setConstraints(RigidbodyConstraints::FreezeRotation);
    startGame = false;
    setSpeed(0);
    setStopped(true);
    Transform& t = body ? body->transform() : transform();
    t.setRotation(groundLookRotation(posEnd - t.position()));
    // Kinematic, so gravity and contacts do not disturb the body while the tween places it.
    if (body) body->setKinematic(true);
    tween::move(*this, t, posEnd, 1.0f).ease(Ease::OutSine).onComplete([this, peopleWin] {
        if (auto* a = playerAnim.get()) {
            a->setTrigger("Win");
            a->setFloat("Rank", 2);
        }
        // Counted again, as the stack may have changed during the one-second run-in;
        // cointCharacter keeps the number from arrival.
        if (plankCount() > 0) loser();
        Rigidbody* b = rb.get();
        Transform& tt = b ? b->transform() : transform();
        // The facing is worked out once, from where the run-in ended, then turned to over two
        // seconds instead of at once.
        tween::rotateQuat(*this, tt, groundLookRotation(peopleWin - tt.position()), 2.0f);
        if (auto* c = coliderAi.get()) c->setTrigger(true);
        if (b) b->setConstraints(RigidbodyConstraints::FreezeAll);
    });
}

void aiScript::setRank() {
    // Sends the stored cointCharacter, so callers must fill it first.
    if (auto* lv = loadLevel::Instance.get()) lv->setInfoRank(idFlag, nameCharacter, cointCharacter, false);
}

// The carried planks fly off forwards and stay children of the stack.
void aiScript::loser() {
    if (Transform* stack = parentWoodPanel.get()) throwStack(*stack, transform().forward());
}
