#include "platform/core/check.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace pw {

namespace {
// The file as written from the repository root: the same in every checkout and build folder.
const char* fromRoot(const char* file) {
#ifdef PLANKWAY_SOURCE_DIR
    const std::size_t n = std::strlen(PLANKWAY_SOURCE_DIR);
    if (std::strncmp(file, PLANKWAY_SOURCE_DIR, n) == 0 && file[n] == '/') return file + n + 1;
#endif
    return file;
}
} // namespace

void checkFailed(const char* file, int line, const char* condition) noexcept {
    try {
        const std::string text =
            std::string("check failed: ") + condition + " (" + fromRoot(file) + ":" + std::to_string(line) + ")";
        if (Engine* e = Engine::currentOrNull()) e->log().write(LogLevel::Error, text);
        else std::fprintf(stderr, "[error] %s\n", text.c_str());
    } catch (...) {
        // Out of memory while reporting: the safe return matters more than the line.
    }
}

} // namespace pw
