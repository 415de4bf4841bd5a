#pragma once
// The territory of the user's locale: "de_AT.UTF-8" gives "AT".
//
// The locale is the one messages are shown in: LC_ALL, else LC_MESSAGES, else LANG (the first that is set
// and not empty), as the C library itself decides it. "C", "POSIX" and a locale without a territory give "".

#include <string>

namespace pw {

// The territory part of a locale name, upper-cased: "en_GB.UTF-8@euro" -> "GB", "pt_BR" -> "BR",
// "es_419" -> "419"; "" for "C", "POSIX", "fr" or anything malformed.
[[nodiscard]] std::string territoryOf(const std::string& locale);

// territoryOf() of the user's locale, read from the environment now.
[[nodiscard]] std::string localeTerritory();

// The language part of a locale name, lower-cased: "de_AT.UTF-8" -> "de", "pt_BR" -> "pt"; "" for "C",
// "POSIX" or anything malformed.
[[nodiscard]] std::string languageOf(const std::string& locale);

// The user's locale as the C library picks it for messages (see above); "" when none is set.
[[nodiscard]] std::string localeName();

} // namespace pw
