// Pickups and boosts: the speed pickup and the boxing glove, the speed boost's countdown, and the armed
// racer knocking opponents out.
#include "core/PlayerScript.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "opponents/knockOut.h"
#include "race/countDownTimeItem.h"
#include "race/soundManager.h"
#include "values/tags.h"

using namespace pw;

// The contact step's pickup and opponent parts, after its plank and win-step parts.
void PlayerScript::itemContact(Object& o) {
    if (o.compareTag(tag::itemSpeed)) {
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioSpeed);
        startRoutine(hideShowItem(Ref<Object>(o)));
        eventItem(0);
    } else if (o.compareTag(tag::itemBoxing)) {
        startRoutine(hideShowItem(Ref<Object>(o)));
        eventItem(1);
    } else if (o.compareTag(tag::ai)) {
        touchOpponent(o);
    }
}

// The collider belongs to an opponent whose components sit on its parent: the path-finding kind when that
// one is enabled, else the spline kind. Only an armed racer knocks out, and never one that has finished.
void PlayerScript::touchOpponent(Object& hit) {
    Transform* parent = hit.transform().parent();
    if (!parent) return;
    Object& them = parent->object();
    auto* pathFinding = them.getComponent<aiScript>();
    auto* spline = them.getComponent<aiScript2>();
    const bool isPathFinding = pathFinding && pathFinding->enabled();
    if (!isPathFinding && !spline) return;
    const bool theyFinished = isPathFinding ? pathFinding->isFinish : spline->isFinish;
    if (!isItemBoxing || theyFinished) return;
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioCollisionEnemy);
    if (isPathFinding ? knockOut(*pathFinding, transform()) : knockOut(*spline, transform())) ++knockedOut;
}

void PlayerScript::eventItem(int idItem) {
    if (idItem == 0) {
        isItemSpeed = true;
        // A second pickup during a boost starts the full length again.
        countDowntTimeSpeed = 0;
        speed = static_cast<float>(speedFast);
    } else if (idItem == 1) {
        // The glove shows its bar but does not arm the racer: only the fast speed does.
        countDowntTimeBoxing = 0;
    } else {
        return;
    }
    ++pickupsTaken;
    if (auto* bars = countDownTimeItem::Instance.get()) bars->eventFilled(idItem);
}

// Runs on while the pickup is hidden; if the level is rebuilt meanwhile, the pickup is gone and nothing is
// shown again.
Routine PlayerScript::hideShowItem(Ref<Object> item) {
    if (Object* o = item.get()) o->setActive(false);
    co_await waitSeconds(2.0f);
    if (Object* o = item.get()) o->setActive(true);
}

// The boost counts physics time, so a paused race keeps its boost. On a bridge the fast speed stays until
// the racer lands on ground; the ground test then brings the normal speed half a second later.
void PlayerScript::fixedUpdate() {
    if (!isItemSpeed) return;
    auto* bars = countDownTimeItem::Instance.get();
    const float length = bars ? bars->timeItemSpeed : 0;
    if (countDowntTimeSpeed < length) {
        countDowntTimeSpeed += Time::deltaTime();
        return;
    }
    isItemSpeed = false;
    // Past the line the finish owns the speed: a boost that runs out on the win run must not restart it.
    if (!inBridge && startGame) speed = static_cast<float>(speedNormal);
}
