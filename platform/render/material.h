#pragma once
// Shared materials: a colour, an emission, an unlit switch and textures by property name.
//
// A material is held by shared pointer: every renderer that uses it sees a change at once (tint the shared
// plank material and every plank on the course changes colour in the same frame).
//
// Properties the renderer reads:
//   "_MainTex"      base colour texture, multiplied by `color`
//   "_EmissionMap"  where light is added: `emission` (rgb) times the map
// A texture that is not set reads as white: without an emission map the emission colour glows evenly.

#include "platform/core/resources.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

namespace pw {

using Vec4 = glm::vec4;

class Material {
public:
    Material() = default;
    explicit Material(Vec4 c) : color(c) {}

    Vec4 color{1.0f};
    Vec4 emission{0.0f};      // rgb added to the lit colour; sky and water materials read it as their second
                              // colour (horizon, deep water) when a > 0
    bool unlit = false;       // ignores light and fog shading (labels, sprites, effects)
    bool transparent = false; // blended and drawn after opaque things; also implied by color.a < 1
    // Blended, a pixel takes this material once however many of its surfaces lie along the line of sight
    // (the first drawn there wins): a see-through pile reads as one veil and costs one layer.
    bool tintOnce = false;

    void setTexture(const std::string& property, ImagePtr img) { textures_[property] = std::move(img); }
    [[nodiscard]] ImagePtr texture(const std::string& property) const {
        auto it = textures_.find(property);
        return it == textures_.end() ? nullptr : it->second;
    }
    [[nodiscard]] bool blended() const noexcept { return transparent || color.a < 0.999f; }

private:
    std::map<std::string, ImagePtr> textures_;
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(Vec4 color) { return std::make_shared<Material>(color); }
inline MaterialPtr makeMaterial(glm::vec3 rgb) { return std::make_shared<Material>(Vec4(rgb, 1.0f)); }

} // namespace pw
