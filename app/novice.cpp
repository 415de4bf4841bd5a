#include "app/novice.h"

#include <algorithm>
#include <cmath>

using namespace pw;
using level::Corridor;
using level::LevelData;

namespace plankway {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTurnPerFrame = 3.0f; // degrees: a swipe, not the autopilot's flick
constexpr float kPickupAhead = 10.0f; // metres: a pickup further off is not yet on its mind
constexpr float kPickupOffLine = 0.7f;
// How far ahead the screen shows the course well enough to choose a way: about the length of an island.
constexpr float kSight = 22.0f;

float wrapDegrees(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

float headingTo(const Vec3& from, const Vec3& to) {
    return glm::degrees(std::atan2(to.x - from.x, std::max(to.z - from.z, 0.5f)));
}

bool isFinishIsland(const LevelData& level, int island) {
    return level.islands[static_cast<std::size_t>(island)].role == level::IslandRole::Finish ||
           level.islands[static_cast<std::size_t>(island)].box.containsXZ(level.finishLine.volume.center);
}

// An island that leads on, as far as the screen shows: the finish, or one with a gap out of it.
bool leadsOn(const LevelData& level, int island) {
    if (isFinishIsland(level, island)) return true;
    return std::any_of(level.corridors.begin(), level.corridors.end(),
                       [island](const Corridor& c) { return c.from == island; });
}

// Whether the gaps out of the island have come into sight: its far side is close enough ahead.
bool inSight(int island, const Vec3& p, const LevelData& level) {
    return level.islands[static_cast<std::size_t>(island)].box.max().z - p.z <= kSight;
}

// The point across a gap the racer makes for: a little way onto the island it leads to.
Vec3 landing(const Corridor& c) { return Vec3(c.box.center.x, 0, c.box.max().z + 1.5f); }
} // namespace

void Novice::newRace() {
    // A new player's thumb: a third to over half a second behind what it sees, and a hand that wanders a
    // metre or more either side of its aim, which a wide early island forgives and a late one does not.
    std::uniform_int_distribution<int> reaction(21, 36); // 0.35 to 0.6 s
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    reactionFrames_ = reaction(rng_);
    amplitude_[0] = 0.8f + 0.8f * unit(rng_);
    amplitude_[1] = 0.3f + 0.4f * unit(rng_);
    period_[0] = 1.5f + unit(rng_);
    period_[1] = 0.6f + 0.4f * unit(rng_);
    phase_[0] = 6.2832f * unit(rng_);
    phase_[1] = 6.2832f * unit(rng_);
    frame_ = 0;
    seen_.clear();
    gap_ = nullptr;
    island_ = -1;
}

float Novice::wobble() const {
    const float t = static_cast<float>(frame_) * kFrame;
    float w = 0;
    for (int i = 0; i < 2; ++i) w += amplitude_[i] * std::sin(6.2832f * t / period_[i] + phase_[i]);
    return w;
}

const Corridor* Novice::chooseGap(int island, const Vec3& p, const Vec3& forward, const LevelData& level) {
    const float heading = glm::degrees(std::atan2(forward.x, forward.z));
    std::uniform_real_distribution<float> whim(0.0f, 25.0f); // degrees a way may look better than it is
    const Corridor* best = nullptr;
    float bestScore = 0;
    for (const Corridor& c : level.corridors) {
        if (c.from != island || !leadsOn(level, c.to)) continue;
        const float score = std::abs(wrapDegrees(headingTo(p, landing(c)) - heading)) + whim(rng_);
        if (!best || score < bestScore) best = &c, bestScore = score;
    }
    return best;
}

Vec3 Novice::aim(const Vec3& p, const Vec3& forward, const LevelData& level, const std::vector<Vec3>& pickups) {
    const int here = level.islandAt(p);
    // On a new island it forgets the gap it crossed and looks for the next one, which it chooses once its
    // gaps come into sight; on a bridge it keeps to the one it is crossing.
    if (here >= 0 && here != island_) {
        island_ = here;
        gap_ = nullptr;
    }
    if (here >= 0 && !gap_ && inSight(here, p, level)) gap_ = chooseGap(here, p, forward, level);
    for (const Vec3& at : pickups) {
        const Vec3 to = at - p;
        const float ahead = to.x * forward.x + to.z * forward.z;
        if (ahead < 0.8f || ahead > kPickupAhead || level.islandAt(at, -0.6f) != here) continue;
        if (std::abs(to.x * forward.z - to.z * forward.x) <= kPickupOffLine) return at;
    }
    Vec3 goal = gap_ ? landing(*gap_) : level.finishLine.volume.center;
    if (!gap_ && here >= 0 && !isFinishIsland(level, here)) {
        // Nothing in sight to make for yet: up the island, keeping off its sides.
        const level::Box& box = level.islands[static_cast<std::size_t>(here)].box;
        goal =
            Vec3(std::clamp(p.x, box.min().x + 1.5f, std::max(box.min().x + 1.5f, box.max().x - 1.5f)), 0, p.z + 10.0f);
    }
    // The hand wanders across the line to the goal.
    const Vec3 to = goal - p;
    const float len = std::max(std::sqrt(to.x * to.x + to.z * to.z), 0.01f);
    const float w = wobble();
    return goal + Vec3(to.z / len * w, 0, -to.x / len * w);
}

float Novice::turn(const Vec3& p, const Vec3& forward, const LevelData& level, const std::vector<Vec3>& pickups) {
    ++frame_;
    seen_.push_back(headingTo(p, aim(p, forward, level, pickups)));
    // Nothing is done about what it saw until its reaction time has passed.
    if (static_cast<int>(seen_.size()) <= reactionFrames_) return 0;
    const float want = seen_.front();
    seen_.pop_front();
    const float heading = glm::degrees(std::atan2(forward.x, forward.z));
    return std::clamp(wrapDegrees(want - heading), -kTurnPerFrame, kTurnPerFrame);
}

} // namespace plankway
