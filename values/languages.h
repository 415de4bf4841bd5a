#pragma once
// The languages the game speaks: each has a table in assets/lang/<code>.lang and a name the settings panel
// shows in the language itself.

#include <array>
#include <string>
#include <string_view>

namespace content {

struct Language {
    const char* code; // the table's file name: "de", "pt-BR"
    const char* name; // as its speakers write it
};

inline constexpr std::array<Language, 12> kLanguages = {{
    {"en", "English"},
    {"de", "Deutsch"},
    {"es", "Espa\xC3\xB1ol"},
    {"fr", "Fran\xC3\xA7"
           "ais"},
    {"pt-BR", "Portugu\xC3\xAAs"},
    {"it", "Italiano"},
    {"pl", "Polski"},
    {"tr", "T\xC3\xBCrk\xC3\xA7"
           "e"},
    {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
    {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    {"ko", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
    {"zh-CN", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87"},
}};

// The index of a language by its code, written either way ("pt-BR", "pt_br"); -1 for none we speak.
[[nodiscard]] int languageIndex(std::string_view code);

// The language we speak for a locale name ("de_AT.UTF-8" -> "de", "pt_PT" -> "pt-BR", "zh_TW" -> "zh-CN"):
// English for "C", "POSIX", an empty locale or a language we do not have.
[[nodiscard]] std::string languageOfLocale(const std::string& locale);

} // namespace content
