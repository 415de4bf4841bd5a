#pragma once
// The GL side of the renderer (internal): shaders, unit meshes, the instance buffer, textures made from
// images, and the passes of one frame (sky, opaque batches, water, blended batches).

#include "platform/render/renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace pw {

struct GlFrame {
    const std::vector<DrawItem>& items;
    const std::vector<DrawBatch>& batches;
    const RenderSettings& settings;
    const std::vector<WaterDraw>& waters;
    int width = 0, height = 0;
    Mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    Vec3 camPos{0};
    Vec3 lightDir{0, -1, 0}, lightColor{1};
    float time = 0;
    // Below 1 the 3D scene is drawn into a smaller framebuffer and stretched over the window; whatever
    // draws after (the UI) draws at the window's full size.
    float scale = 1;
    // Nothing of it will be seen (the UI covers the window): drawn into one pixel, for the shaders and
    // textures it makes on the way.
    bool hidden = false;
};

class GlDevice {
public:
    // Needs a current GL 3.3 core context; null with the reason when shaders cannot be built.
    static std::unique_ptr<GlDevice> create(std::string* error);
    virtual ~GlDevice() = default;
    virtual void draw(const GlFrame& f) = 0;
    [[nodiscard]] virtual Image readPixels(int w, int h) const = 0;
    // A software rasterizer: pixels cost CPU time, so fewer of them are worth a softer picture.
    [[nodiscard]] virtual bool softwareRasterizer() const = 0;
};

} // namespace pw
