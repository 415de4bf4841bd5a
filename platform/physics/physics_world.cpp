// PhysicsWorld structure: registration of colliders and bodies, rebuilding what changed, and keeping
// Bullet in step with transforms moved by code. The step itself is in physics_step.cpp, queries in
// physics_query.cpp.

#include "platform/physics/physics_world.h"

#include "platform/core/check.h"
#include "platform/physics/bullet_internal.h"

#include <algorithm>
#include <cmath>

namespace pw {

using namespace physics_detail;

namespace {

// Friction of every surface; Bullet multiplies the two sides' values.
constexpr float kFriction = 0.6f;

struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld::Impl& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world.pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    const PhysicsWorld::Impl& world;
};

btTransform frameOf(const Transform& t) { return btTransform(toBt(glm::normalize(t.rotation())), toBt(t.position())); }

btTransform colliderFrame(const Collider& c) {
    return btTransform(toBt(glm::normalize(c.transform().rotation())), toBt(c.transform().transformPoint(c.center())));
}

bool nearlyEqual(const btTransform& a, const btTransform& b) {
    constexpr float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - 1.0f) < eps;
}

std::unique_ptr<btCollisionShape> makeShape(const Collider& c) {
    const Vec3 d = c.scaledDimensions();
    switch (c.shape()) {
    case Collider::Shape::Box: {
        const Vec3 h = glm::max(d, Vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(toBt(h));
        // Bullet keeps the box exact by shrinking its core by the margin; thin planks need a thin one.
        box->setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
        return box;
    }
    case Collider::Shape::Sphere: return std::make_unique<btSphereShape>(std::max(d.x, 1e-4f));
    case Collider::Shape::Capsule: {
        const float r = std::max(d.x, 1e-4f);
        return std::make_unique<btCapsuleShape>(r, std::max(0.0f, d.y - 2 * r));
    }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Impl set-up
// ---------------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& w) : world(w) {}

PhysicsWorld::Impl::~Impl() {
    for (auto& [rb, b] : bodies) {
        b->stale = false; // going away: its placement is never read again
        removeBodyObject(*b);
        rb->rec_ = nullptr;
        rb->world_ = nullptr;
    }
    for (auto& [c, r] : colliders) {
        removeColliderObject(*r);
        c->rec_ = nullptr;
        c->world_ = nullptr;
    }
    for (auto& [t, w] : watched)
        if (t->watcher() == &world) t->setWatcher(nullptr);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    matrix_.fill(~0u);
    impl_ = std::make_unique<Impl>(*this);
    gCompoundChildShapePairCallback = Impl::childPairAllowed;
    gCompoundCompoundChildShapePairCallback = Impl::childPairAllowed;
    impl_->dynamics.setForceUpdateAllAabbs(false);
    impl_->dynamics.setGravity(physics_detail::toBt(gravity));
    impl_->filter = std::make_unique<PairFilter>(*impl_);
    impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(impl_->filter.get());
}

PhysicsWorld::~PhysicsWorld() = default;

std::size_t PhysicsWorld::colliderCount() const noexcept { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const noexcept { return impl_->bodies.size(); }

PhysicsWorld::StepCounts PhysicsWorld::stepCounts() const {
    StepCounts n;
    const btCollisionObjectArray& objects = impl_->dynamics.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i]->isStaticOrKinematicObject()) continue;
        (objects[i]->isActive() ? n.awake : n.asleep) += 1;
    }
    for (int i = 0; i < impl_->dispatcher.getNumManifolds(); ++i)
        n.manifolds += impl_->dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    n.pairs = impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    n.stepped = impl_->lastStepped;
    const btDbvtBroadphase& bp = impl_->broadphase;
    n.settled = bp.m_sets[1].m_leaves;
    n.rebalancing = bp.m_fixedleft > 0 ? 1 + bp.m_sets[1].m_leaves * bp.m_fupdates / 100 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    PW_CHECK(a >= 0 && a <= 31 && b >= 0 && b <= 31);
    if (layersCollide(a, b) == collide) return;
    impl_->matrixChanged = true;
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    PW_CHECK(a >= 0 && a <= 31 && b >= 0 && b <= 31, false);
    return (matrix_[a] >> b) & 1u;
}

// ---------------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    if (c.world_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->id = impl_->nextId++;
    rec->trigger = c.isTrigger();
    c.rec_ = rec.get();
    c.world_ = this;
    impl_->watch(c.transform());
    Watched& w = impl_->watched[&c.transform()];
    w.colliders.push_back(rec.get());
    if (w.body) impl_->syncMoveFlag(*w.body);
    impl_->dirtyColliders.push_back(rec.get());
    if (c.shape() != Collider::Shape::Box) impl_->roundColliders.push_back(rec.get());
    impl_->colliders.emplace(&c, std::move(rec));
}

