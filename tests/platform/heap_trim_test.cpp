// Between races the allocator's free pages go back to the system: freed blocks caught between live ones
// no longer count as resident memory.
#include "platform/render/heap_trim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace pw;

namespace {
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}
} // namespace

TEST(HeapTrim, FreedBlocksBetweenLiveOnesStopCountingAsResident) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the C library's own allocator is trimmed";
#endif
    if (residentKb() < 0) GTEST_SKIP() << "no /proc/self/status";
    // 64 MB in blocks below the allocator's mapping threshold, each followed by a small block that lives on,
    // as a frame's binned triangles lie between what the driver keeps: freeing the big ones cannot shrink
    // the heap from its top.
    constexpr int kBlocks = 4096;
    constexpr std::size_t kBlock = 16 * 1024;
    std::vector<std::unique_ptr<char[]>> big, pins;
    for (int i = 0; i < kBlocks; ++i) {
        big.emplace_back(new char[kBlock]);
        std::memset(big.back().get(), 1, kBlock);
        pins.emplace_back(new char[64]);
    }
    big.clear();
    const long kept = residentKb();
    releaseFreeHeapPages();
    const long trimmed = residentKb();
    EXPECT_LT(trimmed, kept - 40 * 1024) << "resident " << kept << " kB before, " << trimmed << " kB after";
}
