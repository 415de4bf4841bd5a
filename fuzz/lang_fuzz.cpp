// libFuzzer target for a language table and the layout of its texts: a table either parses into printable
// texts or is refused; each text it holds lays out in a box of any size without a hang, with lines that
// cover the text in order.
//   build-fuzz/lang_fuzz -max_total_time=300 fuzz/corpus_lang assets/lang

#include "platform/core/text.h"
#include "platform/core/translations.h"
#include "platform/ui/text_fit.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto table = pw::Translations::parseTable(in, &error);
    if (!table) {
        if (error.empty()) __builtin_trap(); // a refusal says why
        return 0;
    }
    const auto measure = [](std::string_view s, float px) {
        return float(pw::text::characters(std::string(s))) * px * 0.5f;
    };
    for (const auto& [key, value] : *table) {
        std::string flat = value;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        if (pw::text::printable(flat) != flat) __builtin_trap();
        const float width = float(key.size() * 7 % 300), height = float(value.size() * 13 % 200);
        const pw::TextFit fit = pw::fitText(value, 20, width, height, true, measure);
        std::size_t at = 0;
        for (const pw::TextLine& l : fit.lines) {
            if (l.begin < at || l.end < l.begin || l.end > value.size()) __builtin_trap();
            at = l.end;
        }
    }
    return 0;
}
