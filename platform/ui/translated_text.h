#pragma once
// A text that stays in the player's language: it keeps the key (and the arguments) its UiText was
// filled from and fills it again whenever the language changes, so the settings panel's choice shows on
// every panel at once, the hidden ones included.
//
//   translate(label, "lobby.play");                        // a fixed text
//   translate(level, "upgrade.level", {std::to_string(n)}); // a text with a number in it

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

#include <string>
#include <vector>

namespace pw {

class TranslatedText final : public Component {
public:
    std::string key;
    std::vector<std::string> args;

    void update() override;
    // Writes the text of `key` with `args` to the UiText on this object now.
    void refresh();

private:
    unsigned version_ = 0;
};

// Sets `t` to `key`'s text in the current language and keeps it so (adds or reuses its TranslatedText).
void translate(UiText& t, const std::string& key, std::vector<std::string> args = {});
// Sets `t` to a text in no language (a number, a name): a language change leaves it alone.
void untranslate(UiText& t, std::string s);

} // namespace pw
