#pragma once
// The parsed level model, its loader and its self-check.
//
// Sections:
//   1. Geometry      - boxes, islands, edges, water, corridors
//   2. Course props  - plank spots, pickups, hammers, path-change boxes
//   3. Opponents     - slots, roster, authored waypoint paths and path switches
//   4. Marks         - start, finish and camera points, finish line, win steps
//   5. LevelData     - one level, as read from assets/levels/LevelN.json
//   6. Loading       - parseLevel / loadLevelFile: never throw, never crash; problems name file, field, reason
//   7. Checking      - checkLevel / runLevelCheck: the level agrees with itself and can be raced
//
// Axes and units (assets/levels/FORMAT.md has the full story): world units, +y up, the course runs along
// +z from the start to the finish, +x is to the racer's right. Island tops lie at y = 0; every mark is a
// ground-level point (a racer's feet), so marks on islands have y = 0.
//
// This is engine-layer data: plain values, no scene objects. The gameplay layer builds the level template
// "Level/LevelN" from a LevelData.

#include "platform/core/object.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pw::level {

// ---------------------------------------------------------------------------------------------------
// 1. Geometry
// ---------------------------------------------------------------------------------------------------

// An axis-aligned box: centre and full size (not half size), world units.
struct Box {
    Vec3 center{0};
    Vec3 size{0};
    [[nodiscard]] Vec3 min() const noexcept { return center - size * 0.5f; }
    [[nodiscard]] Vec3 max() const noexcept { return center + size * 0.5f; }
    [[nodiscard]] float top() const noexcept { return center.y + size.y * 0.5f; }
    [[nodiscard]] float bottom() const noexcept { return center.y - size.y * 0.5f; }
    // Footprint tests ignore height: racers stand on tops, so only x and z decide "over the box".
    [[nodiscard]] bool containsXZ(const Vec3& p, float margin = 0.0f) const noexcept;
    [[nodiscard]] bool overlapsXZ(const Box& o, float margin = 0.0f) const noexcept;
    [[nodiscard]] bool overlaps(const Box& o) const noexcept; // 3D, touching faces do not count
};

// What an island is for; only the dressing and the map reader care.
enum class IslandRole { Start, Plain, Branch, Finish };

// A solid box tagged "Ground" whose top lies at y = 0 (center.y == -size.y / 2).
struct Island {
    Box box;
    int theme = 0; // dressing variant 0..3 for this island; the level's colours come from the theme cycle
    IslandRole role = IslandRole::Plain;
};

// Which face of an island an edge collider covers. South faces -z (where a racer arrives from), north +z.
enum class Side { South, North, West, East };

// An island-edge collider: a thin slab along one side face, from just under the top down past the water.
// Racers that jump against it climb onto the island.
struct Edge {
    int island = 0;
    Side side = Side::South;
    Box box;
};

// A bridge-edge collider where a corridor lands on an island: a racer arriving on its bridge slightly
// under the top is lifted onto the island by it, with or without a jump.
struct BridgeEdge {
    int island = 0;   // the island it is attached to
    int corridor = 0; // the corridor whose bridge lands here
    Box box;
};

// The sea: a visible surface and a trigger volume tagged "water" under it. Nothing solid lies under the
// water anywhere above the height -1.8, so a racer that misses sinks past it.
struct Water {
    float surfaceHeight = -0.5f;
    Box surface; // a flat box whose top is the surface
    Box trigger; // tagged "water"
};

// Navigation-only walkable strip over the water where a bridge is meant to go: no collider, no mesh.
// Corridors run along z from the north face of `from` to the south face of `to`.
struct Corridor {
    Box box;
    int from = 0;
    int to = 0;
    bool mainRoute = true; // false: an alternative branch (or a shortcut that a path-change box opens)
    [[nodiscard]] float gapLength() const noexcept { return box.size.z; }
};

// ---------------------------------------------------------------------------------------------------
// 2. Course props
// ---------------------------------------------------------------------------------------------------

// A plank lies here (the level's plank template) and comes back 2 seconds after it is taken.
struct PlankSpot {
    Vec3 position{0};
    float yaw = 0; // degrees about +y
};

// Anchors for pickups; at level build the first `boxingGloves` anchors drawn get gloves, the rest speed.
struct Pickups {
    std::vector<Vec3> anchors;
    int boxingGloves = 0;
};

// A rotating hammer tagged "spinnyHammer": a post at `pivot` whose arm sweeps about +y.
struct Hammer {
    Vec3 pivot{0};
    float armLength = 2.5f; // pivot to the centre of the head, units
    Vec3 headSize{0.8f, 0.8f, 0.8f};
    float degreesPerSecond = 90; // positive turns counter-clockwise seen from above
    float startAngle = 0;        // degrees; 0 points the arm along +x
};

