/*
 * Chooses the data folder, then looks up templates, texts and images by path and keeps what it has
 * found. Images from disk are first opened for their size alone; Image::pixels brings in the
 * pixels and releasePixels drops them again, with the source file as the copy to reload from. A
 * folder lookup goes through the single-image lookup, so both hand out the same shared pictures.
 * Set the asset folder before the first lookup: results already cached are not read again when it
 * changes.
 */
#include "platform/core/resources.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace pw {

// The first match wins. envDir is taken without a check, so a wrong setting shows up as missing
// resources, not as a fall back to the next choice. With executable /opt/game/bin/run and
// installedRelative ../share/data the candidate is /opt/game/share/data; an error while looking at
// it counts as no folder.
std::filesystem::path findAssetDir(const std::string& envDir, const std::filesystem::path& executable,
                                   const std::filesystem::path& installedRelative,
                                   const std::filesystem::path& sourceDir) {
    if (!envDir.empty()) return envDir;
    if (!executable.empty()) {
        std::error_code ec;
        // The levels folder marks a real data folder, not a stray directory of the same name.
        auto installed = (executable.parent_path() / installedRelative).lexically_normal();
        if (std::filesystem::is_directory(installed / "levels", ec)) return installed;
    }
    return sourceDir;
}

namespace {
// The free functions below have no engine passed in, so they use the current one; with none, the
// warning is dropped.
void warn(const std::string& line) {
    if (auto* e = Engine::currentOrNull()) e->log().write(LogLevel::Warning, line);
}
} // namespace

namespace {
// A picture of `file` with its size and no pixels yet; null, with a warning, when the file says none.
std::shared_ptr<Image> pictureOf(const std::filesystem::path& file, bool read, int w, int h) {
    if (!read || w <= 0 || h <= 0) {
        warn("image " + file.string() + " cannot be read: " + stbi_failure_reason());
        return nullptr;
    }
    auto img = std::make_shared<Image>();
    img->name = file.stem().string();
    img->width = w;
    img->height = h;
    img->source = file;
    return img;
}
} // namespace

ImagePtr loadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The 4 asks for four channels whatever the file holds, so the buffer is w * h * 4 bytes: 100
    // by 50 gives 20000. Casting w before multiplying keeps the product out of int.
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    auto img = pictureOf(file, px != nullptr, w, h);
    if (img) img->rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return img;
}

ImagePtr openPng(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    const bool read = stbi_info(file.string().c_str(), &w, &h, &n) != 0;
    return pictureOf(file, read, w, h);
}

const std::vector<unsigned char>& Image::pixels() const {
    if (!rgba.empty() || source.empty() || empty()) return rgba;
    ImagePtr again = loadPng(source);
    // Callers may already hold the width and height, so pixels of another size are refused. After
    // a failed reload rgba stays empty and the next call tries the file again.
    if (again && again->width == width && again->height == height) rgba.swap(again->rgba);
    else if (again) warn("image " + source.string() + " changed size since it was first read; it is left out");
    return rgba;
}

void Image::releasePixels() const {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity. A
    // reference obtained from pixels() sees an empty vector after this.
    if (!source.empty()) std::vector<unsigned char>().swap(rgba);
}

bool savePng(const std::filesystem::path& file, const Image& img) {
    if (img.empty()) return false;
    return stbi_write_png(file.string().c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4) != 0;
}

// ---------------------------------------------------------------------------------------------------

void Resources::registerTemplate(const std::string& path, TemplateBuilder b) { templates_[path] = std::move(b); }

bool Resources::hasTemplate(const std::string& path) const { return templates_.count(path) != 0; }

Object* Resources::instantiate(const std::string& path, Transform* parent) {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        engine_.log().write(LogLevel::Warning, "no template \"" + path + "\"");
        return nullptr;
    }
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Engine::BuildScope scope(engine_);
    Object& root = engine_.create(name, parent);
    // Copy: a builder may register further templates.
    TemplateBuilder b = it->second;
    b(root);
    return root.isDestroyed() ? nullptr : &root;
}

std::vector<std::string> Resources::templatePaths(const std::string& folder) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 tests for a prefix. The added slash lets "Level" match
    // "Level/Level7" but not "LevelSet/A"; deeper paths match too, and the map yields them sorted.
    for (auto& [p, _] : templates_)
        if (p.rfind(folder + "/", 0) == 0) out.push_back(p);
    return out;
}

void Resources::registerText(const std::string& path, std::string text) { texts_[path] = std::move(text); }

std::optional<std::string> Resources::text(const std::string& path) {
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    for (const char* ext : {".txt", ""}) {
        std::ifstream in(assetDir_ / (path + ext), std::ios::binary);
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        // A text that was found is kept, but a miss is not: the next call searches the disk and
        // warns again.
        texts_[path] = ss.str();
        return texts_[path];
    }
    engine_.log().write(LogLevel::Warning, "no text resource \"" + path + "\"");
    return std::nullopt;
}

void Resources::registerImage(const std::string& path, ImagePtr img) { images_[path] = std::move(img); }

ImagePtr Resources::image(const std::string& path) {
    if (auto it = images_.find(path); it != images_.end()) return it->second;
    auto file = assetDir_ / (path + ".png");
    if (!std::filesystem::exists(file)) {
        engine_.log().write(LogLevel::Warning, "no image resource \"" + path + "\"");
        // The null entry remembers the miss, so later calls return it at the first lookup without
        // another warning. registerImage can still replace it.
        images_[path] = nullptr;
        return nullptr;
    }
    auto img = openPng(file);
    images_[path] = img;
    return img;
}

std::vector<ImagePtr> Resources::images(const std::string& folder) {
    if (auto it = folders_.find(folder); it != folders_.end()) return it->second;
    std::vector<std::string> names;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened gives an empty loop instead of an exception.
    for (auto& entry : std::filesystem::directory_iterator(assetDir_ / folder, ec))
        if (entry.path().extension() == ".png") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    std::vector<ImagePtr> out;
    for (auto& n : names)
        if (auto img = image(folder + "/" + n)) out.push_back(img);
    if (out.empty()) engine_.log().write(LogLevel::Warning, "no images in resource folder \"" + folder + "\"");
    // The list is fixed from here on, even when empty: a picture registered later does not join
    // it.
    folders_[folder] = out;
    return out;
}

} // namespace pw
