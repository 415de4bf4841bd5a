// One physics step: push what gameplay asked for into Bullet, advance, write placements back, then find
// which pairs began or stopped touching and tell the components.

#include "platform/physics/bullet_internal.h"

namespace pw {

using namespace physics_detail;

namespace {

// A resting solid contact hovers around zero distance; counting points a hair apart as touching keeps
// a body lying on a box from flickering between begin and end.
constexpr float kContactSlop = 0.01f;

bool liveForBegin(const Collider* c) { return c && c->isActiveAndEnabled() && !c->object().isDestroyed(); }

void applyConstraints(btRigidBody& body, RigidbodyConstraints c) {
    btVector3 lin(1, 1, 1), ang(1, 1, 1);
    switch (c) {
    case RigidbodyConstraints::None: break;
    case RigidbodyConstraints::FreezeRotation: ang.setZero(); break;
    case RigidbodyConstraints::FreezeRotationAndHeight:
        ang.setZero();
        lin.setY(0);
        break;
    case RigidbodyConstraints::FreezeAll:
        ang.setZero();
        lin.setZero();
        break;
    }
    body.setLinearFactor(lin);
    body.setAngularFactor(ang);
    // Factors only scale forces and impulses; a velocity already set would still move a frozen axis.
    body.setLinearVelocity(body.getLinearVelocity() * lin);
    body.setAngularVelocity(body.getAngularVelocity() * ang);
}

} // namespace

void PhysicsWorld::physicsStep(float dt) {
    if (dt <= 0) return;
    impl_->dynamics.setGravity(toBt(gravity));
    impl_->beforeStep(dt);
    impl_->dynamics.stepSimulation(dt, 1, dt);
    impl_->asleep = Impl::Asleep::NotLooked; // bodies may have fallen asleep in it
    impl_->afterStep();
    impl_->collectAndDeliver();
}

void PhysicsWorld::Impl::beforeStep(float dt) {
    flush();
    const btVector3 g = toBt(world.gravity);
    lastStepped = static_cast<int>(stepping.size());
    for (BodyRec* b : stepping) {
        if (!b->inWorld) continue;
        Rigidbody& rb = *b->rb;
        btRigidBody& body = *b->body;
        if (rb.moveTarget_) {
            refreshParked(*b); // the move keeps the body's rotation
            btTransform f = body.getWorldTransform();
            f.setOrigin(toBt(*rb.moveTarget_));
            body.setWorldTransform(f);
            if (b->kinematic) {
                // The velocity from the last placement to this one is what pushes dynamic bodies away.
                body.saveKinematicState(dt);
                if (!b->parked) dynamics.updateSingleAabb(&body);
            } else {
                body.setInterpolationWorldTransform(f);
                body.activate(true);
            }
            b->movedThisStep = true;
            if (b->parked) syncMoveFlag(*b); // placed by its write-back, not just marked (see followTransform)
            rb.moveTarget_.reset();
            syncTriggers(*b);
        } else if (b->kinematic && !body.getLinearVelocity().isZero()) {
            body.setLinearVelocity(btVector3(0, 0, 0)); // at rest this step
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (b->kinematic) {
            rb.pendingForce_ = Vec3(0);
            continue;
        }
        // Racers (rotation frozen) are steered every step by code that reads their velocity back: they stay
        // awake. A free body (a loose plank, a knocked-off part) may fall asleep once it is at rest, and so
        // may one frozen on every axis, which cannot move at all (the planks left on an arrived racer's back).
        const bool steered = rb.constraints_ == RigidbodyConstraints::FreezeRotation ||
                             rb.constraints_ == RigidbodyConstraints::FreezeRotationAndHeight;
        if (steered && body.getActivationState() != DISABLE_DEACTIVATION) {
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else if (!steered && body.getActivationState() == DISABLE_DEACTIVATION) {
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        const btVector3 gravity = rb.useGravity_ ? g : btVector3(0, 0, 0);
        // A push, a new pull or new constraints wake a sleeping body; with none of them it stays as it lies.
        const bool constraintsChanged = b->builtConstraints != rb.constraints_;
        if (rb.pendingForce_ != Vec3(0) || constraintsChanged || body.getGravity() != gravity) body.activate(true);
        if (!body.isActive()) continue;
        b->restWritten = false;
        applyConstraints(body, rb.constraints_);
        b->builtConstraints = rb.constraints_;
        body.setGravity(gravity);
        if (rb.pendingForce_ != Vec3(0)) {
            body.applyCentralForce(toBt(rb.pendingForce_));
            rb.pendingForce_ = Vec3(0);
        }
    }
}

void PhysicsWorld::Impl::afterStep() {
    Transform::Silent silent; // our own write-back must not come back to us as a move by code
    for (BodyRec* b : stepping) {
        if (!b->inWorld) continue;
        if (b->kinematic && !b->movedThisStep) continue;
        // Asleep since its last write-back: it has not moved, nor has anything below it.
        if (!b->kinematic && !b->body->isActive()) {
            if (b->restWritten) continue;
            b->restWritten = true;
        }
        // A moved kinematic body keeps its mark to the end of the walk: an ancestor written back after it
        // must not carry it off its target either (see followTransform).
        if (b->kinematic) landed.push_back(b);
        else b->movedThisStep = false;
        syncTriggers(*b); // from the Bullet placement, before anything below the body follows it
        Transform& t = b->rb->transform();
        const btTransform& wt = b->body->getWorldTransform();
        // Bodies and colliders nested below move with the transform and hear it (see Transform::writeBack).
        // A frozen rotation is left exactly as code set it.
        if (!b->kinematic && b->rb->constraints_ == RigidbodyConstraints::None)
            t.writeBack(toVec(wt.getOrigin()), glm::normalize(toQuat(wt.getRotation())));
        else t.writeBack(toVec(wt.getOrigin()));
    }
    for (BodyRec* b : landed) {
        b->movedThisStep = false;
        if (b->parked) syncMoveFlag(*b);
    }
    landed.clear();
    dropIdleFromStep();
}

void PhysicsWorld::Impl::collectAndDeliver() {
    // --- Collect: every pair touching now, with its first contact.
    std::vector<Contact>& now = nowContacts;
    now.clear();
    nowIndex.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        const bool trigger = isTriggerObject(oa) || isTriggerObject(ob);
        // Triggers do not resolve penetration, so their distances are exact: overlap means below zero.
        const float limit = trigger ? 0.0f : kContactSlop;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > limit) continue;
            Collider* ca = colliderOf(oa, p.m_index0);
            Collider* cb = colliderOf(ob, p.m_index1);
            if (!ca || !cb || !ca->rec_ || !cb->rec_) continue;
            if (!world.layersCollide(ca->object().layer(), cb->object().layer())) continue;
            // normalWorldOnB points from B towards A, i.e. from the other one into A.
            Vec3 n = toVec(p.m_normalWorldOnB);
            if (ca->rec_->id > cb->rec_->id) {
                std::swap(ca, cb);
                n = -n;
            }
            ContactKey key{ca->rec_->id, cb->rec_->id, trigger};
            if (nowIndex.count(key)) continue;
            nowIndex.emplace(key, now.size());
            now.push_back({key, Ref<Collider>(ca), Ref<Collider>(cb),
                           toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f), n});
        }
    }

