#pragma once
// The forward renderer: one directional light, ambient light, fog towards the horizon, a sky, animated
// water, round contact shadows under characters, instanced meshes, particles, labels and sprites.
//
// The window must outlive the renderer's GL use: call attach(nullptr) while the context is still current
// before closing the window (or destroy the engine first).
//
// Usage by the app (the renderer never swaps buffers; the UI draws after it in the same GL context):
//   auto win = Window::open(opts, &err);          // makes its GL context current
//   engine.setHeadless(false);
//   auto& r = engine.subsystem<Renderer>();       // create before the UI system so the UI draws on top
//   r.attach(win.get());
//   loop: win->pollEvents(); engine.step(dt);     // endFrame draws the 3D scene
//         if (want) r.screenshot("shot.png");     // after every subsystem drew, before present
//         win->present();
//
// Without a window (attach(nullptr) or never attached) the renderer uses no GL at all but still walks the
// scene, culls and batches exactly as it would draw, so tests can read drawCalls() and visibleItems().

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/material.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace pw {

class Window;
class GlDevice;

struct RenderSettings {
    Vec3 ambient{0.42f, 0.46f, 0.55f};
    Vec3 fogColor{0.78f, 0.9f, 0.98f}; // also the sky's horizon colour unless the sky says otherwise
    float fogStart = 60, fogEnd = 260;
    Vec3 skyTop{0.33f, 0.62f, 0.95f}; // zenith colour of the default sky gradient
    // Replaces the sky: with "_MainTex" an equirectangular picture; otherwise a gradient from `color`
    // (zenith) to `emission` (horizon; when its a is 0 the fog colour is used).
    MaterialPtr sky;
    Vec3 clearColor{0.78f, 0.9f, 0.98f};
};

// The order a frame is drawn in. The player's racer is drawn last, over its own see-through stack: first
// its silhouette where something solid and nearer hides it, then the racer itself.
enum DrawPass : std::uint8_t {
    kOpaquePass = 0,
    kBlendedPass = 1,
    kCoveredPass = 2,      // silhouettes, only where the depth buffer holds something nearer
    kShownThroughPass = 3, // the characters those silhouettes belong to, drawn as opaque as any
};

// One instance of a mesh as the renderer will draw it.
struct DrawItem {
    const Material* material; // never null: the renderer substitutes its own for null materials
    Mat4 model;
    Vec4 tint;
    MeshKind mesh;
    std::uint8_t pass; // a DrawPass
    float depth;       // distance from the camera, to order blended batches
    // Opaque and big enough to be what others stand on (an island): drawn after the rest of the opaque
    // pass, so the pixels that planks and racers hide are not shaded first.
    bool ground = false;
};

// A run of items that share mesh and material: one instanced draw call.
struct DrawBatch {
    const Material* material;
    MeshKind mesh;
    std::uint8_t pass;
    int first, count;
    float depth;
    bool ground = false;
};

// A water surface to draw this frame.
struct WaterDraw {
    Mat4 model;
    const Material* material;
};

struct FrameStats {
    int meshes = 0; // mesh renderers drawn
    int characters = 0;
    int labels = 0;
    int sprites = 0;
    int particles = 0; // living particles drawn
    int effects = 0;   // particle systems with living particles
    int shadows = 0;
    int waters = 0;
    int culled = 0; // scene items left out because they are outside the view
    int drawCalls = 0;
};

class Renderer : public Subsystem {
public:
    explicit Renderer(Engine& e);
    ~Renderer() override;

    // Uses the window's GL context (current on this thread); null: headless, no GL, still counts.
    void attach(Window* window);
    [[nodiscard]] Window* window() const noexcept { return window_; }
    [[nodiscard]] bool hasGl() const noexcept { return gl_ != nullptr; }
    [[nodiscard]] RenderSettings& settings() noexcept { return settings_; }

    // Reads the drawn frame back (the back buffer, so call it after every subsystem drew and before the
    // window presents) and writes it as a PNG. False without GL or when the file cannot be written.
    bool screenshot(const std::filesystem::path& png);
    // The back buffer as an image (top row first); empty without GL.
    [[nodiscard]] Image readPixels() const;

    [[nodiscard]] int drawCalls() const noexcept { return stats_.drawCalls; }
    // Scene items drawn last frame: meshes, characters, labels, sprites, water surfaces and particle
    // effects with living particles.
    [[nodiscard]] int visibleItems() const noexcept;
    [[nodiscard]] const FrameStats& stats() const noexcept { return stats_; }
    [[nodiscard]] const std::vector<DrawBatch>& batches() const noexcept { return batches_; }
    [[nodiscard]] const std::vector<DrawItem>& items() const noexcept { return items_; }

    // Draws the scene of the engine's roots (active objects and enabled components only).
    void endFrame() override;
    // Builds (and, with GL, draws) one frame at the window's size or at the given size when headless.
    void render();
    void setHeadlessViewport(int w, int h) noexcept {
        headlessW_ = w;
        headlessH_ = h;
    }

    // The share of the window's width and height the 3D scene is drawn at (the UI always draws at full
    // size). Fixed by setResolutionScale (0.25..1); with adaptive scaling on, chosen from the measured
    // frame time, and only on a software rasterizer, where every pixel costs CPU time: a frame too slow
    // for 60 Hz lowers it a step, a fast one raises it back. A GPU always draws at full size.
    void setResolutionScale(float s);
    void setAdaptiveScale(bool on) noexcept { adaptive_ = on; }
    [[nodiscard]] float resolutionScale() const noexcept { return scale_; }
    // Feeds one measured frame time to the adaptive choice. The renderer does it itself every frame from
    // the wall clock between two frames: not from the engine's frame time, which a run on fixed frames
    // (the autopilot in a window) holds at 1/60 s however long the frame really took.
    void frameTimed(float seconds);
    // Asked before each frame is drawn: true when none of the 3D scene would be seen (the UI covers the
    // window, as the loading screens do). The scene is then drawn into one pixel only: its shaders and
    // textures are still made, ready for the frame that shows it, while a software rasterizer is spared
    // shading a full window nobody sees. Such a frame says nothing of the scene's cost, so the adaptive
    // scale does not count it.
    void setHiddenTest(std::function<bool()> test) { hiddenTest_ = std::move(test); }
    // The camera placement of the last frame (for tests and billboards).
    [[nodiscard]] const Mat4& viewProjection() const noexcept { return viewProj_; }

private:
    struct Collector;
    void collect();
    void walk(Object& o, Collector& c);
    void addCharacter(class CharacterModel& m, Collector& c);
    void addShadow(const Vec3& feet, float radius);
    void groupVeils();
    void buildBatches();
    [[nodiscard]] bool visible(const Vec3& centre, float radius) const;
    [[nodiscard]] const Material* labelMaterial(const class TextLabel3D& l, float& aspect);
    [[nodiscard]] const Material* spriteMaterial(const ImagePtr& img);

    Engine& engine_;
    Window* window_ = nullptr;
    std::unique_ptr<GlDevice> gl_;
    RenderSettings settings_;
    FrameStats stats_;
    int headlessW_ = 1080, headlessH_ = 1920;
    float scale_ = 1;
    bool adaptive_ = false;
    std::vector<float> frameMs_; // since the last adaptive decision
    int framesSeen_ = 0;
    std::chrono::steady_clock::time_point lastRender_{};
    std::function<bool()> hiddenTest_;
    bool lastHidden_ = false;

    // Per frame, reused so the draw loop does not allocate once warmed up.
    std::vector<DrawItem> items_;
    std::vector<DrawBatch> batches_;
    std::vector<WaterDraw> waters_;
    std::vector<std::pair<Vec3, float>> shadowCasters_;
    std::vector<Vec4> planes_; // frustum
    Mat4 view_{1.0f}, proj_{1.0f}, viewProj_{1.0f};
    Vec3 camPos_{0}, camRight_{1, 0, 0}, camUp_{0, 1, 0}, camForward_{0, 0, 1};
    Vec3 lightDir_{0.3f, -0.8f, 0.5f}, lightColor_{1};

    // Materials the renderer owns: neutral grey, figure parts, particles, shadows, labels and sprites.
    MaterialPtr defaultMaterial_, figureMaterial_, ghostMaterial_, particleMaterial_, confettiMaterial_,
        shadowMaterial_, coveredMaterial_;
    struct CachedLabel {
        std::string text;
        bool outline;
        MaterialPtr material;
        float aspect;
        std::uint64_t usedFrame;
    };
    std::vector<CachedLabel> labels_;
    struct CachedSprite {
        std::weak_ptr<const Image> image;
        MaterialPtr material;
    };
    std::vector<CachedSprite> sprites_;
    std::uint64_t frame_ = 0;
};

} // namespace pw
