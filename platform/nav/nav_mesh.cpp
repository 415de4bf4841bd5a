// The navigation mesh at run time: the baked file, path queries and polygons blocked by obstacles.
//
// Sections:
//   1. Lifetime and linking the Detour data
//   2. The baked file
//   3. Queries
//   4. Blocking

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_internal.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cstring>
#include <fstream>

namespace pw {
namespace {

constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// 1. Lifetime and linking the Detour data
// ---------------------------------------------------------------------------------------------------

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(nav_detail::kFlagWalk);
    filter_->setExcludeFlags(nav_detail::kFlagBlocked);
}

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

bool NavMesh::adopt(std::vector<unsigned char> data, std::string* error) {
    data_ = std::move(data);
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_) return fail(error, "navigation mesh: out of memory");
    // Flags 0: the tile data stays ours (data_), Detour only points into it.
    const dtStatus s = mesh_->init(data_.data(), static_cast<int>(data_.size()), 0);
    if (dtStatusFailed(s)) {
        if (s & DT_WRONG_MAGIC) return fail(error, "navigation mesh data is not a Detour tile");
        if (s & DT_WRONG_VERSION) return fail(error, "navigation mesh data is of another Detour version");
        return fail(error, "navigation mesh data cannot be linked");
    }
    if (dtStatusFailed(query_->init(mesh_, kQueryNodes))) return fail(error, "navigation query: out of memory");
    blockCount_.assign(static_cast<std::size_t>(polygonCount()), 0);
    return true;
}

int NavMesh::polygonCount() const noexcept {
    if (!mesh_) return 0;
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

int NavMesh::blockedPolygonCount() const noexcept {
    int n = 0;
    for (std::uint16_t c : blockCount_) n += c > 0;
    return n;
}

// ---------------------------------------------------------------------------------------------------
// 2. The baked file
// ---------------------------------------------------------------------------------------------------
//
// Layout: FileHeader, then dataSize bytes of Detour tile data. The data is in this machine's byte order;
// a file from a machine of another order fails the magic check and the level builds its mesh instead.

namespace {

constexpr char kMagic[8] = {'P', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t kFileVersion = 2; // 2: the source fingerprint

struct FileHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t detourVersion;
    std::uint64_t dataSize;
    std::uint64_t checksum;
    float agentRadius, agentHeight, cellSize;
    std::uint32_t sourceFingerprint;
};
static_assert(sizeof(FileHeader) == 48);

std::uint64_t checksum(const std::vector<unsigned char>& d) { return nav_detail::dataChecksum(d.data(), d.size()); }

} // namespace

// A word-at-a-time mix: fast enough that checking a large level's file costs far less than reading it.
std::uint64_t nav_detail::dataChecksum(const unsigned char* d, std::size_t size) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, d + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ d[i]) * 0x100000001B3ull;
    return h ^ (h >> 32);
}

std::uint32_t geometryFingerprint(const NavGeometry& g) {
    std::vector<unsigned char> bytes;
    auto put = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    auto putBoxes = [&](const std::vector<NavBox>& boxes) {
        const std::uint64_t n = boxes.size();
        put(&n, sizeof n);
        for (const NavBox& box : boxes) {
            put(&box.center, sizeof box.center);
            put(&box.size, sizeof box.size);
        }
    };
    putBoxes(g.walkable);
    putBoxes(g.obstacles);
    put(&g.agentRadius, sizeof g.agentRadius);
    put(&g.agentHeight, sizeof g.agentHeight);
    // A change to how meshes are built makes every bake stale as well.
    put(&kFileVersion, sizeof kFileVersion);
    const std::uint64_t h = nav_detail::dataChecksum(bytes.data(), bytes.size());
    // Never 0, which stands for "unknown origin".
    return static_cast<std::uint32_t>(h ^ (h >> 32)) | 1u;
}

