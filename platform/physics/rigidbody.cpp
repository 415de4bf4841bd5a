#include "platform/physics/rigidbody.h"

#include "platform/physics/bullet_internal.h"

#include <algorithm>

namespace pw {

using namespace physics_detail;

Rigidbody::~Rigidbody() {
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onEnable() { engine().subsystem<PhysicsWorld>().addBody(*this); }

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(*this);
}

void Rigidbody::changed() {
    if (world_) world_->bodyChanged(*this);
}

Vec3 Rigidbody::velocity() const {
    if (rec_ && rec_->body) return toVec(rec_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    // Stored as given; frozen axes are cleared when the step runs (see the header).
    if (rec_ && rec_->body) {
        rec_->body->setLinearVelocity(toBt(v));
        world_->bodyMovedByCode(*this); // a kinematic body's velocity lasts until the next step
        if (v != Vec3(0) && !kinematic_) rec_->body->activate(true); // a sleeping body set moving wakes
    } else velocity_ = v;
}

void Rigidbody::setMass(float m) {
    mass_ = std::max(m, 1e-4f);
    changed();
}

void Rigidbody::setUseGravity(bool on) { useGravity_ = on; }

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (kinematic_) return;
    setVelocity(velocity() + impulse / mass_);
}

void Rigidbody::addForce(const Vec3& force) {
    if (kinematic_) return;
    pendingForce_ += force;
}

void Rigidbody::setKinematic(bool on) {
    if (on == kinematic_) return;
    kinematic_ = on;
    changed();
}

void Rigidbody::movePosition(const Vec3& target) {
    moveTarget_ = target;
    if (world_) world_->bodyMovedByCode(*this);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) { constraints_ = c; }

// A physics move not yet taken by a step is where the body is going: reading it back lets per-frame code
// chain moves from frame to frame, though frames outnumber physics steps.
Vec3 Rigidbody::position() const {
    if (moveTarget_) return *moveTarget_;
    // A stale parked body was skipped by moves of its transform: the transform is where it would be.
    if (rec_ && rec_->body)
        return rec_->stale ? transform().position() : toVec(rec_->body->getWorldTransform().getOrigin());
    return transform().position();
}

} // namespace pw
