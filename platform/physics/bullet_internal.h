#pragma once
// Internal to platform/physics: how components map onto Bullet objects. Nothing else includes this.
//
// Mapping:
//  - A static collider (no body) and a trigger on a body each own one btCollisionObject.
//  - A body owns one btRigidBody whose shape is a compound of its solid colliders; a contact or ray hit
//    names the child by its index in the compound.
//  - Triggers on a body follow the body: their placement is the body's times a stored local offset.
//
// Why only dynamic bodies are in Bullet's world: the world walks its whole object array several times
// per step (bounds, islands, kinematic state), so every static plank would cost a little each step.
// Static colliders, triggers and kinematic bodies are therefore broadphase proxies only ("hidden"):
// they pair, collide and answer rays like any object, but nothing visits them unless they move, and
// we refresh their bounds by hand when they do. Kinematic velocities are derived by hand likewise.
//
// Filtering happens in two places: at the broadphase (structure and layers: a pair the matrix rules out is
// never formed; a structural change rebuilds the object, and a layer or matrix change sorts the pairs of
// what changed again, both before the next step), and per child inside a body's compound (each collider
// by its own object's layer; the shape's user pointer names its ColliderRec).

#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace pw::physics_detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// What a btCollisionObject's user index says it is.
enum ObjectKind : int { KindCollider = 1, KindBody = 2 };

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;
    std::uint64_t id = 0;    // new on every registration and trigger change: contact pairs key on it
    bool dirty = true;       // shape, trigger flag or owning body to be rebuilt before the next step
    bool trigger = false;    // the flag as built
    BodyRec* body = nullptr; // owning body as built
    int childIndex = -1;     // in the body's compound (solid colliders on a body)
    btTransform localToBody = btTransform::getIdentity();
    Vec3 builtScale{1, 1, 1};
    Vec3 builtSize{0, 0, 0}; // the collider's own size fields as built (radius, height)
    bool relayered = false;  // its object changed layer: its pairs are sorted again before the next step
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // static colliders and triggers on bodies
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    std::uint64_t order = 0; // registration order
    bool stepping = false;   // in the world's list of bodies a step looks at
    bool dirty = true;
    bool kinematic = false; // as built
    bool inWorld = false;
    bool hidden = false; // a broadphase proxy only (kinematic), not in the world's arrays
    // Kinematic with no collider at all (a plank carried in a stack): nothing can meet it, so it has no
    // proxy either. A racer's stack of them moving every step was most of a late level's physics cost.
    bool parked = false;
    // Parked and moved by code since its Bullet placement was last written. Nothing looks at a parked
    // body's placement every step, so it is brought up to date only when something is about to read it.
    bool stale = false;
    std::vector<ColliderRec*> members; // colliders owned, solids and triggers
    std::vector<ColliderRec*> solids;  // compound order
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder; // shape of a body with no solid collider
    std::unique_ptr<btRigidBody> body;
    bool movedThisStep = false;
    // Asleep and its placement already written back: nothing to do for it after a step until it wakes.
    bool restWritten = false;
    RigidbodyConstraints builtConstraints = RigidbodyConstraints::None; // as last applied
};

// Per-transform entries for the watcher.
struct Watched {
    BodyRec* body = nullptr;
    std::vector<ColliderRec*> colliders;
};

struct ContactKey {
    std::uint64_t a, b; // a < b
    bool trigger;
    bool operator==(const ContactKey& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
};
struct ContactKeyHash {
    std::size_t operator()(const ContactKey& k) const noexcept {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b) ^ (k.trigger ? 0x5bd1e995u : 0u);
    }
};

// A touching pair as found after a step. `a` is the collider with the smaller id.
struct Contact {
    ContactKey key;
    Ref<Collider> a, b;
    Vec3 point{0, 0, 0};
    Vec3 normalIntoA{0, 0, 0}; // from b into a
};

// A begin or end of a pair, to be told to the components of both colliders.
struct Event {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit } kind;
    Ref<Collider> a, b;
    Vec3 point, normalIntoA;
    ContactKey key{0, 0, false};
    [[nodiscard]] bool begins() const { return kind == TriggerEnter || kind == CollisionEnter; }
};

// What a proxy being added meets, per tree; kept between additions so its storage is reused.
struct ProxyScratch {
    std::vector<const btDbvtNode*> dynamic, fixed;
};

// Adds the proxy of a static or kinematic object on its bounds [lo, hi] widened by `margin`, leaving the
// broadphase exactly as Bullet's ordinary way does (a proxy created on the bare bounds, then given the
// widened ones by setAabb), with one insertion and one search of each tree where that way makes two of
// each: a level build adds hundreds of colliders. Exactly: the same tree node for node (the first
// insertion is undone by the second), the same pairs offered to the pair cache in the same order (the
// order pairs are found in is the order contacts are solved in, so a race plays the same), and the same
// counts the broadphase keeps for its next clean-up.
btBroadphaseProxy* addProxyWidened(btDbvtBroadphase& bp, btDispatcher* dispatcher, btCollisionObject& o,
                                   const btVector3& lo, const btVector3& hi, const btVector3& margin,
                                   ProxyScratch& scratch);

} // namespace pw::physics_detail

