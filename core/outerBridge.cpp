#include "core/outerBridge.h"

#include "core/PlayerScript.h"
#include "core/outer.h"
#include "platform/core/tween.h"

using namespace pw;

void outerBridge::onCollisionEnter(const Collision& c) {
    if (!c.collider || !c.collider->object().compareTag("Player")) return;
    auto* racer = PlayerScript::Instance.get();
    if (!racer || racer->isDie) return;
    if (!(c.normal.y > -0.3f)) return;
    Rigidbody* body = racer->rb.get();
    Transform& moved = body ? body->transform() : racer->transform();
    Vec3 at = body ? body->position() : moved.position();
    posLayerCollision = Vec3(at.x, 0, at.z);
    racer->climb();
    posClimb = climbTarget(c.point, c.normal, 0.5f);
    tween::move(moved, posLayerCollision, 0.5f);
    tween::move(moved, posClimb, 0.5f).delay(0.4f);
}