// A trigger tagged "boxChangePath". Its parent object also holds `obstacle`, a navigation obstacle over a
// corridor; a path-finding opponent that leads the player hides the parent, which frees the corridor and
// lets its next path search take it.
struct PathChangeBox {
    Box trigger;
    Box obstacle;
    int corridor = -1; // the corridor the obstacle closes
};

// ---------------------------------------------------------------------------------------------------
// 3. Opponents
// ---------------------------------------------------------------------------------------------------

// The value a roster entry has in the game's authored array: 1 is a path-finding opponent, anything else
// (we write 2) a spline-path opponent.
enum class OpponentKind { PathFinding = 1, SplinePath = 2 };

struct OpponentSlot {
    Vec3 position{0};
    float yaw = 0; // degrees about +y; 0 faces +z
    // The opponent's running speeds on the ground and on a bridge (units per second); 0 keeps the speeds
    // of the template drawn for the slot.
    int speedNormal = 0, speedFast = 0;
};

// An authored path of ground-level waypoints for the spline mover.
struct WaypointPath {
    std::string name;
    std::vector<Vec3> points;
};

// One path switch of a spline-path opponent: at waypoint `waypoint` of its current path it may take
// `path` (an index into LevelData::paths) when the player is ahead.
struct PathSwitch {
    int waypoint = 0;
    int path = 0;
};

struct Opponents {
    std::vector<OpponentSlot> slots;  // slot i holds opponent i
    std::vector<OpponentKind> roster; // one per slot, in slot order
    // Path handed to the k-th spline-path opponent (spline index k), as an index into LevelData::paths.
    std::vector<int> splinePaths;
    std::vector<int> switchers;                    // spline indices allowed to switch path
    std::vector<std::vector<PathSwitch>> switches; // entry k: the switch list of spline index k

    [[nodiscard]] int splineCount() const noexcept;
    // The roster as the game's authored int array (1 path-finding, 2 spline-path).
    [[nodiscard]] std::vector<int> rosterIds() const;
};

// ---------------------------------------------------------------------------------------------------
// 4. Marks
// ---------------------------------------------------------------------------------------------------

struct Marks {
    Vec3 playerStart{0};    // where the player's racer is put when the level is built
    Vec3 posEndWin{0};      // the winner's mark just past the finish line
    Vec3 vectorStep{0};     // the point the winner turns to before running up the staircase
    Vec3 posCameraLose{0};  // camera viewpoint after a lost finish
    Vec3 posTagetEnd{0};    // the point the camera turns towards during that flight
    Vec3 posTaget{0};       // finish target: opponents steer to it
    Vec3 standingsPoint{0}; // live standings rank by distance to this point
};

struct FinishLine {
    Box volume;                  // trigger that numbers the arrivals
    std::vector<Vec3> endPlaces; // end place i for arrival i; at least one per racer
    Vec3 peopleWinFacing{0};     // the point a winning opponent turns to face
};

// One numbered step of the staircase beyond the finish, tagged "stepWin", with a box collider.
struct WinStep {
    int number = 1; // 1..15, also its order among its siblings
    Box box;
};

// ---------------------------------------------------------------------------------------------------
// 5. LevelData
// ---------------------------------------------------------------------------------------------------

inline constexpr int kFormatVersion = 1;
inline constexpr int kWinStepCount = 15;
// The result panel's rank board has a row for each racer, the player's among them, and no more.
inline constexpr int kRacersAtMost = 8;
inline constexpr float kSinkHeight = -1.8f; // a racer below this height is out
// Bridge length one plank buys, units along the run; see FORMAT.md for how the figure was chosen.
inline constexpr float kBridgePerPlank = 0.5f;
// The lobby's count of "3", "2", "1" at half a second each: "GO!" follows it, and every opponent must be
// revealed (and so started) by then.
inline constexpr float kCountdownSeconds = 1.5f;
inline constexpr int kMaxOpponentSpeed = 20; // units per second, on any surface
// How far a racer that runs out of planks over the water still gets: its hop, at the bridge speed, carries
// it onto an island side this far ahead, and it climbs up.
inline constexpr float kJumpReach = 10.0f;

// What a level may hold (FORMAT.md, "Limits"). Far above what the generator writes, low enough that a
// level is read, checked and raced in bounded time and memory; the reader refuses a larger array before
// it reads an element of it, and the checker refuses a level built in code that exceeds them.
struct Limits {
    static constexpr std::uintmax_t fileBytes = 8u << 20;
    static constexpr std::size_t islands = 64, edges = 256, bridgeEdges = 256, corridors = 128;
    static constexpr std::size_t plankSpots = 10000, pickupAnchors = 64, hammers = 64, pathChangeBoxes = 32;
    static constexpr std::size_t opponents = 15; // slots and roster entries
    static constexpr std::size_t paths = 64, pathPoints = 256, switchLists = 64, switchesPerList = 64;
    static constexpr std::size_t endPlaces = 32, winSteps = 64;
    static constexpr float extent = 2000.0f; // every box corner and point lies within this of the origin
};

