#pragma once
// The game's fonts and which of them draws a character. The main face (DejaVu) covers Latin, Greek and
// Cyrillic; a fallback face (WenQuanYi Micro Hei, Debian's fonts-wqy-microhei) covers Chinese,
// Japanese and Korean. A character neither has, and anything past the Basic Multilingual Plane (emoji),
// which the UI's font atlas cannot hold, is drawn as U+FFFD, so a name looks the same in the name field
// and on the racer's label.

#include <span>
#include <string>

struct stbtt_fontinfo;

namespace pw::fonts {

inline constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline constexpr char32_t kReplacement = 0xFFFD;

enum class Face { Main, Fallback, None };

// The bytes of a font file, read once on first use and kept for the program's life, so the UI atlas and the
// label rasterizer share one copy of each face; empty when the file is missing or cannot be read.
[[nodiscard]] std::span<const unsigned char> fileBytes(const char* path);

// The face in a font file (its bytes from fileBytes), parsed once and ready for stb_truetype; null when the
// file is missing or is not a font.
[[nodiscard]] const stbtt_fontinfo* fileFace(const char* path);

// The face that draws `face`'s characters, ready for stb_truetype; null when its file cannot be read.
// Main is the bold face the labels use; None has no face.
[[nodiscard]] const stbtt_fontinfo* info(Face face);

// Which face draws `cp` (the main face wins where both do). Fonts are read once, on first use.
[[nodiscard]] Face faceFor(char32_t cp);

// UTF-8 to code points; a malformed sequence reads as one U+FFFD.
[[nodiscard]] std::u32string decode(const std::string& utf8);
void append(std::string& utf8, char32_t cp);

// The text as it will be drawn: every character no face has becomes U+FFFD.
[[nodiscard]] std::string drawable(const std::string& utf8);

} // namespace pw::fonts
