// Renderer: the scene walk, culling and batching shared by the GL and the headless paths.
// The GL work itself is in gl_device.cpp.

#include "platform/render/renderer.h"

#include "platform/render/character.h"
#include "platform/render/gl_device.h"
#include "platform/render/mesh_data.h"
#include "platform/render/particles.h"
#include "platform/render/text_raster.h"
#include "platform/window/window.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace pw {

// ---------------------------------------------------------------------------------------------------
// Camera registry
// ---------------------------------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so cameras can register whatever the order of
// static initialization. The pointers do not own their cameras: onDisable and the destructor must
// take each one out before it dies. One list serves the whole process, whichever engine a camera
// belongs to.
std::vector<Camera*>& cameras() {
    static std::vector<Camera*> list;
    return list;
}

// A soft round spot: alpha falls off from the centre. Shared by particles (white) and contact shadows.
ImagePtr radialImage(const char* name, int size, float hardness) {
    auto img = std::make_shared<Image>();
    img->name = name;
    img->width = img->height = size;
    img->rgba.resize(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres, mapped to -1..1: with size 64, x = 0 gives 0.5 / 64 * 2 - 1 =
            // -0.984. The spot is therefore symmetric, and the corners lie beyond distance 1,
            // where the clamp below makes them fully transparent.
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha is full out to `hardness` and reaches zero at distance 1, so hardness must
            // stay below 1 or this divides by zero. With 0.35, a pixel at d = 0.675 gets 0.325 /
            // 0.65 = 0.5. The next line is a smoothstep, which removes the visible edges at both
            // ends of the ramp.
            float a = std::clamp((1 - d) / (1 - hardness), 0.0f, 1.0f);
            a = a * a * (3 - 2 * a);
            unsigned char* p = &img->rgba[(std::size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(a * 255 + 0.5f);
        }
    return img;
}

// Builds the matrix column by column from a ready-made basis, which costs no inverse or
// trigonometry. right and up carry the size, while fwd stays unscaled because a quad has no
// thickness. The basis vectors are expected to be unit length, as collect() leaves them.
Mat4 billboard(const Vec3& pos, const Vec3& right, const Vec3& up, const Vec3& fwd, float sx, float sy) {
    Mat4 m(1.0f);
    m[0] = glm::vec4(right * sx, 0);
    m[1] = glm::vec4(up * sy, 0);
    m[2] = glm::vec4(fwd, 0);
    m[3] = glm::vec4(pos, 1);
    return m;
}

// Blended items sort by falling depth, so these values lie outside real distances on purpose: 1e9
// puts shadows ahead of everything blended, and -1 puts particles behind it, since a real distance
// is never negative.
constexpr float kShadowDepth = 1e9f, kParticleDepth = -1.0f;
constexpr float kPlankDetailDistance = 12.0f;
constexpr float kGroundRadius = 3.0f; // bigger than any plank, racer or prop

// Half the diagonal of a unit box centred on the origin after transformation, for matrices whose
// axes stay perpendicular. Rotation does not change it. A box scaled to 2 x 1 x 2 gives 0.5 *
// sqrt(4 + 1 + 4) = 1.5.
float boundingRadius(const Mat4& m) {
    return 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) + glm::dot(Vec3(m[1]), Vec3(m[1])) +
                            glm::dot(Vec3(m[2]), Vec3(m[2])));
}
} // namespace