void PhysicsWorld::endContacts(Collider& c) {
    if (c.world_ != this) return;
    if (auto it = impl_->colliders.find(&c); it != impl_->colliders.end()) impl_->endContactsOf(it->second->id);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.world_ != this) return;
    auto it = impl_->colliders.find(&c);
    if (it != impl_->colliders.end()) {
        ColliderRec* r = it->second.get();
        impl_->removeColliderObject(*r);
        impl_->detachFromBody(*r);
        std::erase(impl_->dirtyColliders, r);
        if (r->relayered) std::erase(impl_->relayered, r);
        if (c.shape() != Collider::Shape::Box) std::erase(impl_->roundColliders, r);
        if (auto w = impl_->watched.find(&c.transform()); w != impl_->watched.end()) {
            std::erase(w->second.colliders, r);
            if (w->second.body) impl_->syncMoveFlag(*w->second.body);
            impl_->unwatchIfEmpty(c.transform());
        }
        impl_->colliders.erase(it);
    }
    c.rec_ = nullptr;
    c.world_ = nullptr;
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (c.rec_) impl_->markCollider(*c.rec_);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.world_) return;
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &rb;
    rec->order = impl_->nextBodyOrder++;
    rb.rec_ = rec.get();
    rb.world_ = this;
    impl_->watch(rb.transform());
    impl_->watched[&rb.transform()].body = rec.get();
    rb.transform().setMoveFlag(nullptr); // not built yet
    impl_->bodyList.push_back(rec.get());
    impl_->dirtyBodies.push_back(rec.get());
    impl_->bodies.emplace(&rb, std::move(rec));
    // Colliders below may now belong to this body instead of an ancestor's or the static world.
    for (Collider* c : rb.object().getComponentsInChildren<Collider>())
        if (c->rec_) impl_->markCollider(*c->rec_);
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (rb.world_ != this) return;
    auto it = impl_->bodies.find(&rb);
    if (it != impl_->bodies.end()) {
        BodyRec* b = it->second.get();
        if (b->body) rb.velocity_ = toVec(b->body->getLinearVelocity());
        b->stale = false; // from now on the body's position is read from its transform
        impl_->removeBodyObject(*b);
        for (ColliderRec* m : b->members) {
            m->body = nullptr;
            m->childIndex = -1;
            impl_->removeColliderObject(*m);
            impl_->markCollider(*m);
        }
        std::erase(impl_->dirtyBodies, b);
        std::erase(impl_->bodyList, b);
        if (rb.transform().watcher() == this) rb.transform().setMoveFlag(nullptr);
        if (b->stepping) std::erase(impl_->stepping, b);
        if (auto w = impl_->watched.find(&rb.transform()); w != impl_->watched.end()) {
            w->second.body = nullptr;
            impl_->unwatchIfEmpty(rb.transform());
        }
        impl_->bodies.erase(it);
    }
    rb.rec_ = nullptr;
    rb.world_ = nullptr;
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    if (rb.rec_) impl_->markBody(*rb.rec_);
}

void PhysicsWorld::bodyMovedByCode(Rigidbody& rb) {
    if (rb.rec_) impl_->listForStep(*rb.rec_);
}

void PhysicsWorld::transformMoved(Transform& t) { impl_->followTransform(t); }

void PhysicsWorld::layerChanged(Transform& t) {
    auto* w = static_cast<Watched*>(t.watcherData());
    if (!w) return;
    for (ColliderRec* r : w->colliders)
        if (!r->relayered) {
            r->relayered = true;
            impl_->relayered.push_back(r);
        }
}

// ---------------------------------------------------------------------------------------------------
// Rebuilding
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::markCollider(ColliderRec& r) {
    if (r.dirty) return;
    r.dirty = true;
    dirtyColliders.push_back(&r);
}

