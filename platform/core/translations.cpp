/*
 * Turns language files of "key = text" lines into tables and answers text lookups from them.
 * English is loaded once at construction and stays as the fallback; use() puts another language's
 * table in front of it, and a lookup tries that table, then English, then shows the key itself. A
 * file is accepted whole or refused whole, so a table never holds half a language. The engine's
 * resources must know the asset folder before the constructor runs, because it reads English at
 * once.
 */
#include "platform/core/translations.h"

#include "platform/core/resources.h"
#include "platform/core/text.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace pw {
namespace {

constexpr std::size_t kMaxFile = 64 * 1024;
constexpr std::size_t kMaxValue = 400;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool goodKey(std::string_view k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
    return true;
}

// A language code names a file: letters and one '-' at most, nothing that walks out of the folder.
bool goodCode(const std::string& code) {
    if (code.empty() || code.size() > 8) return false;
    for (char c : code)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// Handles \n alone; a backslash before anything else stays in the text.
std::string unescaped(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

} // namespace

Translations::Translations(Engine& e) : engine_(e) {
    if (auto t = read("en")) english_ = std::move(*t);
}

std::optional<Translations::Table> Translations::parseTable(const std::string& contents, std::string* error) {
    auto fail = [&](int line, const std::string& why) -> std::optional<Table> {
        if (error) *error = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
        return std::nullopt;
    };
    if (contents.size() > kMaxFile) return fail(0, "larger than 64 KB");
    Table t;
    std::istringstream in(contents);
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        std::string_view s = trim(raw);
        // trim does not take the mark for a blank, so it is cut off first and the rest trimmed
        // again; otherwise it would become part of the first key.
        if (line == 1 && s.substr(0, 3) == "\xEF\xBB\xBF") s = trim(s.substr(3)); // a byte-order mark
        if (s.empty() || s.front() == '#') continue;
        // The first '=' splits the line, so later ones belong to the text: "a.b = x = y" gives key
        // a.b and text "x = y".
        const std::size_t eq = s.find('=');
        if (eq == std::string_view::npos) return fail(line, "no '=' between key and text");
        const std::string_view k = trim(s.substr(0, eq));
        if (!goodKey(k)) return fail(line, "a key is letters, digits, '.' and '_'");
        // Trimming comes before unescaping, so a \n written at either end of the text survives.
        // The length limit below then counts it as one byte, not two.
        const std::string v = unescaped(trim(s.substr(eq + 1)));
        if (v.size() > kMaxValue) return fail(line, "text longer than 400 bytes");
        // printable() drops control characters, line breaks among them, so the check runs on a
        // copy with breaks turned to spaces. Any difference means the text held something that
        // cannot be shown; a tab inside it is refused too.
        std::string withoutBreaks = v;
        for (char& c : withoutBreaks)
            if (c == '\n') c = ' ';
        if (text::printable(withoutBreaks) != withoutBreaks) return fail(line, "text is not printable UTF-8");
        if (!t.emplace(std::string(k), v).second) return fail(line, "key " + std::string(k) + " comes twice");
    }
    return t;
}

std::optional<Translations::Table> Translations::read(const std::string& code) {
    const auto file = engine_.resources().file("lang/" + code + ".lang");
    auto warn = [&](const std::string& why) {
        const char* instead = code == "en" ? "; texts show their keys" : "; texts are in English";
        engine_.log().write(LogLevel::Warning, "language: " + file.string() + ": " + why + instead);
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return warn("cannot be read");
    std::string contents;
    char buf[4096];
    // The last, short block makes read() fail but still leaves a count, so gcount() keeps it: 5000
    // bytes arrive as 4096 and then 904.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        contents.append(buf, static_cast<std::size_t>(in.gcount()));
        if (contents.size() > kMaxFile) break; // no need to read a huge file whole to refuse it
    }
    std::string error;
    auto t = parseTable(contents, &error);
    if (!t) return warn(error);
    return t;
}

bool Translations::use(const std::string& code) {
    std::optional<Table> t;
    if (code != "en" && goodCode(code)) t = read(code);
    else if (code != "en") engine_.log().write(LogLevel::Warning, "language: no language " + text::escaped(code));
    // English needs no table of its own here: an empty one sends lookups on to english_. A refused
    // language ends the same way, so the one in use before is not kept.
    table_ = t ? std::move(*t) : Table();
    // Moving the table out leaves the optional engaged, so testing t still tells whether the load
    // worked. version_ then grows on failure as well, since the texts may have changed.
    code_ = t ? code : "en";
    ++version_;
    return code == "en" || t.has_value();
}

std::string Translations::text(std::string_view key, std::initializer_list<std::string_view> args) const {
    auto it = table_.find(key);
    if (it == table_.end()) it = english_.find(key);
    std::string s = it != english_.end() ? it->second : std::string(key);
    if (args.size() == 0) return s;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A placeholder is one digit in braces, so {0} to {9}. "Level {0} of {1}" with "3" and "9"
        // gives "Level 3 of 9"; a number without an argument stays as written. Inserted arguments
        // are not scanned again, so braces inside them are plain text.
        if (s[i] == '{' && i + 2 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) && s[i + 2] == '}') {
            const std::size_t n = static_cast<std::size_t>(s[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The result is a copy: text fetched before a use() keeps its old language until tr is called
// again.
std::string tr(std::string_view key, std::initializer_list<std::string_view> args) {
    return Engine::current().subsystem<Translations>().text(key, args);
}

} // namespace pw
