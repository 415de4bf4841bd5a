#pragma once
// Rigidbody: makes its object (and the colliders on it and its children) move under physics.
//
// The body's frame is its object's world position and rotation. After every physics step the body
// writes its placement back to the transform; code that moves the transform (teleport, tween, re-parent)
// moves the body with it, keeping its velocity.
//
// Usage notes:
//  - velocity() reads and setVelocity() writes at once; impulses change the velocity at once.
//  - A frozen axis ignores velocity along it: constraints are applied when the step runs, so the order
//    of setConstraints and addImpulse within one frame does not matter.
//  - A kinematic body is moved only by code (transform or movePosition); it pushes dynamic bodies and
//    is never pushed itself. It does not collide with static colliders or other kinematic bodies, but
//    its triggers see them.
//  - A free dynamic body (constraints None: a loose plank, a knocked-off part) at rest for a while falls
//    asleep: physics stops simulating it until something awake touches it, a collider under it moves or
//    goes, or code moves it, sets it moving, pushes it, or changes its gravity, constraints or kind.
//    Asleep, it reads as at rest where it lies. A body with frozen rotation (a racer) never sleeps.

#include "platform/core/object.h"

#include <optional>

namespace pw {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
}

enum class RigidbodyConstraints {
    None,
    FreezeRotation,          // never turns under physics
    FreezeRotationAndHeight, // never turns, never changes height (no gravity, no push along y)
    FreezeAll,               // physics never moves it; code still can
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    [[nodiscard]] Vec3 velocity() const;
    void setVelocity(const Vec3& v);

    [[nodiscard]] float mass() const noexcept { return mass_; }
    void setMass(float m); // clamped to a small positive minimum

    [[nodiscard]] bool useGravity() const noexcept { return useGravity_; }
    void setUseGravity(bool on);

    // Velocity change = impulse / mass, at once. Ignored by kinematic bodies.
    void addImpulse(const Vec3& impulse);
    // Applied during the next physics step only. Ignored by kinematic bodies.
    void addForce(const Vec3& force);

    [[nodiscard]] bool isKinematic() const noexcept { return kinematic_; }
    void setKinematic(bool on);

    // Moves the body to target during the next step. A kinematic body travels there (pushing what is in
    // the way); a dynamic one is placed there and keeps its velocity. The frozen height does not hold
    // against a move made this way.
    void movePosition(const Vec3& target);

    [[nodiscard]] RigidbodyConstraints constraints() const noexcept { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    // The body's position (equals the transform's world position after a step).
    [[nodiscard]] Vec3 position() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    void changed(); // kinematic, mass or constraints: the world refreshes the body before the next step

    Vec3 velocity_{0, 0, 0}; // used while the body is not in the world
    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 pendingForce_{0, 0, 0};
    std::optional<Vec3> moveTarget_;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRec* rec_ = nullptr;
};

} // namespace pw
