#include "platform/services/open_url.h"

#include "platform/core/engine.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace pw {

namespace {

UrlOpener& opener() {
    static UrlOpener o;
    return o;
}

// The log belongs to the main thread; without a running engine the warning still reaches stderr.
void warn(const std::string& s) {
    if (Engine* e = Engine::currentOrNull()) e->log().write(LogLevel::Warning, s);
    else std::fprintf(stderr, "warning: %s\n", s.c_str());
}

} // namespace

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

bool openUrl(const std::string& address) {
    if (opener()) return opener()(address);
    if (Engine* e = Engine::currentOrNull(); e && e->headless()) {
        warn("no desktop to open " + address);
        return false;
    }
    return openUrlOnDesktop(address);
}

bool openUrlOnDesktop(const std::string& address, const std::string& program, std::function<void(int)> reaped) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        warn("cannot open " + address + ": " + program + ": " + std::strerror(err));
        return false;
    }
    // The opener may linger (some desktops keep it until the browser is up): reap it beside the game so
    // the main thread never waits and no zombie is left behind. Only stderr is touched from there.
    std::thread([pid, address, program, reaped = std::move(reaped)] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "warning: %s could not open %s (exit %d)\n", program.c_str(), address.c_str(),
                         WEXITSTATUS(status));
        if (reaped) reaped(status);
    }).detach();
    return true;
}

} // namespace pw
