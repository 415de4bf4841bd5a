/*
 * Registers a collider with the physics world while it is enabled, and answers geometric questions
 * from the current transform without asking Bullet. Setters store their value and go through
 * shapeChanged, which does nothing while no world is attached. bounds and containsPoint both build
 * on scaledDimensions, so the scale rules must stay in that one place.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace pw {

Collider::~Collider() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onEnable() { engine().subsystem<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
    if (!world_) return;
    // Going with its object: the other sides must hear the end now, while this collider still exists.
    if (object().isDestroyed()) world_->endContacts(*this);
    // Callbacks run by endContacts may already have unregistered this collider, so world_ is
    // tested again.
    if (world_) world_->removeCollider(*this);
}

void Collider::shapeChanged() {
    if (world_) world_->colliderChanged(*this);
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void Collider::setTrigger(bool on) {
    if (on == trigger_) return;
    trigger_ = on;
    shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // A disabled body is passed over and the search goes on with its ancestors.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Vec3 Collider::scaledDimensions() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    switch (shape_) {
    case Shape::Box: return static_cast<const BoxCollider*>(this)->size() * s * 0.5f;
    case Shape::Sphere: {
        const float r = static_cast<const SphereCollider*>(this)->radius * std::max({s.x, s.y, s.z});
        return {r, r, r};
    }
    case Shape::Capsule: {
        auto* cap = static_cast<const CapsuleCollider*>(this);
        const float r = cap->radius * std::max(s.x, s.z);
        // Height never drops below the diameter: radius 0.5 and height 2 under scale (3, 1, 1)
        // give radius 1.5 and height 3, a sphere. This keeps half in containsPoint from going
        // negative, which std::clamp does not allow.
        return {r, std::max(cap->height * s.y, 2 * r), r};
    }
    }
    return {0, 0, 0};
}

Bounds Collider::bounds() const {
    const Vec3 c = transform().transformPoint(center_);
    const Vec3 d = scaledDimensions();
    const glm::mat3 r = glm::mat3_cast(transform().rotation());
    Vec3 e{0, 0, 0};
    switch (shape_) {
    case Shape::Box:
        // Extent of a rotated box along each world axis: the sum of its half edges projected onto it.
        for (int i = 0; i < 3; ++i) e += glm::abs(r[i]) * d[i];
        break;
    case Shape::Sphere: e = d; break;
    // The inner segment's half length projected onto each world axis, plus the radius all round.
    case Shape::Capsule: e = glm::abs(r[1]) * (d.y * 0.5f - d.x) + Vec3(d.x); break;
    }
    return {c - e, c + e};
}

bool Collider::containsPoint(const Vec3& world) const {
    const Vec3 c = transform().transformPoint(center_);
    // Only the rotation is undone here; d already includes the scale.
    const Vec3 p = glm::inverse(transform().rotation()) * (world - c);
    const Vec3 d = scaledDimensions();
    switch (shape_) {
    case Shape::Box: return std::abs(p.x) <= d.x && std::abs(p.y) <= d.y && std::abs(p.z) <= d.z;
    case Shape::Sphere: return glm::dot(p, p) <= d.x * d.x;
    case Shape::Capsule: {
        const float half = d.y * 0.5f - d.x;
        const Vec3 q{p.x, p.y - std::clamp(p.y, -half, half), p.z};
        return glm::dot(q, q) <= d.x * d.x;
    }
    }
    return false;
}

void BoxCollider::setSize(const Vec3& s) {
    size_ = s;
    shapeChanged();
}

} // namespace pw
