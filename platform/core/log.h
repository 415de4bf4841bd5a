#pragma once
// The engine log: info, warning and error lines. Every line goes to stderr (unless quiet) and is kept in
// memory, so tests can read what was logged.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace pw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    void write(LogLevel level, const std::string& text);
    [[nodiscard]] const std::vector<LogLine>& lines() const noexcept { return lines_; }
    [[nodiscard]] bool contains(const std::string& text, LogLevel level) const;
    [[nodiscard]] bool contains(const std::string& text) const;
    [[nodiscard]] std::size_t count(const std::string& text) const;
    void clear() { lines_.clear(); }
    // Info lines are not echoed to stderr when quiet (the headless runner and tests); warnings and errors are.
    bool quietInfo = true;
    bool echo = true;
    std::size_t keep = 20000; // oldest lines are dropped past this
    // Hears every error line as it is written, whatever is dropped or cleared later (the test fixture).
    std::function<void(const std::string&)> onError;

private:
    std::vector<LogLine> lines_;
};

} // namespace pw