bool NavMesh::save(const std::filesystem::path& file, std::string* error) const {
    if (data_.empty()) return fail(error, "navigation mesh is empty: nothing to save");
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kFileVersion;
    h.detourVersion = DT_NAVMESH_VERSION;
    h.dataSize = data_.size();
    h.checksum = checksum(data_);
    h.agentRadius = agentRadius_;
    h.agentHeight = agentHeight_;
    h.cellSize = cellSize_;
    h.sourceFingerprint = sourceFingerprint_;
    // Write beside and rename, so a crash mid-write never leaves a half file that looks current.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return fail(error, "cannot write " + tmp.string());
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
        if (!out) return fail(error, "cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) return fail(error, "cannot replace " + file.string() + ": " + ec.message());
    return true;
}

std::shared_ptr<NavMesh> NavMesh::load(const std::filesystem::path& file, std::string* error) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(error, "cannot open " + name);
        return nullptr;
    }
    FileHeader h{};
    in.read(reinterpret_cast<char*>(&h), sizeof h);
    if (in.gcount() != static_cast<std::streamsize>(sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        fail(error, name + ": not a navigation mesh file");
        return nullptr;
    }
    if (h.version != kFileVersion || h.detourVersion != static_cast<std::uint32_t>(DT_NAVMESH_VERSION)) {
        fail(error, name + ": file version " + std::to_string(h.version) + "/" + std::to_string(h.detourVersion) +
                        ", this game reads " + std::to_string(kFileVersion) + "/" + std::to_string(DT_NAVMESH_VERSION));
        return nullptr;
    }
    constexpr std::uint64_t kMaxData = 256ull << 20;
    if (h.dataSize == 0 || h.dataSize > kMaxData) {
        fail(error, name + ": implausible data size " + std::to_string(h.dataSize));
        return nullptr;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(h.dataSize));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (in.gcount() != static_cast<std::streamsize>(data.size())) {
        fail(error, name + ": truncated (" + std::to_string(in.gcount()) + " of " + std::to_string(h.dataSize) +
                        " data bytes)");
        return nullptr;
    }
    if (checksum(data) != h.checksum) {
        fail(error, name + ": checksum mismatch, the file is damaged");
        return nullptr;
    }
    if (std::string why; !nav_detail::checkTileData(data.data(), data.size(), why)) {
        fail(error, name + ": " + why);
        return nullptr;
    }
    if (!(h.agentRadius > 0 && h.agentRadius < 100 && h.agentHeight > 0 && h.agentHeight < 100 && h.cellSize > 0 &&
          h.cellSize < 100)) {
        fail(error, name + ": implausible agent size");
        return nullptr;
    }
    auto mesh = std::make_shared<NavMesh>();
    mesh->agentRadius_ = h.agentRadius;
    mesh->agentHeight_ = h.agentHeight;
    mesh->cellSize_ = h.cellSize;
    mesh->sourceFingerprint_ = h.sourceFingerprint;
    std::string why;
    if (!mesh->adopt(std::move(data), &why)) {
        fail(error, name + ": " + why);
        return nullptr;
    }
    return mesh;
}

bool NavMesh::bake(const NavGeometry& geometry, const std::filesystem::path& file, std::string* error) {
    auto mesh = build(geometry, error);
    return mesh && mesh->save(file, error);
}

std::filesystem::path navFileFor(const std::filesystem::path& levelFile) {
    std::filesystem::path p = levelFile;
    p.replace_extension(".nav");
    return p;
}

// ---------------------------------------------------------------------------------------------------
// 3. Queries
// ---------------------------------------------------------------------------------------------------

bool NavMesh::nearestPoint(Vec3 p, Vec3& out, Vec3 searchExtents) const {
    if (!query_) return false;
    dtPolyRef ref = 0;
    float q[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &searchExtents.x, filter_.get(), &ref, q)) || !ref) return false;
    out = Vec3(q[0], q[1], q[2]);
    return true;
}

std::uint32_t NavMesh::closestReachable(std::uint32_t startRef, const float* startPos, const float* goal,
                                        float* point) const {
    constexpr int kMaxReach = 8192;
    std::vector<dtPolyRef> reach(kMaxReach);
    int count = 0;
    if (dtStatusFailed(query_->findPolysAroundCircle(startRef, startPos, 1e6f, filter_.get(), reach.data(), nullptr,
                                                     nullptr, &count, kMaxReach)))
        return 0;
    dtPolyRef best = 0;
    float bestDist = 1e30f;
    for (int i = 0; i < count; ++i) {
        float p[3];
        if (dtStatusFailed(query_->closestPointOnPoly(reach[static_cast<std::size_t>(i)], goal, p, nullptr))) continue;
        const float d = dtVdistSqr(p, goal);
        if (d < bestDist) {
            bestDist = d;
            best = reach[static_cast<std::size_t>(i)];
            dtVcopy(point, p);
        }
    }
    return best;
}

bool NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    if (!query_) return false;
    const float ext[3] = {2, 4, 2};
    dtPolyRef startRef = 0, endRef = 0;
    float sp[3], ep[3];
    if (dtStatusFailed(query_->findNearestPoly(&from.x, ext, filter_.get(), &startRef, sp)) || !startRef) return false;
    if (dtStatusFailed(query_->findNearestPoly(&to.x, ext, filter_.get(), &endRef, ep)) || !endRef) return false;

    std::array<dtPolyRef, kMaxPathPolys> polys;
    int npolys = 0;
    const dtStatus s = query_->findPath(startRef, endRef, sp, ep, filter_.get(), polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(s) || npolys == 0) return false;
    // Detour reports success for an unreachable goal and sets the partial flag: the path then ends at the
    // polygon closest to the goal, and so must the corners.
    const bool complete = !(s & DT_PARTIAL_RESULT) && polys[npolys - 1] == endRef;
    float target[3] = {ep[0], ep[1], ep[2]};
    if (!complete) {
        // Detour's partial path ends at the polygon whose entry point was nearest the goal, which on a large
        // island is often not the polygon nearest to it. Walk every polygon reachable from the start and head
        // for the reachable point closest to the goal instead (rare: only unreachable goals pay for this).
        const dtPolyRef best = closestReachable(startRef, sp, ep, target);
        if (best && dtStatusFailed(query_->findPath(startRef, best, sp, target, filter_.get(), polys.data(), &npolys,
                                                    kMaxPathPolys)))
            return false;
        if (!best) query_->closestPointOnPoly(polys[npolys - 1], ep, target, nullptr);
    }

    std::array<float, kMaxCorners * 3> pts;
    int ncorners = 0;
    if (dtStatusFailed(query_->findStraightPath(sp, target, polys.data(), npolys, pts.data(), nullptr, nullptr,
                                                &ncorners, kMaxCorners, 0)))
        return false;
    corners.reserve(static_cast<std::size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) corners.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
    return complete;
}