// Planks needed to bridge a gap of the given length.
[[nodiscard]] int planksForGap(float gapLength) noexcept;

struct LevelData {
    std::string name; // "Level7"
    int number = 0;   // 1..50
    std::uint64_t seed = 0;
    int themeSlot = 0;       // suggested theme slot (the game's theme cycle decides at run time)
    float revealTime = 2.0f; // seconds over which the opponents are revealed in the lobby

    std::vector<Island> islands;
    std::vector<Edge> edges;
    std::vector<BridgeEdge> bridgeEdges;
    Water water;
    std::vector<Corridor> corridors;

    std::vector<PlankSpot> plankSpots;
    Pickups pickups;
    std::vector<Hammer> hammers;
    std::vector<PathChangeBox> pathChangeBoxes;

    Opponents opponents;
    std::vector<WaypointPath> paths;

    Marks marks;
    FinishLine finishLine;
    std::vector<WinStep> winSteps;

    [[nodiscard]] int racerCount() const noexcept { return static_cast<int>(opponents.roster.size()) + 1; }
    // Index of the island whose footprint holds p (within margin), or -1.
    [[nodiscard]] int islandAt(const Vec3& p, float margin = 0.0f) const noexcept;
    // The main route's corridors in course order (along +z).
    [[nodiscard]] std::vector<const Corridor*> mainRoute() const;
    // The main route as a racer runs it down the middle: the start, both ends of every main corridor on
    // its centre line, the finish target.
    [[nodiscard]] std::vector<Vec3> mainRouteLine() const;
    // Resource path of the level template: "Level/Level7".
    [[nodiscard]] std::string templatePath() const { return "Level/" + name; }
};

// ---------------------------------------------------------------------------------------------------
// 6. Loading
// ---------------------------------------------------------------------------------------------------

// One thing wrong with a level file. `field` is a path into the JSON ("islands[2].size"), or "" for the
// whole file.
struct Problem {
    std::string file, field, reason;
};
// "<file>: <field>: <reason>" (the field part is left out when empty).
[[nodiscard]] std::string toString(const Problem& p);

// Parses one level. On any error the problems are appended and nullopt is returned; a file that parses
// but disagrees with itself still returns its data (run checkLevel for that). Never throws.
std::optional<LevelData> parseLevel(const std::string& jsonText, const std::string& fileName,
                                    std::vector<Problem>& problems);
// Reads and parses a file; an unreadable file is a problem like any other. Never throws.
std::optional<LevelData> loadLevelFile(const std::filesystem::path& file, std::vector<Problem>& problems);
// The JSON text of a level, in the layout parseLevel reads (used by the level generator).
[[nodiscard]] std::string toJson(const LevelData& level);

// ---------------------------------------------------------------------------------------------------
// 7. Checking
// ---------------------------------------------------------------------------------------------------

// Self-consistency: slots match the roster, paths and switch lists exist, end places and win steps,
// planks before every gap, and a walkable route from the start to the finish target. Appends problems.
void checkLevel(const LevelData& level, const std::string& fileName, std::vector<Problem>& problems);

// The spline-path opponents' paths (level_check_paths.cpp; part of checkLevel): each starts where its racer
// takes it (its slot, or its switch waypoint), ends past the finish target across the finish line, keeps to
// islands and corridors, and a racer following it alone with the planks it runs through never meets a gap
// with fewer planks than the crossing needs. Switch paths are walked after their own path's first part.
void checkSplinePaths(const LevelData& level, const std::string& fileName, std::vector<Problem>& problems);

// A racer that never steers (level_check_straight.cpp; part of checkLevel) runs straight on from the
// player's start, taking the planks it runs through and bridging the water ahead, and hops kJumpReach on
// when its stack runs out: it must fall short of the finish line. This is the fault of an island straight
// ahead that leads to the finish without the route's turns.
void checkStraightRun(const LevelData& level, const std::string& fileName, std::vector<Problem>& problems);

// Whether a racer standing at `at` runs through the plank lying on `spot` (a racer of radius 0.3 against
// the lying plank's trigger, flat).
[[nodiscard]] bool plankInReach(const PlankSpot& spot, const Vec3& at) noexcept;

// Loads and checks every Level*.json in `dir` (in level-number order). Writes one line per problem, then
// "levels <N> ok <K> failed <M>" as the last line. Returns 1 when any level fails (or none is found), else 0.
int runLevelCheck(const std::filesystem::path& dir, std::ostream& out);

// Walkable-route test over islands and corridors (corridors closed by path-change obstacles count as
// blocked): is there a chain of walkable boxes from `from` to `to`?
[[nodiscard]] bool walkableRouteExists(const LevelData& level, const Vec3& from, const Vec3& to);

} // namespace pw::level
