/*
 * Keeps a UiText filled from a translation key by polling the version number on update. An empty
 * key switches this off, which is how untranslate() keeps its own text from being overwritten.
 */
#include "platform/ui/translated_text.h"

#include "platform/core/translations.h"

namespace pw {

void TranslatedText::update() {
    if (engine().subsystem<Translations>().version() != version_) refresh();
}

void TranslatedText::refresh() {
    const Translations& lang = engine().subsystem<Translations>();
    // Stored before the early return, so an object without a text or key waits for the next
    // version.
    version_ = lang.version();
    auto* t = object().getComponent<UiText>();
    if (!t || key.empty()) return;
    const auto arg = [&](std::size_t i) { return i < args.size() ? std::string_view(args[i]) : std::string_view(); };
    t->text = lang.text(key, {arg(0), arg(1), arg(2)});
}

void translate(UiText& t, const std::string& key, std::vector<std::string> args) {
    auto* tt = t.object().getComponent<TranslatedText>();
    if (!tt) tt = &t.object().addComponent<TranslatedText>();
    tt->key = key;
    tt->args = std::move(args);
    tt->refresh();
}

void untranslate(UiText& t, std::string s) {
    if (auto* tt = t.object().getComponent<TranslatedText>()) tt->key.clear();
    t.text = std::move(s);
}

} // namespace pw
