#pragma once
// The tags and physics layers the game's objects carry, named once. The templates set them, the racers and
// the finish line compare them: a tag spelled twice is a contact that silently never matches.

namespace tag {
inline constexpr const char* Player = "Player";   // the player's racer
inline constexpr const char* ai = "ai";           // an opponent's hit box
inline constexpr const char* brick = "brick";     // a loose plank to collect
inline constexpr const char* bridge = "bridge";   // a laid plank to run on
inline constexpr const char* Ground = "Ground";   // an island top
inline constexpr const char* water = "water";     // the sea's trigger volume
inline constexpr const char* stepWin = "stepWin"; // a step of the staircase beyond the finish
inline constexpr const char* spinnyHammer = "spinnyHammer";
inline constexpr const char* boxChangePath = "boxChangePath"; // where a path-finding opponent picks its next path
inline constexpr const char* itemSpeed = "itemSpeed";
inline constexpr const char* itemBoxing = "itemBoxing";
// The engine's own: what an object carries until it is tagged, and the camera the scene is seen through.
inline constexpr const char* Untagged = "Untagged";
inline constexpr const char* MainCamera = "MainCamera";
} // namespace tag

namespace content {

// Racers have a layer of their own: islands and win steps stay on the default layer, so planks thrown on
// the win run land on the staircase while racers still pass through every laid and carried plank.
inline constexpr int kRacerLayer = 10;
inline constexpr int kCarriedPlankLayer = 8;
inline constexpr int kLaidPlankLayer = 9;
// Loose planks and pickups are there for racers alone: on a layer of their own, a hammer sweeping over
// them or a plank tumbling down the win steps does not even form a pair with them.
inline constexpr int kPickupLayer = 11;
inline constexpr int kKnockedOutLayer = 13; // the parts of a knocked-out opponent fall through everything

} // namespace content
