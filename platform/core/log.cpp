/*
 * Escapes each log line, echoes it to stderr if wanted and keeps it in a bounded list in memory,
 * which the searches read.
 */
#include "platform/core/log.h"

#include "platform/core/text.h"

#include <cstdio>

namespace pw {

void LogSink::write(LogLevel level, const std::string& raw) {
    // Lines carry text from files (level strings, names, paths): a terminal must not act on any of it.
    const std::string text = text::escaped(raw);
    if (echo && (level != LogLevel::Info || !quietInfo)) {
        const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    }
    // With the default of 20000 the oldest 10000 go in one erase, so a full log does not shift its
    // lines on every write.
    if (lines_.size() >= keep) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(keep / 2));
    lines_.push_back({level, text});
}

bool LogSink::contains(const std::string& text, LogLevel level) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogSink::contains(const std::string& text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts lines equal to the text in full, where contains accepts a part; both compare with the
// escaped form.
std::size_t LogSink::count(const std::string& text) const {
    std::size_t n = 0;
    for (auto& l : lines_)
        if (l.text == text) ++n;
    return n;
}

} // namespace pw
