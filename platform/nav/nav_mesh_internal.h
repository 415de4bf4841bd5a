#pragma once
// Values the navigation mesh's build, file and queries must agree on. Not for use outside platform/nav.

#include <algorithm>
#include <cstdint>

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

} // namespace pw::nav_detail
