#include "values/languages.h"

#include "platform/services/locale_territory.h"

#include <cctype>

namespace content {

int languageIndex(std::string_view code) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        const std::string_view known = kLanguages[i].code;
        if (known.size() != code.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < code.size() && same; ++k) {
            const char a = code[k] == '_' ? '-' : code[k];
            same = std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(known[k]));
        }
        if (same) return static_cast<int>(i);
    }
    return -1;
}

std::string languageOfLocale(const std::string& locale) {
    const std::string language = pw::languageOf(locale);
    // One table each for Portuguese and Chinese: a Portuguese or Chinese reader is better served by it than
    // by English.
    if (language == "pt") return "pt-BR";
    if (language == "zh") return "zh-CN";
    const int i = languageIndex(language);
    return i < 0 ? "en" : kLanguages[static_cast<std::size_t>(i)].code;
}

} // namespace content
