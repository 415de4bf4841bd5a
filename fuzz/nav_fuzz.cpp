// libFuzzer target for the baked navigation mesh loader. The input is a whole .nav file; its checksum is
// recomputed first (anyone can), so the fuzzer reaches the tile check and what Detour does with a tile
// that passed it. Seeds: assets/levels/*.nav.
//   build-fuzz/nav_fuzz -max_total_time=300 fuzz/corpus_nav assets/levels

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_internal.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = "/tmp/plankway-nav-fuzz-" + std::to_string(::getpid()) + ".nav";
    std::vector<unsigned char> bytes(data, data + size);
    constexpr std::size_t kHeader = 48, kChecksumAt = 24;
    if (bytes.size() >= kHeader) {
        const std::uint64_t sum = pw::nav_detail::dataChecksum(bytes.data() + kHeader, bytes.size() - kHeader);
        std::memcpy(bytes.data() + kChecksumAt, &sum, sizeof sum);
    }
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string error;
    auto mesh = pw::NavMesh::load(file, &error);
    if (!mesh) {
        if (error.empty()) __builtin_trap(); // a refused file must say why
        return 0;
    }
    // A tile that passed the check must be safe to search and to block.
    std::vector<pw::Vec3> corners;
    mesh->findPath(pw::Vec3(0, 0, 0), pw::Vec3(0, 0, 40), corners);
    mesh->findPath(pw::Vec3(-5, 0, 5), pw::Vec3(5, 0, 300), corners);
    pw::Vec3 p;
    mesh->nearestPoint(pw::Vec3(1, 0, 10), p);
    mesh->setBlocked({pw::Vec3(0, 0.5f, 20), pw::Vec3(6, 1, 6)}, true);
    mesh->findPath(pw::Vec3(0, 0, 0), pw::Vec3(0, 0, 40), corners);
    mesh->setBlocked({pw::Vec3(0, 0.5f, 20), pw::Vec3(6, 1, 6)}, false);
    return 0;
}
