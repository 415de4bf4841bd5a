#include "core/outer.h"

#include "core/PlayerScript.h"
#include "platform/core/tween.h"
#include "values/tags.h"

using namespace pw;

Vec3 climbTarget(const Vec3& p, const Vec3& n, float step) {
    auto sign = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
    if (n.x > -0.01f && n.x < 0.01f) return Vec3(p.x, 0.01f, p.z + (n.z > 0 ? step : -step));
    if (n.z > -0.01f && n.z < 0.01f) return Vec3(p.x + (n.x > 0 ? step : -step), 0.01f, p.z);
    return Vec3(p.x + sign(n.x) * step, 0.01f, p.z + sign(n.z) * step);
}

void liftOntoEdge(PlayerScript& racer, const Collision& c, float step, Vec3& posLayerCollision, Vec3& posClimb) {
    Rigidbody* body = racer.rb.get();
    Transform& moved = body ? body->transform() : racer.transform();
    Vec3 at = body ? body->position() : moved.position();
    posLayerCollision = Vec3(at.x, 0, at.z);
    racer.climb();
    posClimb = climbTarget(c.point, c.normal, step);
    // Rise straight to the surface, and overlapping the end of that, slide onto it.
    tween::move(racer, moved, posLayerCollision, 0.5f);
    tween::move(racer, moved, posClimb, 0.5f).delay(0.4f);
}

void outer::onCollisionEnter(const Collision& c) {
    if (!c.collider || !c.collider->object().compareTag(tag::Player)) return;
    auto* racer = PlayerScript::Instance.get();
    if (!racer || racer->isDie) return;
    // Only a racer in a jump climbs, and never one landing on top of the edge.
    if (!(c.normal.y > -0.85f) || !racer->isJump) return;
    Log::info("CLIMB");
    liftOntoEdge(*racer, c, 1.0f, posLayerCollision, posClimb);
    c.collider->setTrigger(true); // pass through the edge while sliding onto the island
}
