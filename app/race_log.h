#pragma once
// The race log: one JSON object per line, appended to a file named on the command line. The runner writes
// one line per race; lobby events between races (purchases, claims) go through the same writer so the
// lines of one run stay in the order they happened.

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace plankway {

class RaceLog {
public:
    // Opens `path` for appending; false (and *error says why) when it cannot be written.
    bool open(const std::string& path, std::string* error);
    [[nodiscard]] bool isOpen() const { return out_.is_open(); }
    // Appends one line and flushes it, so a run that is killed keeps every line written before.
    void write(const nlohmann::ordered_json& line);

private:
    std::ofstream out_;
};

} // namespace plankway
