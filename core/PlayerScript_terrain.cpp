// Climbing onto an island edge, falling into the water, and the contacts that lead there.
#include "core/PlayerScript.h"

#include "platform/services/analytics.h"
#include "progression/infoPlayer.h"
#include "race/hideShowPanel.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"
#include "values/tags.h"

using namespace pw;

void PlayerScript::climb() {
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioClimb);
    if (auto* a = playerAnim.get()) a->setTrigger("climb");
    isClimb = true;
    speed = 0;
    if (auto* body = rb.get()) body->setUseGravity(false);
    invoke("finishClimb", 1.0f, [this] { finishClimb(); });
}

void PlayerScript::finishClimb() {
    isClimb = false;
    if (auto* cap = capsulerPlayer.get()) cap->setTrigger(false);
    if (isItemSpeed) speed = static_cast<float>(speedFast);
}

Routine PlayerScript::hideParticle(Ref<Object> objParticle, float timeHide) {
    co_await waitSeconds(timeHide);
    if (auto* o = objParticle.get()) o->setActive(false);
}

void PlayerScript::fallIntoWater() {
    isDie = true;
    // When the pool has nothing to give, the fall still happens in full, only without a splash.
    if (auto* pool = poolPaticalWater::Instance.get())
        if (const auto splash = pool->splashAt(transform().position()); splash.object) {
            fallWater = Ref<ParticleSystem>(splash.effect);
            startRoutine(hideParticle(Ref<Object>(splash.object), splash.lifetime));
        }
    speed = 0;
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioFailWater);
    if (auto* panels = hideShowPanel::Instance.get()) panels->eventHideShowPanel(3);
    Analytics::logEvent("race_fall", {{"level", std::int64_t{infoPlayer::levelPlayer} + 1}});
    if (auto* a = playerAnim.get()) a->setFloat("RunningSpeed", 0);
    Log::info("FALWATER");
}

void PlayerScript::onCollisionEnter(const Collision& c) {
    if (!c.object) return;
    if (c.object->compareTag(tag::spinnyHammer)) isCollisionBoxEnemy = true;
    if (c.object->compareTag(tag::stepWin) && endGameWin)
        landOnWinStep(*c.object, 1 + c.object->transform().siblingIndex());
}

void PlayerScript::onCollisionExit(const Collision& c) {
    if (c.object && c.object->compareTag(tag::spinnyHammer)) isCollisionBoxEnemy = false;
}
