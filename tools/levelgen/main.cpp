// levelgen: writes assets/levels/Level1.json .. Level50.json, the same bytes for the same seed, and
// bakes each level's navigation mesh into LevelN.nav beside it.
//
//   levelgen [--out DIR] [--seed S] [--only N] [--maps DIR] [--scale PX]
//
// --maps also writes a top-down picture LevelN.png of every level written into DIR.

#include "platform/level/level_data.h"
#include "platform/level/level_nav.h"
#include "tools/levelgen/generator.h"
#include "tools/levelgen/map_image.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: levelgen [--out DIR] [--seed S] [--only N] [--maps DIR] [--scale PX]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = std::filesystem::path(PLANKWAY_ASSET_DIR) / "levels";
    std::filesystem::path maps;
    std::uint64_t seed = levelgen::kDefaultSeed;
    int only = 0, scale = 6;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string v = argv[++i];
        if (a == "--out") out = v;
        else if (a == "--maps") maps = v;
        else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--only") only = std::atoi(v.c_str());
        else if (a == "--scale") scale = std::max(1, std::atoi(v.c_str()));
        else return usage();
    }
    if (only < 0 || only > 50) return usage();

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!maps.empty()) std::filesystem::create_directories(maps, ec);

    int failures = 0;
    for (int n = (only ? only : 1); n <= (only ? only : 50); ++n) {
        const pw::level::LevelData level = levelgen::generateLevel(n, seed);
        std::vector<pw::level::Problem> problems;
        pw::level::checkLevel(level, level.name + ".json", problems);
        for (const auto& p : problems) std::cerr << pw::level::toString(p) << "\n";
        failures += problems.empty() ? 0 : 1;

        const auto file = out / (level.name + ".json");
        {
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f << pw::level::toJson(level);
            if (!f.flush()) {
                std::cerr << file.string() << ": cannot be written\n";
                return 1;
            }
        }
        // The game loads this instead of building the mesh while the level is being set up. It is baked
        // from the level as the game reads it back, numbers rounded by the text and all, so its
        // fingerprint matches the game's.
        std::vector<pw::level::Problem> readProblems;
        auto written = pw::level::loadLevelFile(file, readProblems);
        if (!written) {
            std::cerr << file.string() << ": cannot be read back\n";
            return 1;
        }
        std::string error;
        auto mesh = pw::NavMesh::build(pw::level::navGeometry(*written), &error);
        if (!mesh || !mesh->save(pw::navFileFor(file), &error)) {
            std::cerr << pw::navFileFor(file).string() << ": " << error << "\n";
            return 1;
        }
        problems.clear();
        pw::level::checkNavigation(level, *mesh, level.name + ".json", problems);
        for (const auto& p : problems) std::cerr << pw::level::toString(p) << "\n";
        failures += problems.empty() ? 0 : 1;
        if (!maps.empty() && !levelgen::writeMap(level, maps / (level.name + ".png"), scale)) {
            std::cerr << (maps / (level.name + ".png")).string() << ": cannot be written\n";
            return 1;
        }
    }
    if (failures) {
        std::cerr << failures << " generated level(s) fail their own check\n";
        return 1;
    }
    return 0;
}