void PhysicsWorld::Impl::markBody(BodyRec& b) {
    if (b.dirty) return;
    refreshParked(b); // a body waiting for its rebuild follows no more moves
    b.dirty = true;
    syncMoveFlag(b);
    dirtyBodies.push_back(&b);
}

void PhysicsWorld::Impl::listForStep(BodyRec& b) {
    if (b.stepping) return;
    b.stepping = true;
    const auto at = std::lower_bound(stepping.begin(), stepping.end(), b.order,
                                     [](const BodyRec* x, std::uint64_t order) { return x->order < order; });
    stepping.insert(at, &b);
}

// After a step: what the next one has nothing to do for. A body out of the world comes back through a
// rebuild, which lists it again; a kinematic one comes back when code moves it or sets it moving.
void PhysicsWorld::Impl::dropIdleFromStep() {
    std::erase_if(stepping, [](BodyRec* b) {
        const bool idle = !b->inWorld || (b->kinematic && !b->rb->moveTarget_ && !b->movedThisStep &&
                                          b->body->getLinearVelocity().isZero() && b->rb->pendingForce_ == Vec3(0));
        if (idle) b->stepping = false;
        return idle;
    });
}

void PhysicsWorld::Impl::watch(Transform& t) {
    // The map's entries never move, so the transform can carry a pointer to its own.
    Watched& w = watched[&t];
    if (t.watcher() != &world || t.watcherData() != &w) t.setWatcher(&world, &w);
}

void PhysicsWorld::Impl::unwatchIfEmpty(Transform& t) {
    auto it = watched.find(&t);
    if (it == watched.end() || it->second.body || !it->second.colliders.empty()) return;
    if (t.watcher() == &world) t.setWatcher(nullptr);
    watched.erase(it);
}

BodyRec* PhysicsWorld::Impl::owningBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->object().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
    return nullptr;
}

// Nothing steps a hidden object, so its activity only decides whether its pairs are processed: Bullet
// skips a pair when neither side is active. A kinematic one stays active (it pushes, and wakes what it
// touches); a static one counts as asleep, so a body asleep on it costs nothing until it wakes.
void PhysicsWorld::Impl::addHidden(btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    // The contact margin the world's own objects get on their bounds.
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    const bool hugeMover = !o.isStaticObject() && ((hi + margin) - (lo - margin)).length2() >= btScalar(1e12);
    if (hugeMover) {
        // Bullet's own path, which takes such an object out of the simulation.
        o.setBroadphaseHandle(
            broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, -1, -1, &dispatcher));
        o.forceActivationState(o.isKinematicObject() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        dynamics.updateSingleAabb(&o);
    } else {
        o.setBroadphaseHandle(addProxyWidened(broadphase, &dispatcher, o, lo, hi, margin, proxyScratch));
        o.forceActivationState(o.isKinematicObject() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
    wakeAround(o); // a collider that appears under or in a sleeping body
}

namespace physics_detail {

btBroadphaseProxy* addProxyWidened(btDbvtBroadphase& bp, btDispatcher* dispatcher, btCollisionObject& o,
                                   const btVector3& lo, const btVector3& hi, const btVector3& margin,
                                   ProxyScratch& scratch) {
    // The widened bounds; the tree's leaf gets the broadphase's own margin on top, as a proxy that moved does.
    const btVector3 lo1 = lo - margin, hi1 = hi + margin;
    btDbvtVolume leaf = btDbvtVolume::FromMM(lo1, hi1);
    leaf.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
    bp.m_deferedcollide = true; // no search on the way in
    btBroadphaseProxy* proxy =
        bp.createProxy(leaf.Mins(), leaf.Maxs(), o.getCollisionShape()->getShapeType(), &o, -1, -1, dispatcher);
    bp.m_deferedcollide = false;
    proxy->m_aabbMin = lo1;
    proxy->m_aabbMax = hi1;
    // The widening counts as an update of a moving proxy that had to be re-inserted.
    ++bp.m_updates_call;
    ++bp.m_updates_done;
    bp.m_needcleanup = true;

    auto* self = static_cast<btDbvtProxy*>(proxy);
    struct Found : btDbvt::ICollide {
        const btDbvtNode* self = nullptr;
        std::vector<const btDbvtNode*>* out = nullptr;
        void Process(const btDbvtNode* n) override {
            if (n != self) out->push_back(n);
        }
    } found;
    scratch.dynamic.clear();
    scratch.fixed.clear();
    found.self = self->leaf;
    found.out = &scratch.dynamic;
    bp.m_sets[0].collideTV(bp.m_sets[0].m_root, self->leaf->volume, found);
    found.out = &scratch.fixed;
    bp.m_sets[1].collideTV(bp.m_sets[1].m_root, self->leaf->volume, found);

    // The ordinary way finds, on the bare bounds, the moving tree's then the fixed tree's; then, on the
    // widened ones, the fixed tree's then the moving tree's. Each search walks its tree in the same order,
    // and what meets the bare bounds meets the widened ones, so one walk of each tree gives all four.
    const btDbvtVolume bare = btDbvtVolume::FromMM(lo, hi);
    btOverlappingPairCache* cache = bp.m_paircache;
    int offered = 0;
    enum Pass { Bare, Widened };
    auto offer = [&](const std::vector<const btDbvtNode*>& nodes, Pass pass) {
        for (const btDbvtNode* n : nodes) {
            const bool onBare = Intersect(n->volume, bare);
            if (pass == Bare && !onBare) continue;
            ++offered;
            if (pass == Widened && onBare) continue; // offered already: the cache would answer the same again
            cache->addOverlappingPair(static_cast<btDbvtProxy*>(n->data), self);
        }
    };
    offer(scratch.dynamic, Bare);
    offer(scratch.fixed, Bare);
    offer(scratch.fixed, Widened);
    offer(scratch.dynamic, Widened);
    bp.m_newpairs += offered;
    return proxy;
}

} // namespace physics_detail

namespace {
// Wakes every sleeping dynamic body whose bounds meet the given ones.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (!o->isStaticOrKinematicObject() && o->getActivationState() == ISLAND_SLEEPING) o->activate(true);
        return true;
    }
};
} // namespace

