/*
 * Picks the message locale from the environment and cuts its territory or language code out by
 * plain string search, answering "" for whatever does not fit.
 */
#include "platform/services/locale_territory.h"

#include <cctype>
#include <cstdlib>

namespace pw {

std::string territoryOf(const std::string& locale) {
    const std::size_t under = locale.find('_');
    if (under == std::string::npos) return "";
    const std::size_t end = locale.find_first_of(".@", under + 1);
    // For "de_AT.UTF-8" under is 2 and end is 5, so two characters from index 3 give "AT".
    std::string t = locale.substr(under + 1, end == std::string::npos ? std::string::npos : end - under - 1);
    if (t.empty() || t.size() > 3) return "";
    for (char& c : t) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return "";
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return t;
}

std::string localeName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}

std::string localeTerritory() { return territoryOf(localeName()); }

std::string languageOf(const std::string& locale) {
    // Without a separator the whole name is taken, so "fr" passes, while "C" and "POSIX" fail on
    // length.
    std::string l = locale.substr(0, locale.find_first_of("_.@"));
    if (l.size() < 2 || l.size() > 3) return "";
    for (char& c : l) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return l;
}

} // namespace pw
