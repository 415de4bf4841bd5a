// libFuzzer target for the command line: the input's NUL-separated parts are the arguments. Parsing
// never throws, refuses with a reason, and accepts only values inside their ranges.
//   build-fuzz/cli_fuzz -max_total_time=300 fuzz/corpus_cli

#include "app/app.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string cur;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    if (!cur.empty()) args.push_back(cur);
    std::string error;
    auto o = plankway::parseOptions(args, &error);
    if (!o) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (o->level < 0 || o->level > 50 || o->races < 0 || o->frames < -1) __builtin_trap();
    if (o->races > 0 && !o->autoplay) __builtin_trap();
    return 0;
}
