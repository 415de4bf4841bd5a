#pragma once
// The built game run as a player runs it, for the end-to-end tests: arguments in, exit status and everything
// it printed (stdout and stderr together) out.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace pw::test {

struct GameRun {
    int status = -1;
    std::string out;
};

// `env` goes before the command ("LANG=C").
inline GameRun runGame(const std::string& args, const std::string& env = "") {
    const std::string cmd =
        env + (env.empty() ? "" : " ") + std::string(PLANKWAY_BINARY_DIR) + "/plankway " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace pw::test