// ---------------------------------------------------------------------------------------------------
// 4. Blocking
// ---------------------------------------------------------------------------------------------------

namespace {

// Collects every polygon a box query touches, however many.
struct Collect final : dtPolyQuery {
    std::vector<dtPolyRef> refs;
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* r, int count) override {
        refs.insert(refs.end(), r, r + count);
    }
};

// Does a convex polygon (xz) overlap the rectangle [lo, hi]? Separating axes: the rectangle's two and the
// polygon's edge normals.
bool overlapsXZ(const float* v, int n, float loX, float loZ, float hiX, float hiZ) {
    float minX = v[0], maxX = v[0], minZ = v[2], maxZ = v[2];
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, v[i * 3]);
        maxX = std::max(maxX, v[i * 3]);
        minZ = std::min(minZ, v[i * 3 + 2]);
        maxZ = std::max(maxZ, v[i * 3 + 2]);
    }
    if (maxX <= loX || minX >= hiX || maxZ <= loZ || minZ >= hiZ) return false;
    const float rx[4] = {loX, hiX, hiX, loX}, rz[4] = {loZ, loZ, hiZ, hiZ};
    for (int i = 0; i < n; ++i) {
        const float* a = v + i * 3;
        const float* b = v + ((i + 1) % n) * 3;
        const float nx = b[2] - a[2], nz = a[0] - b[0];
        float pMin = 1e30f, pMax = -1e30f, rMin = 1e30f, rMax = -1e30f;
        for (int k = 0; k < n; ++k) {
            const float d = v[k * 3] * nx + v[k * 3 + 2] * nz;
            pMin = std::min(pMin, d);
            pMax = std::max(pMax, d);
        }
        for (int k = 0; k < 4; ++k) {
            const float d = rx[k] * nx + rz[k] * nz;
            rMin = std::min(rMin, d);
            rMax = std::max(rMax, d);
        }
        if (pMax <= rMin || rMax <= pMin) return false;
    }
    return true;
}

} // namespace

std::vector<std::uint32_t> NavMesh::polysUnder(const NavBox& box) const {
    std::vector<std::uint32_t> out;
    if (!query_) return out;
    const Vec3 h = glm::abs(box.size) * 0.5f;
    // Something standing on the ground blocks it, so reach down by the agent's height below the box.
    const float lowY = box.center.y - h.y - agentHeight_, highY = box.center.y + h.y + nav_detail::kClimb;
    const float c[3] = {box.center.x, (lowY + highY) * 0.5f, box.center.z};
    const float e[3] = {h.x, (highY - lowY) * 0.5f, h.z};
    dtQueryFilter all;
    all.setIncludeFlags(0xffff);
    Collect hits;
    query_->queryPolygons(c, e, &all, &hits);

    // Polygons that only share an edge with the box's ground must stay free: shrink by a cell before testing.
    const float inset = std::min(cellSize_, std::min(h.x, h.z) * 0.5f);
    const float loX = box.center.x - h.x + inset, hiX = box.center.x + h.x - inset;
    const float loZ = box.center.z - h.z + inset, hiZ = box.center.z + h.z - inset;
    std::vector<dtPolyRef> cut, plain;
    for (dtPolyRef ref : hits.refs) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh_->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        if (poly->getType() != DT_POLYTYPE_GROUND) continue;
        float v[DT_VERTS_PER_POLYGON * 3] = {};
        for (int i = 0; i < poly->vertCount; ++i) std::memcpy(v + i * 3, tile->verts + poly->verts[i] * 3, 12);
        if (!overlapsXZ(v, poly->vertCount, loX, loZ, hiX, hiZ)) continue;
        (poly->getArea() == nav_detail::kAreaObstacle ? cut : plain).push_back(ref);
    }
    // Where the bake cut the ground for this obstacle, those polygons are exactly its ground.
    const auto& chosen = cut.empty() ? plain : cut;
    out.assign(chosen.begin(), chosen.end());
    return out;
}

int NavMesh::setBlocked(const NavBox& box, bool blocked) {
    int changed = 0;
    for (std::uint32_t ref : polysUnder(box)) {
        const unsigned int index = mesh_->decodePolyIdPoly(ref);
        if (index >= blockCount_.size()) continue;
        std::uint16_t& count = blockCount_[index];
        if (blocked) {
            if (count++ == 0) {
                mesh_->setPolyFlags(ref, nav_detail::kFlagWalk | nav_detail::kFlagBlocked);
                ++changed;
            }
        } else if (count > 0 && --count == 0) {
            mesh_->setPolyFlags(ref, nav_detail::kFlagWalk);
            ++changed;
        }
    }
    if (changed) ++version_;
    return changed;
}

} // namespace pw
