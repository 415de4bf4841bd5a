#pragma once
// Text that came from outside (a profile, a level file, the keyboard) on its way to the screen or the
// terminal.
//
//   pw::text::printable(name, 16)   // valid, printable UTF-8, at most 16 characters
//   pw::text::escaped(line)         // safe to write to a terminal: controls and bad bytes as \xNN, \u{NNNN}

#include <cstddef>
#include <string>

namespace pw::text {

// Keeps the characters a player can see: drops invalid UTF-8 (stray, overlong or truncated sequences,
// surrogates), C0 and C1 controls, DEL, and the invisible format characters that reorder or hide text
// (bidi overrides and isolates, zero-width marks, line separators, byte-order marks, non-characters).
// At most maxChars characters are kept (0: no limit).
[[nodiscard]] std::string printable(const std::string& utf8, std::size_t maxChars = 0);

// The same text without the spaces at either end (ASCII blanks and tabs, the no-break space and the
// ideographic space): a name of blanks alone is no name.
[[nodiscard]] std::string trimmed(const std::string& utf8);

// Number of characters (code points) of valid UTF-8 in s; a byte that starts no valid sequence counts one.
[[nodiscard]] std::size_t characters(const std::string& s);

// The same text with everything a terminal would act on written out: C0/C1 controls and DEL as \xNN, invalid bytes as
// \xNN, and invisible format characters as \u{NNNN}. Printable UTF-8 passes as it is.
[[nodiscard]] std::string escaped(const std::string& s);

} // namespace pw::text
