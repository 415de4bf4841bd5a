#pragma once
// Local date and time through the engine, so tests can set "now". By default it follows the system clock
// in local time; once set, it stays at the set moment plus the game's unscaled time since then.

#include <cstdint>
#include <optional>
#include <string>

namespace pw {

struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Days since 1970-01-01 of the calendar date (time of day ignored).
    [[nodiscard]] std::int64_t dayNumber() const;
    // Seconds since 1970-01-01 00:00 of this local date and time (as if it were UTC).
    [[nodiscard]] std::int64_t secondsSinceEpoch() const;
    static DateTime fromSecondsSinceEpoch(std::int64_t s);
    // "YYYY-MM-DD HH:MM:SS"; parse returns nothing for a malformed text.
    [[nodiscard]] std::string toString() const;
    static std::optional<DateTime> parse(const std::string& s);
    bool operator==(const DateTime&) const = default;
};

class EngineClock {
public:
    [[nodiscard]] DateTime now() const;
    void set(const DateTime& t, double unscaledNow);
    void advanceTo(double unscaledNow) { unscaled_ = unscaledNow; }
    void followSystem() { fixed_.reset(); }

private:
    std::optional<DateTime> fixed_;
    double setAt_ = 0;
    double unscaled_ = 0;
};

} // namespace pw
