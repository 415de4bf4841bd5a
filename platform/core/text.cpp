/*
 * Filters, counts, escapes and trims UTF-8 strings. The first three walk the string with one
 * strict decoder and move a single byte past anything invalid, so they pick up again at the next
 * valid sequence; trimming compares raw bytes instead. An invalid byte is dropped by printable,
 * counts as one in characters, and becomes a hex escape in escaped.
 */
#include "platform/core/text.h"

#include <cstdint>
#include <cstdio>

namespace pw::text {
namespace {

// Decodes one strictly valid UTF-8 sequence at s[i]: its code point and length, or length 0 when the
// bytes there start no valid sequence.
struct Decoded {
    char32_t cp = 0;
    std::size_t len = 0;
};

// The caller keeps i below s.size(). For C2 A0 the lead byte gives 2, and shifting by 6 and adding
// 0x20 gives U+00A0.
Decoded decode(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return {c, 1};
    std::size_t len;
    char32_t cp, min;
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so neither is
    // accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07, min = 0x10000;
    else return {};
    if (i + len > s.size()) return {};
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
    // rejected as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, len};
}

bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Characters that draw nothing yet change how the text around them reads.
bool invisible(char32_t cp) {
    // The 0xFFFE mask ignores the plane, so it catches the last two code points of each one, such
    // as U+FFFF and U+1FFFE.
    return cp == 0x00AD || cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
           (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xE0000 && cp <= 0xE007F);
}

} // namespace

// A maxChars of 0 means no limit. The limit counts kept code points, not bytes, and line breaks
// and tabs are removed as controls.
std::string printable(const std::string& utf8, std::size_t maxChars) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < utf8.size() && (maxChars == 0 || kept < maxChars);) {
        const Decoded d = decode(utf8, i);
        if (d.len == 0) {
            ++i;
            continue;
        }
        if (!control(d.cp) && !invisible(d.cp)) {
            out.append(utf8, i, d.len);
            ++kept;
        }
        i += d.len;
    }
    return out;
}

std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const Decoded d = decode(s, i);
        i += d.len ? d.len : 1;
    }
    return n;
}

std::string escaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    char buf[16];
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decode(s, i);
        if (d.len == 0 || (d.len == 1 && control(d.cp))) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(s[i]));
            out += buf;
            ++i;
        } else if (control(d.cp) || invisible(d.cp)) {
            std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(d.cp));
            out += buf;
            i += d.len;
        } else {
            out.append(s, i, d.len);
            i += d.len;
        }
    }
    return out;
}

std::string trimmed(const std::string& s) {
    // Blanks as their UTF-8 bytes: space, tab, U+00A0 and U+3000.
    auto blankAt = [&](std::size_t i, bool fromEnd) -> std::size_t {
        for (const std::string blank :
             {std::string(" "), std::string("\t"), std::string("\xC2\xA0"), std::string("\xE3\x80\x80")}) {
            // Skips blanks longer than the bytes left on that side; without this, i - blank.size()
            // would wrap below zero.
            if (blank.size() > (fromEnd ? i : s.size() - i)) continue;
            const std::size_t at = fromEnd ? i - blank.size() : i;
            if (s.compare(at, blank.size(), blank) == 0) return blank.size();
        }
        return 0;
    };
    // For a space, "a" and U+00A0, begin moves to 1 and end from 4 to 2, leaving "a". An all-blank
    // string ends with begin equal to end and gives an empty result.
    std::size_t begin = 0, end = s.size();
    while (begin < end)
        if (std::size_t n = blankAt(begin, false)) begin += n;
        else break;
    while (end > begin)
        if (std::size_t n = blankAt(end, true)) end -= n;
        else break;
    return s.substr(begin, end - begin);
}

} // namespace pw::text
