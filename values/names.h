#pragma once
// The scenes by name, and the levels by number: the loader, the command line and the level templates
// agree on them here.

namespace content {

inline constexpr const char* kFirstScene = "Start";
inline constexpr const char* kPlayScene = "SampleScene";
inline constexpr const char* kShopScene = "ShopScene";

// Levels 1..kLevelCount are authored; past the last, a player races a random one of the later levels.
inline constexpr int kLevelCount = 50;
inline constexpr int kReplayLevelFirst = 31;

} // namespace content
