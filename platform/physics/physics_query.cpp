// Ray casts. Bullet's ray test sees triggers as well as solids, which the game's probes rely on.

#include "platform/physics/bullet_internal.h"

namespace pw {

using namespace physics_detail;

namespace {

// Keeps the nearest acceptable hit. Filtering happens twice because a body's children can sit on
// different layers: needsCollision judges whole objects, addSingleResult the one collider hit.
struct ClosestHit : btCollisionWorld::RayResultCallback {
    ClosestHit(const Vec3& o, std::uint32_t m, bool t) : origin(o), mask(m), triggers(t) {}

    [[nodiscard]] bool wanted(const Collider& c) const {
        return ((mask >> c.object().layer()) & 1u) && (triggers || !c.isTrigger());
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == KindCollider) return wanted(*static_cast<ColliderRec*>(o->getUserPointer())->collider);
        // A body passes if it has a solid child, whatever the layer; one without solids carries
        // only a placeholder shape, which no ray should meet.
        return o->getUserIndex() == KindBody && !static_cast<BodyRec*>(o->getUserPointer())->solids.empty();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Each rejection returns the fraction unchanged, so a refused collider does not shorten
        // the ray and hide what lies behind it.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // For a compound, Bullet passes the child index in m_triangleIndex; a plain convex shape
        // comes without shape info.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = PhysicsWorld::Impl::colliderOf(r.m_collisionObject, child);
        if (!c || !wanted(*c)) return m_closestHitFraction;
        // A ray that starts inside a collider does not see it, whatever Bullet reports for its far side.
        if (c->containsPoint(origin)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }

    Vec3 origin;
    std::uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
};

} // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, RayTriggers triggers) {
    const float len = glm::length(direction);
    // The negated comparisons refuse NaN as well; hit stays untouched on every false return.
    if (!(len > 0) || !(maxDistance > 0)) return false;
    // Pending shape and body changes are applied first, so the ray meets colliders as last set.
    impl_->flush();
    const Vec3 dir = direction / len;
    const Vec3 to = origin + dir * maxDistance;
    ClosestHit cb(origin, layerMask, triggers == RayTriggers::Hit);
    impl_->dynamics.rayTest(toBt(origin), toBt(to), cb);
    if (!cb.collider) return false;
    hit.collider = cb.collider;
    hit.object = &cb.collider->object();
    hit.tag = hit.object->tag();
    // The fraction is relative to the whole ray: 0.25 of a 20 unit cast is 5 units.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(toVec(cb.normal));
    return true;
}

} // namespace pw
