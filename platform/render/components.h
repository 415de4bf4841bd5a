#pragma once
// The scene's presentation components: meshes, camera, light, water, 3D labels and flat sprites.
// Particles live in particles.h, characters in character.h, the renderer in renderer.h.
//
// Every one of them derives from RenderComponent, whose family tells the renderer's scene walk which
// components are its own without a cast per component (a course has thousands of planks, each with a
// body and a collider besides its mesh).

#include "platform/core/object.h"
#include "platform/render/material.h"

#include <string>
#include <vector>

namespace pw {

// Unit-sized meshes centred on the origin (Quad: 1x1 in the xy plane, facing -z towards a camera that
// looks along +z; Plank: a box with bevelled top edges; Cone: base at y = -0.5, tip at +0.5).
// FarPlank is the renderer's own stand-in for a distant plank: a box of eight shared corners, shaded flat.
enum class MeshKind { Box, Plank, Capsule, Sphere, Cylinder, Quad, Cone, FarPlank };
inline constexpr int kMeshKindCount = 8;

class RenderComponent : public Component {
public:
    enum class Kind { Mesh, Camera, Light, Water, Particles, Label, Sprite, Character };
    static constexpr unsigned char kFamily = 1;
    explicit RenderComponent(Kind k) : kind_(k) { family_ = kFamily; }
    [[nodiscard]] Kind renderKind() const noexcept { return kind_; }

private:
    Kind kind_;
};

// Draws one mesh, scaled by `size` and moved by `offset` in the object's local space.
class MeshRenderer : public RenderComponent {
public:
    MeshRenderer() : RenderComponent(Kind::Mesh) {}
    MeshRenderer(MeshKind m, MaterialPtr mat, Vec3 sz = Vec3(1))
        : RenderComponent(Kind::Mesh), mesh(m), material(std::move(mat)), size(sz) {}
    MeshKind mesh = MeshKind::Box;
    MaterialPtr material; // null draws in a neutral grey
    Vec3 size{1};
    Vec3 offset{0};
};

class Camera : public RenderComponent {
public:
    Camera() : RenderComponent(Kind::Camera) {}
    float fov = 50; // vertical, degrees, at referenceAspect
    // Width over height the view is framed for. A wider window keeps that horizontal field (the subject
    // stays as large across the screen) down to a vertical field of minFov; 0 keeps the vertical field.
    float referenceAspect = 0;
    float minFov = 30;
    [[nodiscard]] float verticalFov(float aspect) const;
    float nearPlane = 0.1f;
    float farPlane = 400;

    // The camera the scene is seen through: the first enabled one tagged "MainCamera", else the first
    // enabled one; null when there is none.
    [[nodiscard]] static Camera* main();

    void onEnable() override;
    void onDisable() override;
    ~Camera() override;
};

// Light shining along its transform's forward axis.
class DirectionalLight : public RenderComponent {
public:
    DirectionalLight() : RenderComponent(Kind::Light) {}
    Vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;
};

// A big animated water plane at its object's height, centred on it.
class WaterSurface : public RenderComponent {
public:
    WaterSurface() : RenderComponent(Kind::Water) {}
    Vec2 size{400, 400};
    MaterialPtr material; // color: shallow tint; emission: deep tint when a > 0
};

// A line of text that always faces the camera, `size` world units tall, centred on its object.
class TextLabel3D : public RenderComponent {
public:
    TextLabel3D() : RenderComponent(Kind::Label) {}
    std::string text;
    Vec4 color{1.0f};
    float size = 0.35f;
    bool outline = true; // a dark rim keeps white names readable over the bright sky and water
};

// A flat textured quad; with faceCamera it turns towards the camera, otherwise it lies in the object's
// local xy plane.
class SpriteQuad : public RenderComponent {
public:
    SpriteQuad() : RenderComponent(Kind::Sprite) {}
    ImagePtr image;
    Vec2 size{1};
    Vec4 color{1.0f};
    bool faceCamera = true;
};

} // namespace pw
