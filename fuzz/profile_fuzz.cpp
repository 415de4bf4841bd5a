// libFuzzer target for the profile as the game loads it: the input is the profile.db file of a profile
// folder; the store opens it (or moves it aside), and the profile component reads its values into the
// mirror with their limits. Seeds: profiles written by the game (fuzz/README.md).
//   build-fuzz/profile_fuzz -max_total_time=300 fuzz/corpus_profile

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("plankway-profile-fuzz-" + std::to_string(::getpid()));
    static pw::Engine* engine = [] {
        auto* e = new pw::Engine();
        e->setHeadless(true);
        e->log().echo = false;
        e->log().keep = 64;
        return e;
    }();
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "profile.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine->setPrefs(pw::openSqlitePrefs(dir, engine->log()));
    pw::Object& profile = engine->create("Profile");
    profile.addComponent<infoPlayer>();
    engine->step(1.0f / 60.0f);
    if (pw::text::characters(infoPlayer::namePlayer) > static_cast<std::size_t>(infoPlayer::kNameLength) ||
        pw::text::printable(infoPlayer::namePlayer) != infoPlayer::namePlayer ||
        infoPlayer::levelBonusPanel < 0 || infoPlayer::levelBonusPanel > infoPlayer::kMaxBonusPanel)
        __builtin_trap();
    profile.destroy();
    engine->step(1.0f / 60.0f);
    engine->setPrefs(pw::makeMemoryPrefs()); // closes the file before the next input replaces it
    return 0;
}
