#pragma once
// GL textures for images, uploaded once per image and kept while the image lives. The 3D renderer and the
// UI renderer each keep one. Needs the GL context current for every call.

#include "platform/core/resources.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace pw {

// Binds `id` (made first when it is 0) for an upload of tightly packed rows, and puts the caller's texture
// binding and unpack alignment back when it goes.
class TextureUpload {
public:
    explicit TextureUpload(unsigned& id);
    ~TextureUpload();
    TextureUpload(const TextureUpload&) = delete;
    TextureUpload& operator=(const TextureUpload&) = delete;

private:
    int prevTexture_ = 0, prevAlignment_ = 4;
};

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of an image (mipmapped, clamped), uploaded on first use; 0 for no image or one whose
    // pixels cannot be had. A picture read from a file gives its pixels up once uploaded. The caller's
    // texture binding and unpack alignment are left as they were.
    // `cutsOut`, when given, says whether the texture has texels clear enough for a draw's alpha test to
    // cut them away (false for no texture): a draw over none of them can do without the test.
    unsigned get(const ImagePtr& img, bool* cutsOut = nullptr);
    // Frees the textures whose image is gone; does the walk only every `period` calls.
    void collect(int period);
    // Deletes every texture (call while the context still exists).
    void clear();
    // Pictures uploaded so far: a texture that changed its pixels under the same name counts here, so a
    // drawing cached from it knows to be drawn again.
    [[nodiscard]] std::uint64_t uploads() const noexcept { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const Image> image;
        unsigned id = 0;
        bool cutsOut = false;
    };
    std::unordered_map<const Image*, Entry> textures_;
    std::uint64_t calls_ = 0;
    std::uint64_t uploads_ = 0;
};

} // namespace pw
