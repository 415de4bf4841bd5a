#pragma once
// The game's fonts and which of them draws a character. The main face (DejaVu) covers Latin, Greek and
// Cyrillic; a fallback face (WenQuanYi Micro Hei, Debian's fonts-wqy-microhei) covers Chinese,
// Japanese and Korean. A character neither has, and anything past the Basic Multilingual Plane (emoji),
// which the UI's font atlas cannot hold, is drawn as U+FFFD, so a name looks the same in the name field
// and on the racer's label.

#include <string>

namespace pw::fonts {

inline constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline constexpr char32_t kReplacement = 0xFFFD;

enum class Face { Main, Fallback, None };

// Which face draws `cp` (the main face wins where both do). Fonts are read once, on first use.
[[nodiscard]] Face faceFor(char32_t cp);

// UTF-8 to code points; a malformed sequence reads as one U+FFFD.
[[nodiscard]] std::u32string decode(const std::string& utf8);
void append(std::string& utf8, char32_t cp);

// The text as it will be drawn: every character no face has becomes U+FFFD.
[[nodiscard]] std::string drawable(const std::string& utf8);

} // namespace pw::fonts
