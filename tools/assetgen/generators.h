#pragma once
// The asset generators. Each writes its part of the asset folder from the shared seed; each draws its
// random numbers from its own stream, so changing one generator never changes the files of another.

#include <cstdint>
#include <filesystem>
#include <string>

namespace assetgen {

struct Context {
    std::filesystem::path out; // the asset folder
    uint64_t seed = 1;
    int written = 0;
    int failed = 0;

    // Records the outcome of writing one file and reports a failure.
    void wrote(bool ok, const std::filesystem::path& file);
    bool writeText(const std::filesystem::path& relative, const std::string& text);
    [[nodiscard]] uint64_t stream(uint64_t salt) const { return seed * 0x100000001B3ull ^ salt; }
};

void makeSounds(Context& ctx);
void makeFlags(Context& ctx);
void makeNames(Context& ctx);
void makeCharacters(Context& ctx);
void makePlanks(Context& ctx);
void makeThemes(Context& ctx);
void makeUi(Context& ctx);
void makeReadme(Context& ctx);

} // namespace assetgen