void PhysicsWorld::Impl::wakeAround(const btCollisionObject& o) {
    const btBroadphaseProxy* bp = o.getBroadphaseHandle();
    if (!bp || dynamics.getNumCollisionObjects() == 0) return;
    if (asleep == Asleep::NotLooked) {
        // Only the world's own (dynamic) bodies can sleep; what is added beside it is static or kinematic.
        const btCollisionObjectArray& all = dynamics.getCollisionObjectArray();
        asleep = Asleep::None;
        for (int i = 0; i < all.size() && asleep == Asleep::None; ++i)
            if (!all[i]->isStaticOrKinematicObject() && all[i]->getActivationState() == ISLAND_SLEEPING)
                asleep = Asleep::Some;
    }
    if (asleep == Asleep::None) return;
    WakeCallback wake;
    broadphase.aabbTest(bp->m_aabbMin, bp->m_aabbMax, wake);
}

void PhysicsWorld::Impl::removeHidden(btCollisionObject& o) {
    if (btBroadphaseProxy* bp = o.getBroadphaseHandle()) {
        wakeAround(o); // what rested on it falls

        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(bp, &dispatcher);
        broadphase.destroyProxy(bp, &dispatcher);
        o.setBroadphaseHandle(nullptr);
    }
}

void PhysicsWorld::Impl::removeColliderObject(ColliderRec& r) {
    if (r.object) {
        removeHidden(*r.object);
        r.object.reset();
    }
}

void PhysicsWorld::Impl::removeBodyObject(BodyRec& b) {
    if (!b.inWorld) return;
    refreshParked(b); // a body out of the world follows no more moves
    if (b.hidden) removeHidden(*b.body);
    else if (!b.parked) dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
    b.hidden = false;
    b.parked = false;
    syncMoveFlag(b);
}

void PhysicsWorld::Impl::detachFromBody(ColliderRec& r) {
    if (!r.body) return;
    // The compound still points at this collider's shape: take the body out before the shape goes.
    removeBodyObject(*r.body);
    std::erase(r.body->members, &r);
    markBody(*r.body);
    r.body = nullptr;
    r.childIndex = -1;
}

namespace {
Vec3 sizeFields(const Collider& c) {
    if (c.shape() == Collider::Shape::Sphere) return {static_cast<const SphereCollider&>(c).radius, 0, 0};
    if (c.shape() == Collider::Shape::Capsule) {
        auto& cap = static_cast<const CapsuleCollider&>(c);
        return {cap.radius, cap.height, 0};
    }
    return {0, 0, 0};
}
} // namespace

