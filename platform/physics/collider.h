#pragma once
// Colliders: the shapes a scene object collides with, and what a contact or a ray hit reports.
//
// Sections:
//   1. Bounds, Collision, RaycastHit - plain results handed to gameplay
//   2. Collider                      - common state: centre, trigger flag, bounds, owning body
//   3. BoxCollider, SphereCollider, CapsuleCollider
//
// A collider registers with the PhysicsWorld while it is active and enabled (hidden objects do not
// collide). It belongs to the nearest Rigidbody on its object or an ancestor; without one it is static.
// Every setter takes effect by the next physics step, never in the middle of one.
// Sizes are local: the object's world scale (lossy scale) stretches them, as it stretches the mesh.

#include "platform/core/object.h"

#include <cstdint>
#include <string>

namespace pw {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRec;
}

// ---------------------------------------------------------------------------------------------------
// 1. Results
// ---------------------------------------------------------------------------------------------------

// World-space axis-aligned box.
struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 size() const { return max - min; }
    [[nodiscard]] Vec3 extents() const { return (max - min) * 0.5f; }
};

// What a collision callback is told. Pointers are valid for the duration of the callback only.
struct Collision {
    Collider* collider = nullptr;   // the OTHER collider
    Object* object = nullptr;       // the other collider's own object (a child of a body reports itself)
    Rigidbody* rigidbody = nullptr; // the body the other collider belongs to, if any
    Vec3 point{0, 0, 0};            // first contact point, world space
    Vec3 normal{0, 0, 0};           // points from the other object into the receiving one
};

struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;
    std::string tag;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0}; // surface normal at the hit, facing the ray's origin
    float distance = 0;
};

// ---------------------------------------------------------------------------------------------------
// 2. Collider
// ---------------------------------------------------------------------------------------------------

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    [[nodiscard]] Shape shape() const noexcept { return shape_; }

    // Offset of the shape from the object's origin, in the object's local space.
    [[nodiscard]] const Vec3& center() const noexcept { return center_; }
    void setCenter(const Vec3& c);

    // A trigger reports overlaps (onTriggerEnter/Exit) and never pushes anything.
    [[nodiscard]] bool isTrigger() const noexcept { return trigger_; }
    void setTrigger(bool on);

    // World-space box around the shape as its transform places it now (also while disabled).
    [[nodiscard]] Bounds bounds() const;

    // The body on this object or the nearest ancestor that has one (active and enabled), or null.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;

    // True when the world-space point lies inside the shape (its surface counts as inside).
    [[nodiscard]] bool containsPoint(const Vec3& world) const;

    // Shape dimensions in world units (scale applied): box half extents; sphere radius in x; capsule
    // radius in x and total height (caps included) in y.
    [[nodiscard]] Vec3 scaledDimensions() const;

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(Shape s) : shape_(s) {}
    void shapeChanged(); // tells the world to rebuild the shape by the next step

private:
    friend class PhysicsWorld;
    Shape shape_;
    Vec3 center_{0, 0, 0};
    bool trigger_ = false;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRec* rec_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// 3. Shapes
// ---------------------------------------------------------------------------------------------------

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    explicit BoxCollider(const Vec3& size) : Collider(Shape::Box), size_(size) {}
    [[nodiscard]] const Vec3& size() const noexcept { return size_; } // full edge lengths, local
    void setSize(const Vec3& s);

private:
    Vec3 size_{1, 1, 1};
};

// Round shapes keep their sizes as plain fields, as authored scenes set them; the world compares them
// before every step, so a write takes effect by the next step like a setter call.
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    explicit SphereCollider(float r) : Collider(Shape::Sphere), radius(r) {}
    float radius = 0.5f;
};

// A capsule along the object's local y axis; height is the full length, caps included.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    CapsuleCollider(float r, float h) : Collider(Shape::Capsule), radius(r), height(h) {}
    float radius = 0.5f;
    float height = 2.0f;
};

} // namespace pw
