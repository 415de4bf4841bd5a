#pragma once
// A level's navigation input and the path check on the real navigation mesh.
//
//   NavGeometry g = pw::level::navGeometry(level);      // for NavSystem::loadForLevel / NavMesh::bake
//   pw::level::checkNavigation(level, mesh, file, problems);

#include "platform/level/level_data.h"
#include "platform/nav/nav_mesh.h"

namespace pw::level {

// Walkable boxes: every island and every corridor (corridors are navigation-only). Obstacles: the
// obstacle of every path-change box, so that the mesh is cut along them and blocking one closes exactly
// its corridor.
[[nodiscard]] NavGeometry navGeometry(const LevelData& level);

// With every path-change obstacle in place (as at the race start), the player's start and every opponent
// slot must have a path to the finish target. The obstacles are lifted again before returning.
void checkNavigation(const LevelData& level, NavMesh& mesh, const std::string& fileName,
                     std::vector<Problem>& problems);

// The baked mesh beside a level file when it loads and was baked from the level's geometry, else one built
// from the level (null only when no mesh can be built; *error says why). *baked tells which it was.
[[nodiscard]] std::shared_ptr<NavMesh> navMeshFor(const LevelData& level, const std::filesystem::path& levelFile,
                                                  bool* baked, std::string* error);

} // namespace pw::level