// An active camera tagged MainCamera wins wherever it stands in the list; failing that, the active
// one registered earliest is used. Returns null when no camera is active, which collect() handles
// with a default view.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}
void Camera::onEnable() {
    auto& l = cameras();
    // The search keeps a camera from being listed twice if it is enabled again without a disable
    // in between.
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
void Camera::onDisable() {
    auto& l = cameras();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
// Removing a camera that is not listed does nothing, so this is harmless after an earlier disable.
// Inside a destructor the call resolves to Camera's own onDisable, even for a derived class.
Camera::~Camera() { onDisable(); }

float Camera::verticalFov(float aspect) const {
    if (referenceAspect <= 0 || aspect <= referenceAspect) return fov;
    // On screens wider than the reference, the vertical angle narrows so that the horizontal
    // extent stays what it was at referenceAspect. With fov 60 and twice the reference aspect:
    // tan(30°) / 2 = 0.289, so half is about 16.1° and the result 32.2°. minFov is the floor,
    // itself capped at fov so that the floor can never widen the view.
    const float half = std::atan(std::tan(glm::radians(fov) * 0.5f) * referenceAspect / aspect);
    return std::max(std::min(minFov, fov), glm::degrees(2 * half));
}

// ---------------------------------------------------------------------------------------------------
// Renderer
// ---------------------------------------------------------------------------------------------------

struct Renderer::Collector {
    // Characters are gathered during the walk and handled after it, because their shadows need
    // every ground box and water surface of the scene first. The pointers are borrowed and only
    // valid for the frame being collected.
    std::vector<CharacterModel*> characters;
    std::vector<std::pair<Vec3, Vec3>> ground; // world boxes that can receive a contact shadow
    DirectionalLight* light = nullptr;
};

Renderer::Renderer(Engine& e) : engine_(e) {
    defaultMaterial_ = makeMaterial(Vec4(0.7f, 0.7f, 0.72f, 1));
    // White on purpose: each part's colour travels in the DrawItem's tint, so all opaque figures
    // share one material and parts with the same mesh can fall into one batch.
    figureMaterial_ = makeMaterial(Vec4(1));
    ghostMaterial_ = makeMaterial(Vec4(1));
    ghostMaterial_->transparent = true;
    particleMaterial_ = makeMaterial(Vec4(1));
    particleMaterial_->unlit = true;
    particleMaterial_->transparent = true;
    particleMaterial_->setTexture("_MainTex", radialImage("particle", 64, 0.35f));
    // Confetti pieces are flat cards turned to the camera: lit, they would show their unlit back.
    confettiMaterial_ = makeMaterial(Vec4(1));
    confettiMaterial_->unlit = true;
    coveredMaterial_ = makeMaterial(Vec4(1));
    coveredMaterial_->unlit = true;
    coveredMaterial_->transparent = true;
    shadowMaterial_ = makeMaterial(Vec4(0.05f, 0.1f, 0.2f, 0.5f));
    shadowMaterial_->unlit = true;
    shadowMaterial_->setTexture("_MainTex", radialImage("shadow", 64, 0.0f));
    items_.reserve(4096);
    batches_.reserve(256);
}

Renderer::~Renderer() = default;

void Renderer::attach(Window* window) {
    window_ = window;
    // The old device goes first, even when the new window is null, so its context must still be
    // current here. If creation fails, window_ stays set and gl_ stays null: frames are still
    // collected and batched at the window's size, but nothing is drawn.
    gl_.reset();
    if (!window) return;
    std::string err;
    gl_ = GlDevice::create(&err);
    if (!gl_) engine_.log().write(LogLevel::Warning, "Renderer: no GL, drawing nothing: " + err);
}

int Renderer::visibleItems() const noexcept {
    return stats_.meshes + stats_.characters + stats_.labels + stats_.sprites + stats_.waters + stats_.effects;
}

void Renderer::endFrame() { render(); }

bool Renderer::visible(const Vec3& c, float r) const {
    // The planes are normalized and point inwards, so the dot product is a signed distance in
    // world units. A sphere is rejected only when wholly behind one plane: at distance -2, radius
    // 1.5 is culled and radius 3 is kept. Near the frustum's corners it may keep something unseen,
    // but it drops nothing that is visible.
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

void Renderer::setResolutionScale(float s) { scale_ = std::clamp(s, 0.25f, 1.0f); }

void Renderer::frameTimed(float seconds) {
    if (!adaptive_ || !gl_ || !gl_->softwareRasterizer()) return;
    // The first frames pay for shader compiles and loading: they say nothing about the scene.
    constexpr int kWarmUp = 60, kWindow = 30;
    constexpr float kSlowMs = 18.0f, kFastMs = 12.0f, kStep = 0.1f, kLowest = 0.5f;
    if (++framesSeen_ <= kWarmUp) return;
    frameMs_.push_back(seconds * 1000.0f);
    if (static_cast<int>(frameMs_.size()) < kWindow) return;
    // Only the middle value is needed, so a partial sort is enough: index 15 ends up holding what
    // a full sort would put there. The median ignores a few stalled frames that would pull an
    // average up.
    std::nth_element(frameMs_.begin(), frameMs_.begin() + kWindow / 2, frameMs_.end());
    const float median = frameMs_[kWindow / 2];
    frameMs_.clear();
    // One step per 30 measured frames: a median of 20 ms takes the scale from 1.0 to 0.9, and 10
    // ms takes it back. Between 12 and 18 ms it holds, and that gap keeps the scale from flipping
    // back and forth when a step changes the frame time slightly.
    if (median > kSlowMs) scale_ = std::max(kLowest, scale_ - kStep);
    else if (median < kFastMs) scale_ = std::min(1.0f, scale_ + kStep);
}

void Renderer::render() {
    ++frame_;
    const auto now = std::chrono::steady_clock::now();
    // The interval measured here belongs to the previous frame, so it must be judged by the
    // previous hidden answer, before lastHidden_ is overwritten below. The very first frame has no
    // earlier time stamp and is skipped.
    if (lastRender_ != std::chrono::steady_clock::time_point{} && !lastHidden_)
        frameTimed(std::chrono::duration<float>(now - lastRender_).count());
    lastRender_ = now;
    collect();
    buildBatches();
    lastHidden_ = gl_ && window_ && hiddenTest_ && hiddenTest_();
    if (gl_ && window_) {
        GlFrame f{items_, batches_, settings_, waters_};
        f.width = window_->width();
        f.height = window_->height();
        f.view = view_;
        f.proj = proj_;
        f.viewProj = viewProj_;
        f.camPos = camPos_;
        f.lightDir = lightDir_;
        f.lightColor = lightColor_;
        f.time = static_cast<float>(engine_.time().time);
        f.scale = scale_;
        f.hidden = lastHidden_;
        gl_->draw(f);
    }
}

void Renderer::collect() {
    items_.clear();
    waters_.clear();
    shadowCasters_.clear();
    stats_ = {};

    int w = window_ ? window_->width() : headlessW_;
    int h = window_ ? window_->height() : headlessH_;
    float aspect = h > 0 ? float(w) / float(h) : 1.0f;
    Camera* cam = Camera::main();
    // The camera list is shared across engines, so the camera found may belong to another one; its
    // transform has no meaning in this scene and the default view is used instead.
    if (cam && &cam->engine() != &engine_) cam = nullptr;
    float fov = 50, nearP = 0.1f, farP = 400;
    Mat4 camWorld;
    if (cam) {
        const Transform& t = cam->transform();
        // Built from position and rotation only, leaving scale out: a scaled parent would
        // otherwise stretch the view.
        camWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
        fov = cam->verticalFov(aspect);
        nearP = cam->nearPlane;
        farP = cam->farPlane;
    } else {
        // No camera yet: look at the origin from behind and above, as the race camera does.
        Mat4 look = glm::lookAtLH(Vec3(0, 8, -12), Vec3(0, 0, 4), Vec3(0, 1, 0));
        camWorld = glm::inverse(look);
    }
    // Left-handed view: +x right, +y up, +z into the screen, which is the game's own convention.
    view_ = glm::inverse(camWorld);
    proj_ = glm::perspectiveLH_NO(glm::radians(fov), aspect, nearP, farP);
    viewProj_ = proj_ * view_;
    camPos_ = Vec3(camWorld[3]);
    camRight_ = glm::normalize(Vec3(camWorld[0]));
    camUp_ = glm::normalize(Vec3(camWorld[1]));
    camForward_ = glm::normalize(Vec3(camWorld[2]));

    planes_.clear();
    const Mat4& m = viewProj_;
    // glm stores columns, so row i is gathered from element i of each column.
    auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r3 = row(3);
    for (int i = 0; i < 3; ++i) {
        // A point is inside when -w <= x, y, z <= w in clip space, which gives a pair of planes
        // per axis: row 3 plus and minus that axis's row. Using the same form for z is right only
        // for a -1..1 depth range, which perspectiveLH_NO produces; a 0..1 projection would need a
        // different near plane.
        planes_.push_back(r3 + row(i));
        planes_.push_back(r3 - row(i));
    }
    // Dividing by the normal's length turns plane values into world distances, which visible()
    // needs to compare them with a radius.
    for (Vec4& p : planes_) p /= glm::length(Vec3(p));

    // Static so that the vectors keep their capacity from frame to frame. It still holds the last
    // frame's pointers at this point, so everything must be cleared before the walk.
    static thread_local Collector c;
    c.characters.clear();
    c.ground.clear();
    c.light = nullptr;
    for (Object* root : engine_.roots()) walk(*root, c);

    if (c.light) {
        lightDir_ = glm::normalize(c.light->transform().forward());
        lightColor_ = c.light->color * c.light->intensity;
    } else {
        lightDir_ = glm::normalize(Vec3(0.35f, -0.85f, 0.4f));
        lightColor_ = Vec3(1.0f, 0.97f, 0.9f);
    }

    for (CharacterModel* ch : c.characters) addCharacter(*ch, c);

    // Contact shadows land on the highest box top just below the feet; over open water on the water.
    for (const auto& [feet, radius] : shadowCasters_) {
        // A sentinel far below any scene: if it survives both searches, nothing lies under the
        // feet and no shadow is drawn. The 0.3 tolerance in the tests accepts feet that have sunk
        // slightly into the surface.
        float best = -1e9f;
        for (const auto& [lo, hi] : c.ground)
            if (feet.x >= lo.x && feet.x <= hi.x && feet.z >= lo.z && feet.z <= hi.z && hi.y <= feet.y + 0.3f &&
                hi.y > best)
                best = hi.y;
        for (const auto& wd : waters_) {
            // Only the height is compared, not x and z, so water counts as lying under every
            // character. A ground box with a higher top still wins.
            float wy = wd.model[3].y;
            if (wy <= feet.y + 0.3f && wy > best) best = wy;
        }
        if (best < -1e8f) continue;
        float gap = std::max(0.0f, feet.y - best);
        // The shadow fades and shrinks with height, and is gone 3 units up. Feet 1.5 above the
        // surface give fade 0.5 and a diameter of 0.85 times the full one.
        float fade = std::clamp(1.0f - gap / 3.0f, 0.0f, 1.0f);
        if (fade <= 0) continue;
        float d = radius * 2 * (1.0f - 0.3f * (1 - fade));
        // The quad is turned to lie flat and raised by 0.02, so that it does not fight for depth
        // with the surface it lies on.
        Mat4 model = glm::translate(Mat4(1.0f), Vec3(feet.x, best + 0.02f, feet.z)) *
                     glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(1, 0, 0)) *
                     glm::scale(Mat4(1.0f), Vec3(d, d, 1));
        items_.push_back(
            {shadowMaterial_.get(), model, Vec4(1, 1, 1, fade), MeshKind::Quad, kBlendedPass, kShadowDepth});
        ++stats_.shadows;
    }
}

void Renderer::walk(Object& o, Collector& c) {
    // Returning before the children are visited hides the whole subtree of an inactive object. A
    // disabled component, by contrast, is skipped alone.
    if (!o.activeSelf()) return;
    for (const auto& comp : o.components()) {
        // The family check is what makes the static_cast below valid; renderKind() then picks the
        // concrete type in the same way, without RTTI.
        if (comp->family() != RenderComponent::kFamily || !comp->enabled()) continue;
        auto* rc = static_cast<RenderComponent*>(comp.get());
        switch (rc->renderKind()) {
        case RenderComponent::Kind::Mesh: {
            auto& mr = static_cast<MeshRenderer&>(*rc);
            // Offset and size apply in the object's own space, inside its transform, so they turn
            // and scale with it.
            Mat4 model =
                o.transform().localToWorld() * glm::translate(Mat4(1.0f), mr.offset) * glm::scale(Mat4(1.0f), mr.size);
            const Material* mat = mr.material ? mr.material.get() : defaultMaterial_.get();
            Vec3 centre(model[3]);
            const float radius = boundingRadius(model);
            if (!visible(centre, radius)) {
                ++stats_.culled;
                break;
            }
            // A contact shadow can only show on something in view.
            if (!mat->blended()) {
                // Half extents of the axis-aligned box around the transformed unit box: the
                // absolute axes are summed so that rotation widens it. A unit box turned 45
                // degrees about y gets 0.5 * (0.707 + 0.707) = 0.707 in x and z.
                Vec3 half = 0.5f * (glm::abs(Vec3(model[0])) + glm::abs(Vec3(model[1])) + glm::abs(Vec3(model[2])));
                c.ground.emplace_back(centre - half, centre + half);
            }
            const float depth = glm::length(centre - camPos_);
            // Far away a plank's chamfer is smaller than a pixel: a box of shared corners does, with a
            // fifth of the vertices.
            const MeshKind mesh =
                (mr.mesh == MeshKind::Plank && depth > kPlankDetailDistance) ? MeshKind::FarPlank : mr.mesh;
            const bool blended = mat->blended();
            items_.push_back({mat, model, Vec4(1), mesh, blended ? kBlendedPass : kOpaquePass, depth,
                              !blended && radius > kGroundRadius});
            ++stats_.meshes;
            break;
        }
        case RenderComponent::Kind::Character: c.characters.push_back(static_cast<CharacterModel*>(rc)); break;
        case RenderComponent::Kind::Light:
            // The first enabled light in walk order is used and later ones are ignored.
            if (!c.light) c.light = static_cast<DirectionalLight*>(rc);
            break;
        case RenderComponent::Kind::Water: {
            auto& wsurf = static_cast<WaterSurface&>(*rc);
            Vec3 p = o.transform().position();
            Mat4 model = glm::translate(Mat4(1.0f), p) * glm::scale(Mat4(1.0f), Vec3(wsurf.size.x, 1, wsurf.size.y));
            waters_.push_back({model, wsurf.material.get()});
            ++stats_.waters;
            break;
        }
        case RenderComponent::Kind::Particles: {
            auto& ps = static_cast<ParticleSystem&>(*rc);
            if (ps.particles().empty()) break;
            // Counted before the particles are culled, so an effect that is entirely off screen
            // still counts as an effect while adding nothing to stats_.particles.
            ++stats_.effects;
            bool confetti = ps.preset == ParticleSystem::Preset::Confetti;
            const Material* mat = confetti ? confettiMaterial_.get() : particleMaterial_.get();
            for (const Particle& p : ps.particles()) {
                if (!visible(p.position, p.size)) continue;
                // Fades in over the first 1/12 s and out over the last 1/3 s. For a lifetime of 1,
                // age 0.05 gives a fade-in of 0.6 and age 0.9 a fade-out of 0.3. Confetti skips
                // both because it is drawn in the opaque pass.
                float fadeIn = std::min(1.0f, p.age * 12), fadeOut = std::min(1.0f, (p.lifetime - p.age) * 3);
                Vec4 tint = p.color;
                tint.a *= confetti ? 1.0f : fadeIn * fadeOut;
                Mat4 model = billboard(p.position, camRight_, camUp_, -camForward_, p.size, p.size);
                // The angle comes from age alone, so no rotation has to be stored per particle;
                // spin is in radians per second. The flattening is applied before the turn, so a
                // card keeps its 1 x 0.6 shape as it rotates.
                if (confetti)
                    model = model * glm::rotate(Mat4(1.0f), p.spin * p.age, Vec3(0, 0, 1)) *
                            glm::scale(Mat4(1.0f), Vec3(1, 0.6f, 1));
                items_.push_back(
                    {mat, model, tint, MeshKind::Quad, confetti ? kOpaquePass : kBlendedPass, kParticleDepth});
                ++stats_.particles;
            }
            break;
        }
        case RenderComponent::Kind::Label: {
            auto& l = static_cast<TextLabel3D&>(*rc);
            if (l.text.empty()) break;
            Vec3 p = o.transform().position();
            float aspect = 1;
            // Fetched before the visibility test because the label's width depends on the
            // picture's aspect. This also marks a culled label as used, so it keeps its texture
            // while off screen.
            const Material* mat = labelMaterial(l, aspect);
            if (!visible(p, l.size * aspect)) {
                ++stats_.culled;
                break;
            }
            Mat4 model = billboard(p, camRight_, camUp_, -camForward_, l.size * aspect, l.size);
            items_.push_back({mat, model, l.color, MeshKind::Quad, kBlendedPass, glm::length(p - camPos_)});
            ++stats_.labels;
            break;
        }
        case RenderComponent::Kind::Sprite: {
            auto& s = static_cast<SpriteQuad&>(*rc);
            Vec3 p = o.transform().position();
            // A camera-facing sprite ignores the object's rotation and scale and takes its size
            // from s.size alone; a fixed one inherits the full transform.
            Mat4 model = s.faceCamera ? billboard(p, camRight_, camUp_, -camForward_, s.size.x, s.size.y)
                                      : o.transform().localToWorld() * glm::scale(Mat4(1.0f), Vec3(s.size, 1));
            if (!visible(p, boundingRadius(model))) {
                ++stats_.culled;
                break;
            }
            items_.push_back(
                {spriteMaterial(s.image), model, s.color, MeshKind::Quad, kBlendedPass, glm::length(p - camPos_)});
            ++stats_.sprites;
            break;
        }
        case RenderComponent::Kind::Camera: break;
        }
    }
    for (Transform* ch : o.transform().children()) walk(ch->object(), c);
}

void Renderer::addCharacter(CharacterModel& m, Collector&) {
    const Transform& t = m.transform();
    const float h = m.height;
    const Vec3 feet = t.position();
    // The position is at the feet, so the sphere is centred at half height. Its radius of 0.9
    // times the height reaches past head and feet, leaving room for limbs that swing outwards.
    if (!visible(feet + Vec3(0, 0.5f * h, 0), 0.9f * h)) {
        ++stats_.culled;
        return;
    }
    if (m.pose().count == 0) m.animate(0); // drawn before its first update
    // Pose parts are laid out for a figure of height 1, so a single scale fits them to this
    // character.
    Mat4 base = t.localToWorld() * glm::scale(Mat4(1.0f), Vec3(h));
    const float depth = glm::length(feet - camPos_);
    const CharacterPose& pose = m.pose();
    // A see-through figure goes entirely to the blended pass, its colours mixed 35% towards pale
    // blue. Returning early means it casts no contact shadow and gets no silhouette, whatever its
    // flags say. Its parts share one depth, so they sort together.
    if (m.opacity < 1) {
        const float a = std::clamp(m.opacity, 0.0f, 1.0f);
        for (int i = 0; i < pose.count; ++i)
            items_.push_back({ghostMaterial_.get(), base * pose.parts[i].local,
                              Vec4(glm::mix(pose.parts[i].color, Vec3(0.8f, 0.9f, 1.0f), 0.35f), a), pose.parts[i].mesh,
                              kBlendedPass, depth});
        ++stats_.characters;
        return;
    }
    const std::uint8_t pass = m.showThroughCover ? kShownThroughPass : kOpaquePass;
    for (int i = 0; i < pose.count; ++i) {
        const CharacterPart& part = pose.parts[i];
        items_.push_back({figureMaterial_.get(), base * part.local, Vec4(part.color, 1), part.mesh, pass, depth});
        // Each part is queued twice: a paler silhouette for kCoveredPass and the part itself for
        // kShownThroughPass. The pass numbers put all silhouettes ahead of the figures, which must
        // not be in the depth buffer yet when the silhouettes are tested against it.
        if (m.showThroughCover)
            items_.push_back({coveredMaterial_.get(), base * part.local,
                              Vec4(glm::mix(part.color, Vec3(1), 0.45f), 0.7f), part.mesh, kCoveredPass, depth});
    }
    if (m.showShadow && m.state() != CharacterState::KnockedOut) shadowCasters_.emplace_back(feet, 0.32f * h);
    ++stats_.characters;
}

void Renderer::buildBatches() {
    // Opaque batches grouped by mesh, then material, to spare state changes, the ground after the rest;
    // blended batches far to near so labels and smoke layer over what is behind them.
    // Shared blended materials (shadows, particles) carry a fixed depth so all of them stay one batch:
    // shadows first, flat on the ground; particles last.
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.pass == kBlendedPass) {
            if (a.depth != b.depth) return a.depth > b.depth;
        } else if (a.ground != b.ground) {
            // The two flags differ here, so this is true exactly when a is not ground, which puts
            // ground last within its pass.
            return b.ground;
        } else if (a.mesh != b.mesh) {
            return a.mesh < b.mesh;
        }
        // Pointer order means nothing in itself; it only brings equal materials together. In the
        // blended pass this is reached only at equal depth, which is how shadows and particles,
        // with their fixed depths, become contiguous.
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        // Opaque instances near to far: a software rasterizer then skips shading what is hidden.
        return a.pass != kBlendedPass && a.depth < b.depth;
    });
    // Must run after the sort, which makes the runs it looks for, and before batching, which only
    // merges neighbours.
    groupVeils();
    batches_.clear();
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const DrawItem& it = items_[i];
        if (!batches_.empty()) {
            DrawBatch& b = batches_.back();
            // Only adjacent items merge, so each batch is the range first..first + count - 1 of
            // items_, and items_ must not be reordered afterwards. Materials in the order A A B A
            // give three batches, not two. A batch's depth is that of its first item.
            if (b.material == it.material && b.mesh == it.mesh && b.pass == it.pass && b.ground == it.ground) {
                ++b.count;
                continue;
            }
        }
        batches_.push_back({it.material, it.mesh, it.pass, i, 1, it.depth, it.ground});
    }
    stats_.drawCalls = 1 /* sky */ + static_cast<int>(waters_.size());
    for (const DrawBatch& b : batches_) stats_.drawCalls += drawCallsFor(b.mesh, b.count);
}

