#include "platform/storage/prefs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace pw {

std::filesystem::path defaultProfileDir() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::filesystem::path(x) / "plankway";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (!home || !*home) home = "."; // nowhere better: the store still opens, next to the game
    return std::filesystem::path(home) / ".local" / "share" / "plankway";
}

} // namespace pw
