#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace pw {

namespace {

// Length in bytes of the UTF-8 sequence that starts with byte c (1 for a stray continuation byte, so a
// broken string still advances).
int sequenceLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

int codePoints(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); i += sequenceLength(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// The first `count` code points of s; control characters (line breaks, tabs) are dropped because the
// field is a single line.
std::string takeCodePoints(const std::string& s, int count) {
    std::string out;
    for (size_t i = 0; i < s.size() && count != 0;) {
        size_t len = std::min<size_t>(sequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
        if (!(len == 1 && static_cast<unsigned char>(s[i]) < 0x20)) {
            out.append(s, i, len);
            --count;
        }
        i += len;
    }
    return out;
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
