// Temporary until the durable store lands: keeps the profile in memory.
#include "platform/core/log.h"
#include "platform/storage/prefs.h"

#include <cstdlib>

namespace pw {
std::unique_ptr<Prefs> openSqlitePrefs(const std::filesystem::path&, LogSink&) { return makeMemoryPrefs(); }
std::filesystem::path defaultProfileDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "plankway";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local/share/plankway";
}
} // namespace pw
