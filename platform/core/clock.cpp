/*
 * Converts between calendar fields, day numbers and seconds since 1970, and tells what "now" is.
 * Both directions go through one pair of civil-date helpers, which EngineClock relies on to add
 * elapsed unscaled time to a set moment. With no moment set, now() reads the system's local time.
 */
#include "platform/core/clock.h"

#include <cstdio>
#include <ctime>

namespace pw {

namespace {
// Days from civil date (proleptic Gregorian), after Howard Hinnant's public-domain algorithm. Worked in 64
// bits: a date may come from outside (a stored claim date), and no int it holds may overflow here; a month
// or day outside the calendar runs on into the next ones.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, so a leap day comes last: 1970-01-01 becomes month 10 of 1969,
    // doy 306, and the result is 0.
    y -= m <= 2;
    // Rounds down below year zero: -1 gives era -1 and yoe 399, where plain division would give
    // era 0 and a negative yoe.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}
} // namespace

std::int64_t DateTime::dayNumber() const { return daysFromCivil(year, month, day); }

std::int64_t DateTime::secondsSinceEpoch() const {
    return dayNumber() * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

DateTime DateTime::fromSecondsSinceEpoch(std::int64_t s) {
    DateTime t;
    // Rounds down too: s = -1 gives day -1 and rem 86399, so 1969-12-31 23:59:59 instead of a
    // negative time of day.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rem = s - days * 86400;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

std::string DateTime::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::parse(const std::string& s) {
    DateTime t;
    char tail = 0;
    // %c matches only if something follows the seconds; the count is then 7 and the text is
    // refused.
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &tail) != 6)
        return std::nullopt;
    // The day is held to 31 whatever the month: 2023-02-31 passes, and dayNumber() counts it as 3
    // March.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 60)
        return std::nullopt;
    return t;
}

DateTime EngineClock::now() const {
    // The cast drops fractions: 2.9 seconds after set() the clock has moved by 2.
    if (fixed_)
        return DateTime::fromSecondsSinceEpoch(fixed_->secondsSinceEpoch() +
                                               static_cast<std::int64_t>(unscaled_ - setAt_));
    std::time_t raw = std::time(nullptr);
    std::tm tm{};
    localtime_r(&raw, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void EngineClock::set(const DateTime& t, double unscaledNow) {
    fixed_ = t;
    setAt_ = unscaledNow;
    unscaled_ = unscaledNow;
}

} // namespace pw
