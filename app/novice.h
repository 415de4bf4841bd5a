#pragma once
// The novice at the controls: a player new to the game. It sees what the screen shows ahead: the island it
// runs on, the islands its gaps lead to and whether those go on (no more of the level); at a fork it takes
// the way that looks straightest, give or take a whim; it aims at the next island with an unsteady hand,
// turns a few tenths of a second after it sees, and takes a pickup only when it is almost on its line.
// Every whim comes from its own random source, seeded from the run's seed, so a run replays.

#include "platform/core/object.h"
#include "platform/level/level_data.h"

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace plankway {

class Novice {
public:
    void seed(std::uint64_t s) { rng_.seed(s ^ 0x6e6f76696365ull); }
    // Draws this race's reaction time and hand, and forgets the last race's choices.
    void newRace();
    // Degrees to turn this frame, for a racer at `p` heading along `forward`; `pickups` are the pickups
    // still lying on the course.
    float turn(const pw::Vec3& p, const pw::Vec3& forward, const pw::level::LevelData& level,
               const std::vector<pw::Vec3>& pickups);

private:
    // Where it looks now: the next island (past the gap it chose), a pickup on its line, or the finish.
    pw::Vec3 aim(const pw::Vec3& p, const pw::Vec3& forward, const pw::level::LevelData& level,
                 const std::vector<pw::Vec3>& pickups);
    // The gap it takes from an island: of the gaps that lead on, the one straightest ahead, give or take.
    const pw::level::Corridor* chooseGap(int island, const pw::Vec3& p, const pw::Vec3& forward,
                                         const pw::level::LevelData& level);
    // How far off its aim the hand is, across the line, this frame (metres).
    float wobble() const;

    std::mt19937_64 rng_{20261222};
    int reactionFrames_ = 18;
    float amplitude_[2] = {0.6f, 0.3f}, period_[2] = {2.0f, 0.8f}, phase_[2] = {0, 0};
    long frame_ = 0;
    std::deque<float> seen_; // the headings it wanted, oldest first: it acts on the oldest
    const pw::level::Corridor* gap_ = nullptr;
    int island_ = -1; // where it chose gap_
};

} // namespace plankway
