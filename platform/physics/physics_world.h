#pragma once
// PhysicsWorld: the engine's physics subsystem (engine.subsystem<PhysicsWorld>()).
//
// One physics step (physicsStep, called by the engine after every fixedUpdate of the step):
//   1. changes made since the last step are applied (colliders added, removed, turned into triggers,
//      resized; bodies made kinematic, re-massed, re-constrained; forces and physics moves);
//   2. the simulation advances by exactly dt;
//   3. dynamic bodies write their placement back to their transforms (without echoing to the watcher);
//   4. trigger and collision begin/end events of the step go out as component callbacks.
//
// Contact pairs: two colliders touch only when their layers collide in the matrix and at least one
// of them is on a dynamic body (solid pairs), or at least one is on any body (pairs with a trigger).
// Colliders of one body never touch each other. Pairs the matrix rules out are never formed, so they
// cost nothing however many of them overlap; a layer or matrix change takes effect by the next step.
//
// Events go to every component of the collider's own object and of the object carrying the collider's
// body (once per component), for both colliders of a pair, also to disabled components. An entry is
// reported once until the pair separates; the end goes out when it separates, when one of them is
// disabled, or when it changes between trigger and solid. Destroying an object ends its pairs as it goes
// (both sides hear the end, before it is deleted). A begin is not told when an earlier callback of the same
// step destroyed, hid or switched off one of the two colliders.

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include <array>
#include <cstdint>
#include <memory>

namespace pw {

// Whether a ray cast reports trigger volumes.
enum class RayTriggers { Hit, Skip };

class PhysicsWorld : public Subsystem, public TransformWatcher {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void physicsStep(float dt) override;

    // Layer collision matrix, symmetric, all pairs on at start. Takes effect by the next step.
    void setLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool layersCollide(int a, int b) const;

    // Closest hit along the ray within maxDistance, among colliders whose layer is in layerMask.
    // Hits trigger volumes too unless told to skip them (ground probes skip them: the water volume is no
    // surface to stand on). A collider that contains the origin is not reported.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = ~0u, RayTriggers triggers = RayTriggers::Hit);

    Vec3 gravity{0, -9.81f, 0};

    // Statistics for tests and benchmarks.
    [[nodiscard]] std::size_t colliderCount() const noexcept;
    [[nodiscard]] std::size_t bodyCount() const noexcept;
    // What the last step had to simulate: dynamic bodies awake and asleep in the world, touching pairs
    // (manifolds with points), the pairs whose bounds overlap (each one visited every step), and the bodies
    // the step itself looked at (every dynamic one, and the kinematic ones code moved or just built).
    // `settled` counts what rests in the broadphase's tree of objects that stopped moving (the level, laid
    // planks); `rebalancing` is how many of them the next step takes out and puts back to keep that tree
    // balanced. Bullet does it for a hundred steps after anything settles into the tree, a hundredth of the
    // tree a step, so a race laying a plank a frame pays it every step, where one collecting planks does not.
    struct StepCounts {
        int awake = 0, asleep = 0, manifolds = 0, pairs = 0, stepped = 0;
        int settled = 0, rebalancing = 0;
    };
    [[nodiscard]] StepCounts stepCounts() const;

    struct Impl; // Bullet lives behind this

private:
    // The world's inside, for the physics components only: gameplay never calls these.
    friend class Collider;
    friend class Rigidbody;
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void endContacts(Collider& c); // tells the ends of the collider's pairs at once (it is being destroyed)
    void colliderChanged(Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);
    void bodyMovedByCode(Rigidbody& rb); // a physics move or a velocity set: the next step looks at it
    void transformMoved(Transform& t) override;
    void layerChanged(Transform& t) override;

    Engine& engine_;
    std::array<std::uint32_t, 32> matrix_;
    std::unique_ptr<Impl> impl_;
};

// Facade over the current engine's physics, for gameplay code.
struct Physics {
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        std::uint32_t layerMask = ~0u, RayTriggers triggers = RayTriggers::Hit) {
        return Engine::current().subsystem<PhysicsWorld>().raycast(origin, direction, maxDistance, hit, layerMask,
                                                                   triggers);
    }
    static void setLayerCollision(int a, int b, bool collide) {
        Engine::current().subsystem<PhysicsWorld>().setLayerCollision(a, b, collide);
    }
    static bool layersCollide(int a, int b) { return Engine::current().subsystem<PhysicsWorld>().layersCollide(a, b); }
};

} // namespace pw
