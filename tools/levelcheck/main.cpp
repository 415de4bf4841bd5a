// levelcheck [DIR]: checks every LevelN.json in DIR (default: the game's own levels). One line per
// problem, "levels <N> ok <K> failed <M>" last; exit status 1 when any level fails.

#include "platform/level/level_data.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: levelcheck [DIR]\n";
        return 2;
    }
    const std::filesystem::path dir =
        argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(PLANKWAY_ASSET_DIR) / "levels";
    return pw::level::runLevelCheck(dir, std::cout);
}
