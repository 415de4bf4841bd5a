#pragma once
// Values the navigation mesh's build, file and queries must agree on. Not for use outside platform/nav.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pw::nav_detail {

// Area ids stored on polygons. Obstacle ground is its own area so blocking it stops at the box's edges.
constexpr unsigned char kAreaGround = 1;
constexpr unsigned char kAreaObstacle = 2;

// Polygon flags: every polygon walks; a blocked one is excluded by the query filter.
constexpr std::uint16_t kFlagWalk = 1;
constexpr std::uint16_t kFlagBlocked = 2;

constexpr float kCellHeight = 0.1f;
constexpr float kClimb = 0.4f; // a step a racer takes without a jump (a plank's edge, a bridge's start)

// Half the agent radius gives a mesh that hugs edges within a few centimetres; the floor keeps a large
// level's grid (and its build time) bounded when the radius is tiny.
inline float cellSizeFor(float agentRadius) { return std::max(0.1f, agentRadius * 0.5f); }

// Does a baked tile's every count, offset and index fit its data (nav_tile_check.cpp)? False with a reason.
bool checkTileData(const unsigned char* data, std::size_t size, std::string& why);

// The baked file's checksum over the tile data; it only catches accidents, it is no seal.
std::uint64_t dataChecksum(const unsigned char* data, std::size_t size);

} // namespace pw::nav_detail