void PhysicsWorld::Impl::checkRoundSizes() {
    for (ColliderRec* r : roundColliders)
        if (!r->dirty && sizeFields(*r->collider) != r->builtSize) markCollider(*r);
}

void PhysicsWorld::Impl::flush() {
    checkRoundSizes();
    while (!dirtyColliders.empty() || !dirtyBodies.empty()) {
        auto cols = std::move(dirtyColliders);
        dirtyColliders.clear();
        for (ColliderRec* r : cols)
            if (r->dirty) buildCollider(*r);
        auto bods = std::move(dirtyBodies);
        dirtyBodies.clear();
        for (BodyRec* b : bods)
            if (b->dirty) buildBody(*b);
    }
    refilterPairs();
}

// The broadphase keeps only the pairs the layer matrix allows. After a layer or matrix change, the pairs
// of what changed are dropped and found again under the new rules; nothing needs to move for that.
void PhysicsWorld::Impl::refilterPairs() {
    if (matrixChanged) {
        matrixChanged = false;
        // In registration order, not the maps' order of addresses: the order pairs are found in is the
        // order contacts are solved in, and a race must play the same every run.
        std::vector<ColliderRec*> all;
        all.reserve(colliders.size());
        for (auto& [c, r] : colliders) {
            r->relayered = false;
            if (r->object) all.push_back(r.get());
        }
        std::sort(all.begin(), all.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
        for (ColliderRec* r : all) refilter(*r->object);
        for (BodyRec* b : bodyList)
            if (b->body && b->body->getBroadphaseHandle()) refilter(*b->body);
        relayered.clear();
        return;
    }
    for (ColliderRec* r : relayered) {
        r->relayered = false;
        if (r->object) refilter(*r->object); // a collider of its own (static, or a trigger on a body)
        else if (r->body && r->body->body && r->body->body->getBroadphaseHandle()) refilter(*r->body->body);
    }
    relayered.clear();
}

namespace {
struct PairAgain : btBroadphaseAabbCallback {
    btBroadphaseProxy* self = nullptr;
    btOverlappingPairCache* cache = nullptr;
    bool process(const btBroadphaseProxy* p) override {
        if (p != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(p)); // filtered on the way in
        return true;
    }
};
} // namespace

void PhysicsWorld::Impl::refilter(btCollisionObject& o) {
    btBroadphaseProxy* p = o.getBroadphaseHandle();
    if (!p) return;
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    cache->removeOverlappingPairsContainingProxy(p, &dispatcher);
    PairAgain again;
    again.self = p;
    again.cache = cache;
    broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, again);
}

void PhysicsWorld::Impl::buildCollider(ColliderRec& r) {
    r.dirty = false;
    Collider& c = *r.collider;
    removeColliderObject(r);
    BodyRec* owner = owningBody(c);
    if (owner != r.body) {
        detachFromBody(r);
        r.body = owner;
        if (owner) owner->members.push_back(&r);
    }
    if (r.body) {
        removeBodyObject(*r.body);
        markBody(*r.body);
    }
    if (c.isTrigger() != r.trigger) {
        // A pair that changes between trigger and solid ends and begins anew.
        r.trigger = c.isTrigger();
        r.id = nextId++;
    }
    r.shape = makeShape(c);
    r.shape->setUserPointer(&r);
    r.builtScale = c.transform().lossyScale();
    r.builtSize = sizeFields(c);
    if (r.body) {
        r.localToBody = frameOf(r.body->rb->transform()).inverse() * colliderFrame(c);
        if (!r.trigger) return; // lives in the body's compound, built with the body
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    obj->setUserPointer(&r);
    obj->setUserIndex(KindCollider);
    obj->setFriction(kFriction);
    int flags = r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    r.object = std::move(obj);
    placeCollider(r, false);
    if (r.body && r.body->body) r.object->setWorldTransform(r.body->body->getWorldTransform() * r.localToBody);
    addHidden(*r.object);
}

void PhysicsWorld::Impl::buildBody(BodyRec& b) {
    b.dirty = false;
    b.stale = false; // placed afresh from its transform below
    removeBodyObject(b);
    Rigidbody& rb = *b.rb;
    b.kinematic = rb.kinematic_;
    const btTransform frame = frameOf(rb.transform());

    b.solids.clear();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
    for (ColliderRec* m : b.members) {
        m->localToBody = frame.inverse() * colliderFrame(*m->collider);
        m->childIndex = -1;
        if (m->trigger) continue;
        m->childIndex = static_cast<int>(b.solids.size());
        b.solids.push_back(m);
        compound->addChildShape(m->localToBody, m->shape.get());
    }
    btCollisionShape* shape = compound.get();
    if (b.solids.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.01f);
        shape = b.placeholder.get();
    }

    const float mass = b.kinematic ? 0.0f : rb.mass_;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_friction = kFriction;
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(KindBody);
        b.body->setLinearVelocity(toBt(rb.velocity_));
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
    }
    b.compound = std::move(compound); // the old compound dies only after the body let go of it
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());

    int flags =
        b.body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (b.kinematic && b.members.empty()) {
        b.parked = true;
    } else if (b.kinematic) {
        addHidden(*b.body);
        b.hidden = true;
    } else {
        dynamics.addRigidBody(b.body.get(), -1, -1);
        // Bodies at rest fall asleep (a laid bridge does not cost every step for the rest of the race) and
        // wake when something active touches them, or when code pushes, moves or changes them.
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->activate(true);
    }
    b.inWorld = true;
    listForStep(b);
    syncMoveFlag(b);
    syncTriggers(b);
}