// Racers' see-through stacks stand side by side at much the same distances, so far-to-near order alternates
// between their materials plank by plank: near a busy finish that was some 300 draws of one plank each, and
// the software rasterizer keeps a copy of its whole shading state (about 30 kB) for every draw that changes
// material, up to 20 MB a frame. Between tint-once items order only decides which veil a pixel takes, so a
// run of them with nothing else blended in between is drawn material by material, the material with the
// nearest plank first: where two stacks overlap, the nearer one tints the pixel.
void Renderer::groupVeils() {
    auto veil = [](const DrawItem& it) { return it.pass == kBlendedPass && it.material->tintOnce; };
    std::vector<std::pair<float, const Material*>> nearest; // a run's materials, by their nearest plank
    std::vector<int> rank, order;
    std::vector<DrawItem> run;
    auto it = items_.begin();
    while (it != items_.end()) {
        if (!veil(*it)) {
            ++it;
            continue;
        }
        const auto end = std::find_if_not(it, items_.end(), veil);
        const int n = static_cast<int>(end - it);
        // A single veil has nothing to be grouped with.
        if (n > 1) {
            nearest.clear();
            for (auto i = it; i != end; ++i) {
                auto m = std::find_if(nearest.begin(), nearest.end(),
                                      [&](const auto& e) { return e.second == i->material; });
                if (m == nearest.end()) nearest.emplace_back(i->depth, i->material);
                else m->first = std::min(m->first, i->depth);
            }
            // Pairs compare by depth first, so the material with the nearest plank gets rank 0;
            // equal depths fall back to the pointer, which still gives a definite order.
            std::sort(nearest.begin(), nearest.end());
            rank.resize(n);
            for (int i = 0; i < n; ++i)
                rank[i] = static_cast<int>(std::find_if(nearest.begin(), nearest.end(),
                                                        [&](const auto& e) { return e.second == it[i].material; }) -
                                           nearest.begin());
            order.resize(n);
            for (int i = 0; i < n; ++i) order[i] = i;
            // Sorts indices rather than the large items. Planks arriving as A at 7, B at 6, A at 5
            // have nearest depths A = 5 and B = 6, so they become A5, A7, B6: two runs of material
            // instead of three.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                if (rank[a] != rank[b]) return rank[a] < rank[b];
                if (it[a].mesh != it[b].mesh) return it[a].mesh < it[b].mesh;
                return it[a].depth < it[b].depth;
            });
            // The run is copied first because writing the new order in place would overwrite items
            // that are still to be read.
            run.assign(it, end);
            for (int i = 0; i < n; ++i) it[i] = run[order[i]];
        }
        it = end;
    }
}

