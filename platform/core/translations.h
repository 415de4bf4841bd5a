#pragma once
// The words the game shows, in the player's language: one table per language, read from
// <assets>/lang/<code>.lang, looked up by key.
//
//   tr("lobby.play")                       // "PLAY", "SPIELEN", ...
//   tr("upgrade.level", {"3"})             // "Level {0}" with {0} replaced: "Level 3"
//
// A table is a UTF-8 text file of `key = value` lines; blank lines and lines starting with '#' are skipped,
// and "\n" in a value is a line break. The English table is read when the subsystem is made and answers
// every key the chosen language lacks; a key neither has shows as itself, so a missing text is seen, not
// blank. A table is outside input: a file that fails its check (see parseTable) logs one warning naming
// the file, the line and the reason, and the game speaks English.
//
// Texts that stay on screen re-read their key when the language changes (TranslatedText, platform/ui), so
// version() counts every change of language.

#include "platform/core/engine.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pw {

class Translations final : public Subsystem {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    explicit Translations(Engine& e);

    // Speaks `code` ("de", "pt-BR") from now on, from its table; "en" or a table that cannot be used
    // speaks English (false, with one warning for a bad or missing file).
    bool use(const std::string& code);
    [[nodiscard]] const std::string& code() const noexcept { return code_; }
    [[nodiscard]] unsigned version() const noexcept { return version_; }

    // The text of `key` in the current language, with {0}, {1}, ... replaced by the arguments.
    [[nodiscard]] std::string text(std::string_view key, std::initializer_list<std::string_view> args = {}) const;
    [[nodiscard]] const Table& english() const noexcept { return english_; }
    [[nodiscard]] const Table& table() const noexcept { return table_; }

    // A table from a file's text; nothing (and the reason, with its line, in *error) when the file is larger
    // than 64 KB, a line has no '=' or an empty or malformed key (letters, digits, '.', '_'), a key comes
    // twice, or a value is not valid printable UTF-8 or is longer than 400 bytes.
    [[nodiscard]] static std::optional<Table> parseTable(const std::string& contents, std::string* error);

private:
    std::optional<Table> read(const std::string& code);

    Engine& engine_;
    Table english_, table_;
    std::string code_ = "en";
    unsigned version_ = 0;
};

// The current engine's text for `key` (see Translations::text).
[[nodiscard]] std::string tr(std::string_view key, std::initializer_list<std::string_view> args = {});

} // namespace pw
