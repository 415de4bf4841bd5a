#pragma once
// The navigation mesh of a level: built from walkable boxes, baked to a file, searched for paths.
//
// Sections:
//   1. NavGeometry - what a level hands in: walkable boxes (island tops, corridors over water) and the
//                    boxes where obstacles may stand
//   2. NavMesh     - build / save / load / findPath, and the blocking of polygons under obstacles
//
// Building takes tens of milliseconds for a large level, so the level tool bakes the mesh next to the level
// file (NavMesh::bake) and the game loads it (NavSystem::loadForLevel). Loading only checks and links data.
//
// Only the top face of each walkable box counts as ground: racers walk on island tops, and a corridor is a
// strip over water that marks where a bridge is meant to go. Corridors narrower than about three agent
// radii vanish, because the walkable area is shrunk by the agent radius from every edge.

#include "platform/core/object.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace pw {

// ---------------------------------------------------------------------------------------------------
// 1. NavGeometry
// ---------------------------------------------------------------------------------------------------

// An axis-aligned box in world space.
struct NavBox {
    Vec3 center{0};
    Vec3 size{1};
};

struct NavGeometry {
    std::vector<NavBox> walkable; // island tops (at y = 0) and corridor strips
    // Where obstacles (NavObstacle) may stand. Optional: the mesh is cut along these boxes so that blocking
    // one covers exactly its ground. An obstacle over ground that was not cut blocks every polygon it
    // touches, which on an island top can be the whole island.
    std::vector<NavBox> obstacles;
    float agentRadius = 0.35f;
    float agentHeight = 1.0f;
};

// A fingerprint of everything a mesh is built from. A baked file carries the fingerprint of its geometry,
// so a bake is current exactly when the level still describes the same geometry: file times say nothing
// once a checkout or a copy has written the files in any order.
[[nodiscard]] std::uint32_t geometryFingerprint(const NavGeometry& geometry);

// ---------------------------------------------------------------------------------------------------
// 2. NavMesh
// ---------------------------------------------------------------------------------------------------

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh; null with a reason in *error (when given) if the geometry yields no walkable polygon.
    [[nodiscard]] static std::shared_ptr<NavMesh> build(const NavGeometry& geometry, std::string* error);

    // Writes the baked file (binary, versioned, checksummed). False when the file cannot be written.
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;
    // Reads a baked file; null with a reason in *error for a missing, truncated, foreign, damaged or
    // out-of-date file.
    [[nodiscard]] static std::shared_ptr<NavMesh> load(const std::filesystem::path& file, std::string* error);
    // Build and save in one call, for the level tool.
    static bool bake(const NavGeometry& geometry, const std::filesystem::path& file, std::string* error);

    // A path over unblocked polygons as its corner points (first = from on the mesh, last = the goal or the
    // reachable point closest to it). Returns false when `to` cannot be reached: then `corners` holds the
    // partial path towards it, or nothing when either end is off the mesh.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // The closest point of the unblocked mesh within `searchExtents` (half sizes) of p.
    bool nearestPoint(Vec3 p, Vec3& out, Vec3 searchExtents = Vec3(2, 4, 2)) const;

    // Blocks (or frees) the polygons under a world box. Counted, so overlapping obstacles compose: a
    // polygon is free again only when every obstacle over it was lifted. Returns how many polygons changed.
    int setBlocked(const NavBox& box, bool blocked);
    // Bumped whenever blocking changes the walkable set; agents re-plan when it moves.
    [[nodiscard]] std::uint64_t version() const noexcept { return version_; }

    [[nodiscard]] int polygonCount() const noexcept;
    [[nodiscard]] int blockedPolygonCount() const noexcept;
    [[nodiscard]] float agentRadius() const noexcept { return agentRadius_; }
    [[nodiscard]] float agentHeight() const noexcept { return agentHeight_; }
    // Size of the Detour data in bytes (what a baked file carries).
    [[nodiscard]] std::size_t dataSize() const noexcept { return data_.size(); }
    // geometryFingerprint() of the geometry this mesh was built from (0 for a mesh of unknown origin).
    [[nodiscard]] std::uint32_t sourceFingerprint() const noexcept { return sourceFingerprint_; }

private:
    bool adopt(std::vector<unsigned char> data, std::string* error); // links the data into a Detour mesh
    [[nodiscard]] std::vector<std::uint32_t> polysUnder(const NavBox& box) const;
    std::uint32_t closestReachable(std::uint32_t startRef, const float* startPos, const float* goal,
                                   float* point) const;

    std::vector<unsigned char> data_; // Detour tile data (the mesh does not own it: freed here)
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr; // mutable search state behind the const queries
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<std::uint16_t> blockCount_; // per polygon index
    std::uint64_t version_ = 1;
    float agentRadius_ = 0.35f, agentHeight_ = 1.0f;
    float cellSize_ = 0.2f;
    std::uint32_t sourceFingerprint_ = 0;
};

// <level>.nav beside a level file <level>.json.
[[nodiscard]] std::filesystem::path navFileFor(const std::filesystem::path& levelFile);

} // namespace pw
