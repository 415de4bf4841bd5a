// A racer that never steers: it runs straight on from the player's start along +z, takes the planks it
// runs through, bridges whatever water lies ahead one plank per kBridgePerPlank, and when its stack is
// empty hops kJumpReach on. A level it finishes is a level the player wins without playing.

#include "platform/level/level_data.h"

#include <algorithm>
#include <utility>

namespace pw::level {
namespace {

constexpr float kStep = 0.05f;

// The next island the line meets within `reach` past `z`, as the z where it starts; -1 when none.
float islandAhead(const LevelData& L, float x, float z, float reach) {
    for (float d = kStep; d <= reach; d += kStep)
        if (L.islandAt(Vec3(x, 0, z + d)) >= 0) return z + d;
    return -1;
}

} // namespace

void checkStraightRun(const LevelData& L, const std::string& fileName, std::vector<Problem>& problems) {
    if (L.islands.empty()) return;
    std::vector<std::pair<float, std::size_t>> byZ; // spots by z, so a step looks only at those in reach
    for (std::size_t i = 0; i < L.plankSpots.size(); ++i) byZ.emplace_back(L.plankSpots[i].position.z, i);
    std::sort(byZ.begin(), byZ.end());
    std::vector<char> taken(L.plankSpots.size(), 0);

    float farthest = L.marks.playerStart.z;
    for (const Island& is : L.islands) farthest = std::max(farthest, is.box.max().z);
    const float x = L.marks.playerStart.x;
    int planks = 0;
    float laid = 0; // run over water not yet paid for by a plank
    for (float z = L.marks.playerStart.z; z <= farthest; z += kStep) {
        const Vec3 at(x, 0, z);
        if (L.finishLine.volume.containsXZ(at)) {
            problems.push_back({fileName, "marks.playerStart",
                                "a racer that never steers runs straight from the start across the finish line (" +
                                    std::to_string(planks) + " planks to spare): an island straight ahead must " +
                                    "not lead to the finish"});
            return;
        }
        if (L.islandAt(at) >= 0) {
            constexpr float kNear = 1.0f;
            auto it = std::lower_bound(byZ.begin(), byZ.end(), std::make_pair(z - kNear, std::size_t{0}));
            for (; it != byZ.end() && it->first <= z + kNear; ++it)
                if (!taken[it->second] && plankInReach(L.plankSpots[it->second], at)) taken[it->second] = 1, ++planks;
            continue;
        }
        if (planks == 0) {
            const float landing = islandAhead(L, x, z, kJumpReach);
            if (landing < 0) return; // into the water: the straight line loses
            z = landing - kStep;
            laid = 0;
            continue;
        }
        laid += kStep;
        while (laid >= kBridgePerPlank && planks > 0) laid -= kBridgePerPlank, --planks;
    }
}

} // namespace pw::level