    // --- Compare with the last step.
    std::vector<Event> events;
    for (const Contact& c : now)
        if (!contactIndex.count(c.key))
            events.push_back(
                {c.key.trigger ? Event::TriggerEnter : Event::CollisionEnter, c.a, c.b, c.point, c.normalIntoA, c.key});
    for (const Contact& c : contacts)
        if (!nowIndex.count(c.key) && c.a && c.b)
            events.push_back(
                {c.key.trigger ? Event::TriggerExit : Event::CollisionExit, c.a, c.b, c.point, c.normalIntoA});
    contacts.swap(now);
    contactIndex.swap(nowIndex);
    now.clear(); // the last step's pairs: let go of them now rather than at the next step
    if (events.empty()) return;

    // --- Deliver. Callbacks may disable colliders or destroy objects: everything is re-checked per call.
    // A begin whose collider an earlier callback of this step destroyed, hid or switched off is not told
    // (two racers in one plank's trigger: the first takes it); its pair is forgotten, so no end follows.
    for (const Event& e : events) {
        if (e.begins() && !(liveForBegin(e.a.get()) && liveForBegin(e.b.get()))) {
            if (auto it = contactIndex.find(e.key); it != contactIndex.end()) {
                contacts[it->second].a.reset();
                contactIndex.erase(it);
            }
            continue;
        }
        deliver(e);
    }
}

void PhysicsWorld::Impl::deliver(const Event& e) {
    Engine& engine = world.engine_;
    std::vector<Ref<Component>> receivers;
    auto tell = [&](const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, Vec3 normal) {
        Collider* self = selfRef.get();
        if (!self || !otherRef) return;
        receivers.clear();
        for (auto& comp : self->object().components()) receivers.emplace_back(comp.get());
        if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->object() != &self->object())
            for (auto& comp : rb->object().components()) receivers.emplace_back(comp.get());
        for (const Ref<Component>& r : receivers) {
            Component* c = r.get();
            Collider* other = otherRef.get();
            if (!c || !other) continue;
            // The first side of a begin may have destroyed the other one: a destroyed object hears and is
            // heard of no more begins.
            if (e.begins() && (c->object().isDestroyed() || other->object().isDestroyed())) continue;
            switch (e.kind) {
            case Event::TriggerEnter: engine.guarded(*c, "onTriggerEnter", [&] { c->onTriggerEnter(*other); }); break;
            case Event::TriggerExit: engine.guarded(*c, "onTriggerExit", [&] { c->onTriggerExit(*other); }); break;
            case Event::CollisionEnter:
            case Event::CollisionExit: {
                const Collision col{other, &other->object(), other->attachedRigidbody(), e.point, normal};
                if (e.kind == Event::CollisionEnter)
                    engine.guarded(*c, "onCollisionEnter", [&] { c->onCollisionEnter(col); });
                else engine.guarded(*c, "onCollisionExit", [&] { c->onCollisionExit(col); });
                break;
            }
            }
        }
    };
    tell(e.a, e.b, e.normalIntoA);
    tell(e.b, e.a, -e.normalIntoA);
}

void PhysicsWorld::Impl::endContactsOf(std::uint64_t id) {
    std::vector<Event> ends;
    std::size_t kept = 0;
    for (Contact& c : contacts) {
        if (c.key.a == id || c.key.b == id) {
            if (c.a && c.b)
                ends.push_back(
                    {c.key.trigger ? Event::TriggerExit : Event::CollisionExit, c.a, c.b, c.point, c.normalIntoA});
            continue;
        }
        contacts[kept++] = std::move(c);
    }
    if (kept == contacts.size()) return;
    contacts.resize(kept);
    contactIndex.clear();
    for (std::size_t i = 0; i < contacts.size(); ++i) contactIndex.emplace(contacts[i].key, i);
    for (const Event& e : ends) deliver(e);
}

} // namespace pw