// ---------------------------------------------------------------------------------------------------
// Following transforms moved by code
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncTriggers(BodyRec& b) {
    if (!b.body) return;
    const btTransform& bw = b.body->getWorldTransform();
    for (ColliderRec* m : b.members) {
        if (!m->object) continue;
        m->object->setWorldTransform(bw * m->localToBody);
        m->object->setInterpolationWorldTransform(m->object->getWorldTransform());
        dynamics.updateSingleAabb(m->object.get());
    }
}

void PhysicsWorld::Impl::placeCollider(ColliderRec& r, bool refreshBounds) {
    if (!r.object) return;
    r.object->setWorldTransform(colliderFrame(*r.collider));
    r.object->setInterpolationWorldTransform(r.object->getWorldTransform());
    if (refreshBounds) dynamics.updateSingleAabb(r.object.get());
}

void PhysicsWorld::Impl::teleportBody(BodyRec& b, const btTransform& f) {
    b.stale = false;
    if (!b.kinematic) b.body->activate(true);
    b.body->setWorldTransform(f);
    b.body->setInterpolationWorldTransform(f);
    if (!b.parked) dynamics.updateSingleAabb(b.body.get());
    syncTriggers(b);
}

void PhysicsWorld::Impl::refreshParked(BodyRec& b) {
    if (!b.stale) return;
    b.stale = false;
    // Every move of the transform is heard and only marks the body stale, so this is the placement the
    // last skipped teleport would have written.
    const btTransform frame = frameOf(b.rb->transform());
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
}

// A parked body with no collider of its own only needs to know that it moved (see followTransform): its
// transform sets its stale mark itself, and a racer's moves no longer call physics once per carried plank.
void PhysicsWorld::Impl::syncMoveFlag(BodyRec& b) {
    Transform& t = b.rb->transform();
    if (t.watcher() != &world || !t.watcherData()) return;
    const Watched& w = *static_cast<const Watched*>(t.watcherData());
    const bool flagOnly = b.parked && !b.dirty && !b.movedThisStep && w.body == &b && w.colliders.empty();
    t.setMoveFlag(flagOnly ? &b.stale : nullptr);
}