namespace pw {

struct PhysicsWorld::Impl {
    // Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms, about 4 MB, for
    // scenes that meet a few hundred pairs at most; a full pool falls back to the heap, so it is a size
    // hint and never a limit.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    explicit Impl(PhysicsWorld& w);
    ~Impl();

    PhysicsWorld& world;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::uint64_t nextId = 1;
    std::unordered_map<Collider*, std::unique_ptr<physics_detail::ColliderRec>> colliders;
    std::unordered_map<Rigidbody*, std::unique_ptr<physics_detail::BodyRec>> bodies;
    std::vector<physics_detail::BodyRec*> bodyList; // registration order, for reproducible steps
    std::uint64_t nextBodyOrder = 1;
    // The bodies a step has anything to do for, in registration order: every dynamic body in the world, and
    // the kinematic ones moved to a target, given a velocity or just built. A kinematic body at rest (a laid
    // bridge plank, a carried one) is left out until code moves it, so a step costs what moves, not what
    // has been laid.
    std::vector<physics_detail::BodyRec*> stepping;
    int lastStepped = 0; // how many the last step looked at
    std::unordered_map<Transform*, physics_detail::Watched> watched;
    std::vector<physics_detail::ColliderRec*> dirtyColliders;
    std::vector<physics_detail::ColliderRec*> roundColliders; // spheres and capsules: fields watched
    std::vector<physics_detail::BodyRec*> dirtyBodies;
    std::vector<physics_detail::ColliderRec*> relayered; // objects moved to another layer since the last step
    bool matrixChanged = false;

    std::vector<physics_detail::Contact> contacts; // touching after the last step
    std::unordered_map<physics_detail::ContactKey, std::size_t, physics_detail::ContactKeyHash> contactIndex;
    // Scratch kept between steps so their storage is reused: the pairs being collected (swapped with the
    // two above once compared), and the kinematic bodies written back in a step.
    std::vector<physics_detail::Contact> nowContacts;
    std::unordered_map<physics_detail::ContactKey, std::size_t, physics_detail::ContactKeyHash> nowIndex;
    std::vector<physics_detail::BodyRec*> landed; // kinematic bodies moved to a target in this step
    physics_detail::ProxyScratch proxyScratch;
    // Bodies fall asleep only inside Bullet's step, so once a look finds none asleep, no collider added or
    // moved before the next step has anything to wake: a level build's hundreds of colliders skip the
    // search of the tree each of them would make. What the look found holds until the next step.
    enum class Asleep { NotLooked, None, Some } asleep = Asleep::NotLooked;

    // --- Structure (physics_world.cpp)
    void flush();
    void refilterPairs();
    void refilter(btCollisionObject& o); // drops the object's pairs and finds the allowed ones again
    void checkRoundSizes();
    void markCollider(physics_detail::ColliderRec& r);
    void markBody(physics_detail::BodyRec& b);
    void listForStep(physics_detail::BodyRec& b);
    void dropIdleFromStep();
    void buildCollider(physics_detail::ColliderRec& r);
    void buildBody(physics_detail::BodyRec& b);
    void removeColliderObject(physics_detail::ColliderRec& r);
    void addHidden(btCollisionObject& o);
    void removeHidden(btCollisionObject& o);
    void wakeAround(const btCollisionObject& o); // sleeping bodies whose bounds meet o's
    void removeBodyObject(physics_detail::BodyRec& b);
    void detachFromBody(physics_detail::ColliderRec& r);
    physics_detail::BodyRec* owningBody(const Collider& c) const;
    void watch(Transform& t);
    void unwatchIfEmpty(Transform& t);
    void syncTriggers(physics_detail::BodyRec& b);
    void placeCollider(physics_detail::ColliderRec& r, bool refreshBounds);
    void teleportBody(physics_detail::BodyRec& b, const btTransform& frame);
    void refreshParked(physics_detail::BodyRec& b); // writes a stale parked body's placement
    void syncMoveFlag(physics_detail::BodyRec& b);  // a parked body hears its moves as a flag only
    void followTransform(Transform& t);

    // --- Queries on Bullet objects
    static Collider* colliderOf(const btCollisionObject* o, int childIndex);
    static physics_detail::BodyRec* bodyOf(const btCollisionObject* o);
    static bool isTriggerObject(const btCollisionObject* o);
    static std::uint32_t layersOf(const btCollisionObject* o); // bit per layer of its colliders
    bool pairStructurallyAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    // Inside a body's compound each child filters by its own object's layer.
    static bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b);

    // --- Step (physics_step.cpp)
    void beforeStep(float dt);
    void afterStep();
    void collectAndDeliver();
    void deliver(const physics_detail::Event& e);
    void endContactsOf(std::uint64_t id); // ends (and tells) every pair of that collider now
};

} // namespace pw
