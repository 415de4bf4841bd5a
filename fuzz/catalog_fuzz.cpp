// libFuzzer target for the catalogue files (character looks, plank skins, a theme). The input is split at
// the first two NUL bytes into the three files; the catalogue must load with fallbacks, never throw.
//   build-fuzz/catalog_fuzz -max_total_time=300 fuzz/corpus_catalog

#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "values/catalog.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("plankway-catalog-fuzz-" + std::to_string(::getpid()));
    static pw::Engine* engine = [] {
        fs::create_directories(dir / "characters");
        fs::create_directories(dir / "planks");
        fs::create_directories(dir / "themes");
        auto* e = new pw::Engine();
        e->setHeadless(true);
        e->log().echo = false;
        e->log().keep = 64;
        e->resources().setAssetDir(dir);
        return e;
    }();
    (void)engine;
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t a = in.find('\0'), b = a == std::string::npos ? a : in.find('\0', a + 1);
    const std::string looks = in.substr(0, a);
    const std::string skins = a == std::string::npos ? "" : in.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    const std::string theme = b == std::string::npos ? "" : in.substr(b + 1);
    std::ofstream(dir / "characters/looks.json", std::ios::trunc) << looks;
    std::ofstream(dir / "planks/skins.json", std::ios::trunc) << skins;
    std::ofstream(dir / "themes/theme_0.json", std::ios::trunc) << theme;
    const content::Catalog c = content::loadCatalog();
    if (c.looks.empty() || c.skins.empty() || c.themes.empty()) __builtin_trap(); // the fallbacks must hold
    return 0;
}
