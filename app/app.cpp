#include "app/app.h"

#include "platform/core/engine.h"
#include "platform/level/level_data.h"
#include "platform/storage/prefs.h"

#include <cstdlib>
#include <iostream>

namespace plankway {

int runApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = parseOptions(args, &error);
    if (!opts) {
        std::cerr << "plankway: " << error << "\n";
        printUsage(std::cerr);
        return 2;
    }
    if (opts->help) {
        printUsage(std::cout);
        return 0;
    }
    if (opts->version) {
        std::cout << "plankway " << PLANKWAY_VERSION << "\n";
        return 0;
    }
    if (opts->checkLevels) {
        // Same asset folder the resource store would use.
        const char* assets = std::getenv("PLANKWAY_ASSETS");
        const std::filesystem::path dir =
            !opts->checkLevelsDir.empty() ? std::filesystem::path(opts->checkLevelsDir)
                                          : std::filesystem::path(assets && *assets ? assets : PLANKWAY_ASSET_DIR) / "levels";
        return pw::level::runLevelCheck(dir, std::cout);
    }
    pw::Engine engine;
    if (opts->seed) engine.random().seed(*opts->seed);
    auto dir = opts->profileDir.empty() ? pw::defaultProfileDir() : std::filesystem::path(opts->profileDir);
    engine.setPrefs(pw::openSqlitePrefs(dir, engine.log()));
    int frames = opts->frames < 0 ? 600 : opts->frames;
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) engine.step(1.0f / 60.0f);
    engine.quit();
    return 0;
}

} // namespace plankway
