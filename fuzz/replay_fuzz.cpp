// libFuzzer target for the replay reader: any bytes must give a replay or one line saying why not, never a
// crash, a hang or an exception. The input's last 8 bytes are replaced by its checksum, so the fields behind
// it are reached. Run e.g.
//   build-fuzz/replay_fuzz -max_total_time=300 corpus replays   (fuzz/README.md)

#include "app/replay.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= 8) {
        bytes.resize(bytes.size() - 8);
        const std::uint64_t sum = plankway::fnv1a(bytes);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
    }
    std::string error;
    auto replay = plankway::decodeReplay(bytes, &error);
    if (!replay) {
        if (error.empty()) __builtin_trap(); // a refused file must say why
        return 0;
    }
    // What was read writes back as it was read.
    std::string again;
    auto back = plankway::decodeReplay(plankway::encodeReplay(*replay), &again);
    if (!back || back->frames.size() != replay->frames.size() || back->checks != replay->checks) __builtin_trap();
    return 0;
}
