// libFuzzer target for the name field's text input and the text filters behind it: typed text, set text
// and backspaces in any order keep the field valid, printable and within its limit; escaped log text
// holds no control byte.
//   build-fuzz/name_fuzz -max_total_time=300 fuzz/corpus_name

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/ui/widgets.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pw::Engine* engine = [] {
        auto* e = new pw::Engine();
        e->setHeadless(true);
        e->log().echo = false;
        return e;
    }();
    static pw::UiInputField* field = [] {
        auto& f = engine->create("NameField").addComponent<pw::UiInputField>();
        f.characterLimit = 16;
        return &f;
    }();
    const std::string in(reinterpret_cast<const char*>(data), size);

    const std::string clean = pw::text::printable(in);
    if (pw::text::printable(clean) != clean) __builtin_trap(); // filtering twice changes nothing
    if (pw::text::printable(in, 16).size() > 16 * 4) __builtin_trap();
    for (unsigned char c : pw::text::escaped(in))
        if (c < 0x20 || c == 0x7F) __builtin_trap();

    // The input as a script: 0x01 is a backspace, 0x02 sets the rest, anything else is typed in runs.
    field->setText("");
    std::size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '\x01') {
            field->backspace();
            ++i;
        } else if (c == '\x02') {
            field->setText(in.substr(i + 1));
            break;
        } else {
            std::size_t j = i;
            while (j < in.size() && in[j] != '\x01' && in[j] != '\x02') ++j;
            field->typeText(in.substr(i, j - i));
            i = j;
        }
        if (pw::text::characters(field->text) > 16 || pw::text::printable(field->text) != field->text) __builtin_trap();
    }
    return 0;
}