const Material* Renderer::labelMaterial(const TextLabel3D& l, float& aspect) {
    // Text and outline form the whole key: colour goes into the item's tint and size into its
    // matrix, so labels differing only in those share one texture.
    for (auto& c : labels_)
        if (c.text == l.text && c.outline == l.outline) {
            c.usedFrame = frame_;
            aspect = c.aspect;
            return c.material.get();
        }
    // Labels that went unused for a while give their texture back before a new one is made.
    labels_.erase(std::remove_if(labels_.begin(), labels_.end(),
                                 [this](const CachedLabel& c) { return c.usedFrame + 600 < frame_; }),
                  labels_.end());
    // The eviction just above cannot touch a label used in this frame, so material pointers
    // already placed in items_ stay valid. One last used in frame 100 can go from frame 701 on,
    // and only when a new label is needed.
    ImagePtr img = rasterizeText(l.text, 64, l.outline);
    auto mat = makeMaterial(Vec4(1));
    mat->unlit = true;
    mat->transparent = true;
    aspect = 1;
    // Text that yields no picture is cached too, with aspect 1 and no texture, so rasterizing is
    // not tried again on every frame.
    if (img && !img->empty()) {
        aspect = float(img->width) / float(img->height);
        mat->setTexture("_MainTex", img);
    }
    labels_.push_back({l.text, l.outline, mat, aspect, frame_});
    return mat.get();
}

const Material* Renderer::spriteMaterial(const ImagePtr& img) {
    // Matches by image identity, not by content: two images with equal pixels get separate
    // materials. Locking the weak reference means a new image that reuses a dead one's address is
    // not mistaken for it.
    for (auto& c : sprites_)
        if (c.image.lock() == img) return c.material.get();
    sprites_.erase(
        std::remove_if(sprites_.begin(), sprites_.end(), [](const CachedSprite& c) { return c.image.expired(); }),
        sprites_.end());
    auto mat = makeMaterial(Vec4(1));
    mat->unlit = true;
    mat->transparent = true;
    if (img) mat->setTexture("_MainTex", img);
    sprites_.push_back({img, mat});
    return mat.get();
}

bool Renderer::screenshot(const std::filesystem::path& png) {
    Image img = readPixels();
    // readPixels() returns an empty image without GL or a window, so in that case no file is
    // written.
    if (img.empty()) return false;
    return savePng(png, img);
}

Image Renderer::readPixels() const {
    if (!gl_ || !window_) return {};
    return gl_->readPixels(window_->width(), window_->height());
}

} // namespace pw
