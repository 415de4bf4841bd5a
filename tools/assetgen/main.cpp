// assetgen: writes every picture, sound and text of the game into the asset folder.
//
//   assetgen [--out DIR] [--seed N] [--only sounds|flags|names|characters|planks|themes|ui|readme]
//
// The output depends on the seed alone, so the committed files can be checked against a fresh run.

#include "tools/assetgen/generators.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace assetgen {

// Tallies one finished write and names a failure on stderr without stopping the run, so later
// files are still attempted. main turns a non-zero failed count into exit code 1.
void Context::wrote(bool ok, const std::filesystem::path& file) {
    if (ok) {
        ++written;
    } else {
        ++failed;
        std::cerr << "assetgen: could not write " << file.string() << "\n";
    }
}

bool Context::writeText(const std::filesystem::path& relative, const std::string& text) {
    std::filesystem::path file = out / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps each line feed a single byte on Windows too, so the text does not change
    // with the platform.
    std::ofstream f(file, std::ios::binary);
    f << text;
    bool ok = static_cast<bool>(f);
    wrote(ok, file);
    return ok;
}

} // namespace assetgen

int main(int argc, char** argv) {
    assetgen::Context ctx;
    ctx.out = PLANKWAY_ASSET_DIR;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The bound on i + 1 sends an option that lacks its value, such as a trailing --out, to
        // the usage message instead of reading past the arguments. The ++i then steps over the
        // value. Parts run only after this loop, so a bad command line writes nothing.
        if (a == "--out" && i + 1 < argc) ctx.out = argv[++i];
        else if (a == "--seed" && i + 1 < argc) ctx.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else {
            std::cerr << "usage: assetgen [--out DIR] [--seed N] [--only PART]\n";
            return 2;
        }
    }
    struct Part {
        const char* name;
        void (*make)(assetgen::Context&);
    };
    const Part parts[] = {{"sounds", assetgen::makeSounds}, {"flags", assetgen::makeFlags},
                          {"names", assetgen::makeNames},   {"characters", assetgen::makeCharacters},
                          {"planks", assetgen::makePlanks}, {"themes", assetgen::makeThemes},
                          {"ui", assetgen::makeUi},         {"readme", assetgen::makeReadme}};
    // Stays false only when --only matched no entry, since an empty filter runs them all. A
    // mistyped part thus ends with code 2 instead of a success that wrote nothing.
    bool any = false;
    for (const Part& p : parts) {
        if (!only.empty() && only != p.name) continue;
        any = true;
        p.make(ctx);
    }
    if (!any) {
        std::cerr << "assetgen: no part named " << only << "\n";
        return 2;
    }
    std::printf("assetgen: %d files written to %s, %d failed\n", ctx.written, ctx.out.string().c_str(), ctx.failed);
    return ctx.failed == 0 ? 0 : 1;
}
