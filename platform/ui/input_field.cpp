#include "platform/core/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace pw {

namespace {

int codePoints(const std::string& s) { return static_cast<int>(text::characters(s)); }

// The first `count` printable characters of s (all of them for a negative count): the field is a single
// line of a name, so controls, invisible format characters and broken UTF-8 never reach it.
std::string takeCodePoints(const std::string& s, int count) {
    return text::printable(s, count < 0 ? 0 : static_cast<std::size_t>(count));
}

} // namespace

void UiInputField::focus() { engine().subsystem<UiSystem>().setFocus(this); }

bool UiInputField::focused() const {
    auto* ui = engine().findSubsystem<UiSystem>();
    return ui && ui->focusedField() == this;
}

void UiInputField::typeText(const std::string& utf8) {
    int room = characterLimit > 0 ? characterLimit - codePoints(text) : -1;
    if (room == 0) return;
    std::string add = takeCodePoints(utf8, room);
    if (add.empty()) return;
    text += add;
    refresh();
    if (onValueChanged) onValueChanged(text);
}

void UiInputField::backspace() {
    if (text.empty()) return;
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    refresh();
    if (onValueChanged) onValueChanged(text);
}

void UiInputField::setText(const std::string& utf8) {
    text = takeCodePoints(utf8, characterLimit > 0 ? characterLimit : -1);
    refresh();
}

void UiInputField::submit() {
    auto* ui = engine().findSubsystem<UiSystem>();
    if (ui && ui->focusedField() == this) {
        ui->setFocus(nullptr); // ends the edit, which calls back here through onEndEdit once
        return;
    }
    refresh();
    if (onEndEdit) {
        std::string copy = text; // the handler may change the field
        onEndEdit(copy);
    }
}

void UiInputField::refresh() {
    if (characterLimit > 0 && codePoints(text) > characterLimit) text = takeCodePoints(text, characterLimit);
    if (auto* t = textComponent.get()) t->text = text;
    if (auto* p = placeholder.get()) p->object().setActive(text.empty() && !focused());
}

} // namespace pw
