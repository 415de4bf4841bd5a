#pragma once
// Reading a stored profile value held to the range the game can use. The profile is outside input (an
// edited file, a damaged one, a profile of another build): a value outside its range must not reach the
// arithmetic behind it, so each key is checked once, where the game reads it.

#include "platform/storage/prefs.h"

#include <algorithm>
#include <cmath>

namespace profile {

// The stored int under key, held to [lo, hi]; an absent key (or one of another type) reads as def.
[[nodiscard]] inline int storedInt(const char* key, int def, int lo, int hi) {
    return std::clamp(pw::Preferences::getInt(key, def), lo, hi);
}

// The stored float under key, held to [lo, hi]; a NaN reads as def, an infinity as the nearer end.
[[nodiscard]] inline float storedFloat(const char* key, float def, float lo, float hi) {
    const float v = pw::Preferences::getFloat(key, def);
    return std::isnan(v) ? def : std::clamp(v, lo, hi);
}

// A stored on/off flag: anything but 0 is on.
[[nodiscard]] inline int storedFlag(const char* key, int def) { return pw::Preferences::getInt(key, def) != 0 ? 1 : 0; }

} // namespace profile
