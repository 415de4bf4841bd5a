// libFuzzer target for the level loader: any bytes must give a level or problems, never a crash, a hang
// or an exception. Run e.g.
//   build-fuzz/level_fuzz -max_total_time=300 corpus assets/levels   (fuzz/README.md)

#include "platform/level/level_data.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<pw::level::Problem> problems;
    if (auto level = pw::level::parseLevel(text, "fuzz.json", problems)) {
        pw::level::checkLevel(*level, "fuzz.json", problems);
        (void)pw::level::toJson(*level);
    } else if (problems.empty()) {
        __builtin_trap(); // a rejected file must say why
    }
    return 0;
}
