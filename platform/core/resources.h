#pragma once
// The resource store: templates (C++ builders registered by name), texts and images by path, and folders.
//
// Paths look like "Level/Level7", "HumanName", "flag/france". A template is looked up among the registered
// builders; texts and images are looked up among registered ones first, then read from the asset folder
// (<assets>/<path>.txt, <assets>/<path>.png). A missing resource logs a warning and returns an empty value.

#include "platform/core/object.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pw {

// An RGBA8 picture, top row first. A picture from a file reads its pixels when they are first wanted, lets
// them go once they are on the GPU (nothing else reads them) and reads them again from the file should
// they be wanted later; `rgba` is mutable for that alone.
struct Image {
    std::string name;
    int width = 0, height = 0;
    mutable std::vector<unsigned char> rgba;
    std::filesystem::path source; // the PNG it was read from; empty for a picture made in memory
    [[nodiscard]] bool empty() const noexcept { return width <= 0 || height <= 0; }
    // The pixels, read from `source` if they are not in memory; empty (with a warning in the log) when the
    // file no longer holds a picture of this size.
    [[nodiscard]] const std::vector<unsigned char>& pixels() const;
    // Lets the pixels of a picture read from a file go; a picture made in memory keeps them.
    void releasePixels() const;
};
using ImagePtr = std::shared_ptr<const Image>;

// Loads a PNG file; null (and a warning in the log) when it cannot be read.
ImagePtr loadPng(const std::filesystem::path& file);
// Reads a PNG file's size now and its pixels when they are first wanted (`Image::pixels`), so a picture
// that is never shown costs no memory; null (and a warning) when the file does not start as a picture.
ImagePtr openPng(const std::filesystem::path& file);
bool savePng(const std::filesystem::path& file, const Image& img);

// A template builder fills `root`, which is already created (named after the template's last path part)
// under the requested parent. It runs inside a build scope: nothing awakes until the whole tree exists.
// A builder that cannot build its template (its data file fails its check) refuses it by destroying `root`.
using TemplateBuilder = std::function<void(Object& root)>;

// Where the data files are. `envDir`: $PLANKWAY_ASSETS (empty: not set). `executable`: this program's file.
// An installed game keeps them at `installedRelative` from the folder of its executable (bin/ ->
// share/plankway/assets); a game run from its build tree uses the source tree's folder (`sourceDir`).
std::filesystem::path findAssetDir(const std::string& envDir, const std::filesystem::path& executable,
                                   const std::filesystem::path& installedRelative,
                                   const std::filesystem::path& sourceDir);

class Resources {
public:
    explicit Resources(Engine& e) : engine_(e) {}

    // The folder of data files. Found at start (findAssetDir): $PLANKWAY_ASSETS, else the installed data
    // folder beside the executable, else the source tree's assets folder.
    [[nodiscard]] const std::filesystem::path& assetDir() const noexcept { return assetDir_; }
    void setAssetDir(std::filesystem::path p) { assetDir_ = std::move(p); }

    void registerTemplate(const std::string& path, TemplateBuilder b);
    [[nodiscard]] bool hasTemplate(const std::string& path) const;
    // Creates an instance of a template under parent; null (with a warning) when no such template exists,
    // and null when its builder refused it (the refused root is gone at the end of the frame).
    Object* instantiate(const std::string& path, Transform* parent = nullptr);
    [[nodiscard]] std::vector<std::string> templatePaths(const std::string& folder) const;

    void registerText(const std::string& path, std::string text);
    [[nodiscard]] std::optional<std::string> text(const std::string& path);

    void registerImage(const std::string& path, ImagePtr img);
    [[nodiscard]] ImagePtr image(const std::string& path);
    // Every image in a folder ("flag"), in name order; loaded from disk on first use.
    [[nodiscard]] std::vector<ImagePtr> images(const std::string& folder);

    // A path inside the asset folder.
    [[nodiscard]] std::filesystem::path file(const std::string& relative) const { return assetDir_ / relative; }

private:
    Engine& engine_;
    std::filesystem::path assetDir_;
    std::map<std::string, TemplateBuilder> templates_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, ImagePtr> images_;
    std::map<std::string, std::vector<ImagePtr>> folders_;
};

} // namespace pw
