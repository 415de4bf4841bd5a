#include "app/race_log.h"

#include <cerrno>
#include <cstring>

namespace plankway {

bool RaceLog::open(const std::string& path, std::string* error) {
    out_.open(path, std::ios::out | std::ios::app);
    if (!out_.is_open()) {
        if (error) *error = "cannot write the race log " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RaceLog::write(const nlohmann::ordered_json& line) {
    if (!out_.is_open()) return;
    // Replacement instead of an exception: a name read from the profile may hold invalid UTF-8.
    out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n' << std::flush;
}

} // namespace plankway
