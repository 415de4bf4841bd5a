// Navigation input of a level and the start-to-finish path check over the real mesh.

#include "platform/level/level_nav.h"

namespace pw::level {

// Lists a level's boxes as navigation geometry, tests paths on a mesh, and picks between a stored
// mesh and a new one. navMeshFor runs navGeometry first, because the geometry's fingerprint
// decides whether the stored mesh still fits the level. checkNavigation works on the caller's mesh
// and changes its blocked state while it runs.
NavGeometry navGeometry(const LevelData& L) {
    NavGeometry g;
    for (const Island& is : L.islands) g.walkable.push_back({is.box.center, is.box.size});
    for (const Corridor& c : L.corridors) g.walkable.push_back({c.box.center, c.box.size});
    for (const PathChangeBox& b : L.pathChangeBoxes) g.obstacles.push_back({b.obstacle.center, b.obstacle.size});
    return g;
}

void checkNavigation(const LevelData& L, NavMesh& mesh, const std::string& fileName, std::vector<Problem>& problems) {
    for (const PathChangeBox& b : L.pathChangeBoxes) mesh.setBlocked({b.obstacle.center, b.obstacle.size}, true);
    std::vector<Vec3> corners;
    if (!mesh.findPath(L.marks.playerStart, L.marks.posTaget, corners))
        problems.push_back({fileName, "marks.posTaget", "no navigation path from the player's start"});
    for (std::size_t i = 0; i < L.opponents.slots.size(); ++i)
        if (!mesh.findPath(L.opponents.slots[i].position, L.marks.posTaget, corners))
            problems.push_back(
                {fileName, "opponents.slots[" + std::to_string(i) + "]", "no navigation path to the finish target"});
    // Clears the block on every path-change obstacle, so one that the caller had blocked
    // beforehand is open afterwards.
    for (const PathChangeBox& b : L.pathChangeBoxes) mesh.setBlocked({b.obstacle.center, b.obstacle.size}, false);
}

std::shared_ptr<NavMesh> navMeshFor(const LevelData& level, const std::filesystem::path& levelFile, bool* baked,
                                    std::string* error) {
    const NavGeometry geometry = navGeometry(level);
    // No error text is requested here, because a failed load or a differing fingerprint simply
    // leads to a build.
    if (auto mesh = NavMesh::load(navFileFor(levelFile), nullptr);
        mesh && mesh->sourceFingerprint() == geometryFingerprint(geometry)) {
        if (baked) *baked = true;
        return mesh;
    }
    if (baked) *baked = false;
    return NavMesh::build(geometry, error);
}

} // namespace pw::level
