#include "platform/render/texture_cache.h"

#include "platform/render/mip_chain.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace pw {

TextureUpload::TextureUpload(unsigned& id) {
    // Both values are read before anything is bound, because the destructor has to restore the
    // caller's state.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTexture_);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &prevAlignment_);
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

TextureUpload::~TextureUpload() {
    glBindTexture(GL_TEXTURE_2D, GLuint(prevTexture_));
    glPixelStorei(GL_UNPACK_ALIGNMENT, prevAlignment_);
}

unsigned TextureCache::get(const ImagePtr& img, bool* cutsOutOut) {
    if (cutsOutOut) *cutsOutOut = false;
    if (!img || img->empty()) return 0;
    auto it = textures_.find(img.get());
    if (it != textures_.end() && it->second.image.lock() == img) {
        if (cutsOutOut) *cutsOutOut = it->second.cutsOut;
        return it->second.id;
    }
    const std::vector<unsigned char>& pixels = img->pixels();
    if (pixels.size() != std::size_t(img->width) * std::size_t(img->height) * 4) return 0;
    // A new image may have taken a dead one's address: its texture is reused for the new pixels.
    unsigned id = it != textures_.end() ? it->second.id : 0;
    // Filtering only mixes texels, so a texture whose clearest texel is at least 2/255 never samples below
    // the 1/255 the alpha test cuts at.
    bool cutsOut = false;
    for (std::size_t i = 3; i < pixels.size() && !cutsOut; i += 4) cutsOut = pixels[i] < 2;
    {
        const TextureUpload upload(id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The smaller levels from the CPU, not glGenerateMipmap: see mip_chain.h for what that costs.
        MipLevel level{img->width, img->height, {}};
        for (int i = 1; level.width > 1 || level.height > 1; ++i) {
            level = halveForMip(i == 1 ? pixels.data() : level.rgba.data(), level.width, level.height);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         level.rgba.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    textures_[img.get()] = {img, id, cutsOut};
    if (cutsOutOut) *cutsOutOut = cutsOut;
    ++uploads_;
    // The GPU holds the picture now; one read from a file is read again should another cache want it.
    img->releasePixels();
    return id;
}

void TextureCache::collect(int period) {
    // From a fresh counter, a period of 60 returns here 59 times and walks the map on the 60th
    // call. A period of 1 or less walks on every call.
    if (period > 1 && ++calls_ % std::uint64_t(period)) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.image.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::clear() {
    for (auto& [key, e] : textures_) glDeleteTextures(1, &e.id);
    textures_.clear();
}

} // namespace pw
