// The check a baked tile passes before Detour sees it. Detour trusts every count and index in a tile:
// it carves the data into arrays by the header's counts and follows polygon, link and tree indices
// without a bound, so a file whose counts disagree with its size writes or reads past the buffer.
// The file's checksum only catches accidents; anyone can recompute it.

#include "platform/nav/nav_mesh_internal.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <string>

namespace pw::nav_detail {
namespace {

constexpr std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

bool finite(const float* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

bool refuse(std::string& why, const std::string& what) {
    why = what;
    return false;
}

} // namespace

bool checkTileData(const unsigned char* data, std::size_t size, std::string& why) {
    if (size < align4(sizeof(dtMeshHeader))) return refuse(why, "tile data shorter than its header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return refuse(why, "navigation mesh data is not a Detour tile");
    if (h.version != DT_NAVMESH_VERSION) return refuse(why, "navigation mesh data is of another Detour version");
    // This game bakes one ground tile with a detail mesh and a bounding-volume tree, and no off-mesh links.
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return refuse(why, "tile count out of range");
    if (h.polyCount == 0 || h.vertCount < 3) return refuse(why, "tile has no polygons");
    if (h.maxLinkCount == 0) return refuse(why, "tile has no room for links");
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return refuse(why, "tile has off-mesh links");
    if (h.detailMeshCount != h.polyCount) return refuse(why, "tile detail mesh count differs from its polygons");
    if (h.x != 0 || h.y != 0 || h.layer != 0) return refuse(why, "tile is not at the origin");
    if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || !std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0) ||
        !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
        return refuse(why, "tile bounds are not finite numbers");
    for (int a = 0; a < 3; ++a)
        if (!(h.bmin[a] <= h.bmax[a]) || std::fabs(h.bmin[a]) > 1e6f || std::fabs(h.bmax[a]) > 1e6f)
            return refuse(why, "tile bounds are out of range");

    const auto n = [](int c) { return static_cast<std::size_t>(c); };
    std::size_t at = align4(sizeof(dtMeshHeader));
    const std::size_t vertsAt = at;
    at += align4(sizeof(float) * 3 * n(h.vertCount));
    const std::size_t polysAt = at;
    at += align4(sizeof(dtPoly) * n(h.polyCount));
    at += align4(sizeof(dtLink) * n(h.maxLinkCount));
    const std::size_t detailAt = at;
    at += align4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
    const std::size_t detailVertsAt = at;
    at += align4(sizeof(float) * 3 * n(h.detailVertCount));
    const std::size_t detailTrisAt = at;
    at += align4(4 * n(h.detailTriCount));
    const std::size_t bvAt = at;
    at += align4(sizeof(dtBVNode) * n(h.bvNodeCount));
    if (at != size)
        return refuse(why,
                      "tile counts describe " + std::to_string(at) + " bytes, the data holds " + std::to_string(size));

    for (int i = 0; i < h.vertCount; ++i) {
        float v[3];
        std::memcpy(v, data + vertsAt + n(i) * 12, 12);
        if (!finite(v, 3) || std::fabs(v[0]) > 1e6f || std::fabs(v[1]) > 1e6f || std::fabs(v[2]) > 1e6f)
            return refuse(why, "tile vertex " + std::to_string(i) + " is out of range");
    }
    for (int i = 0; i < h.detailVertCount; ++i) {
        float v[3];
        std::memcpy(v, data + detailVertsAt + n(i) * 12, 12);
        if (!finite(v, 3) || std::fabs(v[0]) > 1e6f || std::fabs(v[1]) > 1e6f || std::fabs(v[2]) > 1e6f)
            return refuse(why, "tile detail vertex " + std::to_string(i) + " is out of range");
    }
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, data + polysAt + n(i) * sizeof(dtPoly), sizeof p);
        const std::string which = "tile polygon " + std::to_string(i);
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return refuse(why, which + " has a bad corner count");
        if (p.getType() != DT_POLYTYPE_GROUND) return refuse(why, which + " is not ground");
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return refuse(why, which + " names a vertex past the end");
            // An inner neighbour is its polygon index + 1; outer edges carry DT_EXT_LINK and name no polygon.
            if (p.neis[k] != 0 && !(p.neis[k] & DT_EXT_LINK) && p.neis[k] - 1 >= h.polyCount)
                return refuse(why, which + " names a neighbour past the end");
        }
        dtPolyDetail d;
        std::memcpy(&d, data + detailAt + n(i) * sizeof(dtPolyDetail), sizeof d);
        if (std::uint64_t(d.vertBase) + d.vertCount > n(h.detailVertCount) ||
            std::uint64_t(d.triBase) + d.triCount > n(h.detailTriCount))
            return refuse(why, which + " has a detail mesh past the end");
        // Detour's closest-point search walks the detail triangles' edges on the polygon's boundary and
        // dereferences the nearest one it found: a polygon without one would hand it a null pointer.
        bool boundary = false;
        for (int t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = data + detailTrisAt + (n(d.triBase) + n(t)) * 4;
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= p.vertCount + d.vertCount)
                    return refuse(why, which + " has a detail triangle past the end");
                boundary = boundary || (((tri[3] >> (k * 2)) & 0x3) & DT_DETAIL_EDGE_BOUNDARY);
            }
        }
        if (!boundary) return refuse(why, which + " has no detail triangle on its edge");
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode b;
        std::memcpy(&b, data + bvAt + n(i) * sizeof(dtBVNode), sizeof b);
        // A leaf names a polygon; an inner node's negative index is how many nodes its subtree spans.
        if (b.i >= h.polyCount || (b.i < 0 && -static_cast<long long>(b.i) > h.bvNodeCount - i))
            return refuse(why, "tile tree node " + std::to_string(i) + " points past the end");
    }
    return true;
}

} // namespace pw::nav_detail
