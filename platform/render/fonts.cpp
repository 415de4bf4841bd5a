/*
 * Reads font files, parses them with stb_truetype, picks the face that has a glyph for a
 * character, and converts between UTF-8 and code points. File bytes pass from fileBytes through
 * load into the cache in loaded, which info, fileFace and faceFor draw on. Both path-keyed caches
 * keep their entries until exit, because parsed faces point into the cached bytes and callers hold
 * pointers to both.
 */
#include "platform/render/fonts.h"

#include <stb/stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pw::fonts {
namespace {

// The whole file in a vector of exactly its size (a font is megabytes: no growing buffer on the way).
std::vector<unsigned char> readWhole(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so this catches that as well as an empty file.
    if (size <= 0) return {};
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    // A short read returns nothing rather than a partly filled buffer.
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return {};
    return data;
}

struct Loaded {
    stbtt_fontinfo info{};
    bool ok = false;
};

Loaded load(const char* path, bool warn) {
    Loaded r;
    const std::span<const unsigned char> data = fileBytes(path);
    if (!data.empty()) {
        // Index 0 takes the first font of a .ttc collection; a plain .ttf gives offset 0, and data
        // that is no font gives -1.
        const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
        r.ok = offset >= 0 && stbtt_InitFont(&r.info, data.data(), offset);
    }
    if (!r.ok && warn)
        std::fprintf(stderr, "warning: font %s could not be read; its characters show as %s\n", path, "\xEF\xBF\xBD");
    return r;
}

// Each file's face, parsed once.
const Loaded& loaded(const char* path, bool warn) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<const Loaded>> faces;
    const std::lock_guard<std::mutex> guard(lock);
    // A new path starts as a null pointer. A failed load is stored too, with ok false, so it is
    // neither retried nor warned about twice; only the first caller's warn counts.
    auto& face = faces[path];
    if (!face) face = std::make_unique<const Loaded>(load(path, warn));
    return *face;
}

const Loaded& mainFace() {
    static const Loaded& f = loaded(kBold, false); // the label and UI code report a missing main font
    return f;
}

const Loaded& fallbackFace() {
    static const Loaded& f = loaded(kFallback, true);
    return f;
}

// Glyph index 0 is the font's missing-character glyph.
bool has(const Loaded& f, char32_t cp) { return f.ok && stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp)) != 0; }

} // namespace

std::span<const unsigned char> fileBytes(const char* path) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<const std::vector<unsigned char>>> files;
    const std::lock_guard<std::mutex> guard(lock);
    auto& file = files[path];
    if (!file) file = std::make_unique<const std::vector<unsigned char>>(readWhole(path));
    return *file;
}

const stbtt_fontinfo* fileFace(const char* path) {
    const Loaded& f = loaded(path, false);
    return f.ok ? &f.info : nullptr;
}

const stbtt_fontinfo* info(Face face) {
    const Loaded* f = face == Face::Main ? &mainFace() : face == Face::Fallback ? &fallbackFace() : nullptr;
    return f && f->ok ? &f->info : nullptr;
}

Face faceFor(char32_t cp) {
    static std::unordered_map<char32_t, Face> known;
    // Tested before the lookup, which keeps the table to at most 65536 entries.
    if (cp > 0xFFFF) return Face::None;
    if (auto it = known.find(cp); it != known.end()) return it->second;
    // The fallback face is read when a character first needs it, not before.
    const Face f = has(mainFace(), cp) ? Face::Main : has(fallbackFace(), cp) ? Face::Fallback : Face::None;
    return known[cp] = f;
}

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (d & 0x3f);
        }
        if (!ok) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E4 B8 41 gives two U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacement : cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits, then six and six.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

std::string drawable(const std::string& utf8) {
    bool plain = true;
    for (unsigned char c : utf8) plain = plain && c < 0x80;
    if (plain) return utf8; // ASCII: the main face has it all
    std::string out;
    // A newline is kept without asking for a glyph, since it breaks the line instead of being
    // drawn.
    for (char32_t cp : decode(utf8)) append(out, cp == '\n' || faceFor(cp) != Face::None ? cp : kReplacement);
    return out;
}

} // namespace pw::fonts
