// Climbing onto an island edge, falling into the water, and the contacts that lead there.
#include "core/PlayerScript.h"

#include "platform/physics/physics_world.h"
#include "platform/services/analytics.h"
#include "progression/infoPlayer.h"
#include "race/hideShowPanel.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"
#include "values/tags.h"

using namespace pw;

// Speed and gravity go off so that the tweens liftOntoEdge() starts after this call move the body
// alone. finishClimb() follows after 1 second, once those tweens have ended at 0.9 (0.4 delay plus
// 0.5).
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
    // Solid again: outer turns the racer's collider into a trigger for the slide.
    if (auto* cap = capsulerPlayer.get()) cap->setTrigger(false);
    // climb() set the speed to 0; only a racer with isItemSpeed gets one back here.
    if (isItemSpeed) speed = static_cast<float>(speedFast);
}

// A bridge can end a hair below the island it reaches (its racer had dropped a little before the plank came),
// and on a surface the racer's height is held: it would run against the island's rim for ever. A racer held
// back for a few frames with an island top just above its feet ahead steps up, as a runner steps up a kerb.
void PlayerScript::stepUpLip() {
    constexpr float kHighestLip = 0.25f;
    const Vec3 at = transform().position();
    const float moved = glm::length(Vec3(at.x - lastRunPosition_.x, 0, at.z - lastRunPosition_.z));
    lastRunPosition_ = at;
    const bool heldBack = (inBridge || inGround) && !isClimb && speed > 0 && moved < 0.2f * speed * Time::deltaTime();
    blockedFrames_ = heldBack ? blockedFrames_ + 1 : 0;
    if (blockedFrames_ < 6) return;
    blockedFrames_ = 0;
    RaycastHit hit;
    const Vec3 ahead = at + transform().forward() * 0.6f + Vec3(0, kHighestLip + 0.05f, 0);
    if (!Physics::raycast(ahead, Vec3(0, -1, 0), kHighestLip + 0.1f, hit, ~0u, RayTriggers::Skip)) return;
    const float lip = hit.point.y - at.y;
    if (!hit.object || !hit.object->compareTag(tag::Ground) || lip <= 0 || lip > kHighestLip) return;
    transform().setPosition(at + Vec3(0, lip + 0.01f, 0));
}

// The Ref is looked up after the wait, so an object destroyed meanwhile is skipped.
Routine PlayerScript::hideParticle(Ref<Object> objParticle, float timeHide) {
    co_await waitSeconds(timeHide);
    if (auto* o = objParticle.get()) o->setActive(false);
}

void PlayerScript::fallIntoWater() {
    // From here on outer and outerBridge ignore the racer's contacts, so a fall can't turn into a
    // climb.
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
    // Sibling indices start at 0, so the first step is passed as 1.
    if (c.object->compareTag(tag::stepWin) && endGameWin)
        landOnWinStep(*c.object, 1 + c.object->transform().siblingIndex());
}

void PlayerScript::onCollisionExit(const Collision& c) {
    if (c.object && c.object->compareTag(tag::spinnyHammer)) isCollisionBoxEnemy = false;
}