void PhysicsWorld::Impl::followTransform(Transform& t) {
    if (t.watcher() != &world || !t.watcherData()) return;
    Watched& w = *static_cast<Watched*>(t.watcherData());
    // A kinematic body moved to a target in this step ends the step there, whether the write-back of a
    // moving ancestor comes before its own or after it: the transform goes back to the target, and the
    // body takes only the rotation the ancestor gave it.
    if (w.body && w.body->kinematic && w.body->movedThisStep && w.body->inWorld && !w.body->dirty)
        t.setPosition(toVec(w.body->body->getWorldTransform().getOrigin()));
    // A carried plank rides on its racer, so every move of the racer reaches each plank of its stack;
    // parked, it has nothing to place but the body itself, and that can wait until it is read. One moved
    // in this step is still placed now: its own write-back after the step reads the Bullet placement.
    if (w.body && w.body->parked && !w.body->movedThisStep && w.colliders.empty()) {
        if (!w.body->dirty) w.body->stale = true;
        return;
    }
    // World placement walks the parent chain: work it out once per moved transform.
    const btTransform frame = frameOf(t);
    Vec3 scale{0, 0, 0};
    bool haveScale = false;
    auto scaleChanged = [&](const ColliderRec& r) {
        if (!haveScale) scale = t.lossyScale(), haveScale = true;
        return glm::any(glm::greaterThan(glm::abs(scale - r.builtScale), Vec3(1e-5f)));
    };
    if (w.body && w.body->inWorld && !w.body->dirty) teleportBody(*w.body, frame);
    for (ColliderRec* r : w.colliders) {
        if (r->dirty) continue;
        Collider& c = *r->collider;
        if (scaleChanged(*r)) {
            markCollider(*r); // a new shape
            continue;
        }
        // On its own body's object a collider's offset from the body never changes by moving, and no
        // re-parent can hand it to another body: the teleport above has placed it.
        if (r->body && r->body == w.body) continue;
        if (owningBody(c) != r->body) {
            markCollider(*r); // re-parented into or out of a body
            continue;
        }
        const btTransform placed(frame.getBasis(), frame * toBt(c.center() * scale));
        if (!r->body) {
            wakeAround(*r->object); // what rested on it where it was
            r->object->setWorldTransform(placed);
            r->object->setInterpolationWorldTransform(placed);
            dynamics.updateSingleAabb(r->object.get());
            wakeAround(*r->object);
            continue;
        }
        BodyRec& b = *r->body;
        if (b.dirty || !b.inWorld) continue;
        const btTransform local = b.body->getWorldTransform().inverse() * placed;
        if (!nearlyEqual(local, r->localToBody)) {
            r->localToBody = local;
            if (!r->trigger && r->childIndex >= 0) {
                b.body->activate(true);
                b.compound->updateChildTransform(r->childIndex, local);
                dynamics.updateSingleAabb(b.body.get());
            }
        }
        if (r->object) {
            r->object->setWorldTransform(placed);
            r->object->setInterpolationWorldTransform(placed);
            dynamics.updateSingleAabb(r->object.get());
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Questions about Bullet objects
// ---------------------------------------------------------------------------------------------------

Collider* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderRec*>(o->getUserPointer())->collider;
    if (o->getUserIndex() == KindBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) childIndex = 0;
        return b->solids[childIndex]->collider;
    }
    return nullptr;
}

BodyRec* PhysicsWorld::Impl::bodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderRec*>(o->getUserPointer())->body;
    if (o->getUserIndex() == KindBody) return static_cast<BodyRec*>(o->getUserPointer());
    return nullptr;
}

bool PhysicsWorld::Impl::isTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == KindCollider && static_cast<ColliderRec*>(o->getUserPointer())->trigger;
}

std::uint32_t PhysicsWorld::Impl::layersOf(const btCollisionObject* o) {
    if (o->getUserIndex() == KindCollider)
        return 1u << static_cast<ColliderRec*>(o->getUserPointer())->collider->object().layer();
    std::uint32_t mask = 0;
    if (o->getUserIndex() == KindBody)
        for (ColliderRec* r : static_cast<BodyRec*>(o->getUserPointer())->solids)
            mask |= 1u << r->collider->object().layer();
    return mask;
}

bool PhysicsWorld::Impl::pairStructurallyAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    BodyRec* ba = bodyOf(a);
    BodyRec* bb = bodyOf(b);
    if (ba && ba == bb) return false;
    if (a->getUserIndex() == KindBody && ba->solids.empty()) return false;
    if (b->getUserIndex() == KindBody && bb->solids.empty()) return false;
    if (isTriggerObject(a) || isTriggerObject(b)) return ba || bb;
    return (ba && !ba->kinematic) || (bb && !bb->kinematic);
}

bool PhysicsWorld::Impl::childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ra || !rb || !ra->collider->world_) return true;
    return ra->collider->world_->layersCollide(ra->collider->object().layer(), rb->collider->object().layer());
}

bool PhysicsWorld::Impl::pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    if (!pairStructurallyAllowed(a, b)) return false;
    // A body passes when any of its colliders may touch the other side; its children sort out the rest.
    const std::uint32_t la = layersOf(a), lb = layersOf(b);
    for (int i = 0; i < 32; ++i)
        if (((la >> i) & 1u) && (world.matrix_[i] & lb)) return true;
    return false;
}

} // namespace pw
