#pragma once
// The course generator: one level from its number and a seed, the same bytes every run.
//
// A course is a chain of stages along +z. Every stage is one island, or two or three islands side by
// side (a fork); consecutive stages are joined by corridors over the water where bridges are meant to go.
// The first stage is the start island with the racers' row, the last the finish island with the finish
// line, the end places and the staircase of win steps.

#include "platform/level/level_data.h"

#include <cstdint>

namespace levelgen {

inline constexpr std::uint64_t kDefaultSeed = 20261222;

// How hard a level is: everything the ramp decides from the level number.
struct Difficulty {
    int opponents = 3;    // 3 at level 1, up to 7
    int middleStages = 1; // stages between the start and the finish
    int forks = 0;        // how many of them fork into side-by-side routes
    // The field: the share of opponents that run as fast as the player; the rest run at the slow pair.
    float matchedShare = 0;
    int slowNormal = 5, slowFast = 8;
    int hammers = 0;
    float hammerSpeed = 0;        // degrees per second
    float gapMin = 3, gapMax = 4; // water gap lengths along z
    float plankMargin = 1.6f;     // plank rows before a gap per plank it needs
    int pickups = 2;
    int boxingGloves = 0;
};

[[nodiscard]] Difficulty difficultyFor(int number);

[[nodiscard]] pw::level::LevelData generateLevel(int number, std::uint64_t seed = kDefaultSeed);

} // namespace levelgen
