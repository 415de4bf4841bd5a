// Small helpers of the level model that several files share.

#include "platform/level/level_data.h"

#include "platform/core/text.h"

#include <algorithm>
#include <cmath>

namespace pw::level {

bool Box::containsXZ(const Vec3& p, float margin) const noexcept {
    const Vec3 lo = min(), hi = max();
    // Bounds are inclusive, so a point exactly on a face shared by two boxes is inside both.
    return p.x >= lo.x - margin && p.x <= hi.x + margin && p.z >= lo.z - margin && p.z <= hi.z + margin;
}

bool Box::overlapsXZ(const Box& o, float margin) const noexcept {
    const Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // The margin is the widest gap allowed between the two boxes, not a growth of each: boxes 0.5
    // apart along x still overlap with margin 0.5.
    return a0.x <= b1.x + margin && b0.x <= a1.x + margin && a0.z <= b1.z + margin && b0.z <= a1.z + margin;
}

bool Box::overlaps(const Box& o) const noexcept {
    const Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y && a0.z < b1.z && b0.z < a1.z;
}

int planksForGap(float gapLength) noexcept {
    // Written as a negation so that NaN also returns 0 here and never reaches the cast to int.
    // Otherwise a part plank counts as a whole one: 1.2 / 0.5 = 2.4 gives 3.
    if (!(gapLength > 0)) return 0;
    // A hair of tolerance so that a gap of exactly n * kBridgePerPlank needs n planks, not n + 1.
    return static_cast<int>(std::ceil(gapLength / kBridgePerPlank - 1e-4f));
}

int Opponents::splineCount() const noexcept {
    return static_cast<int>(std::count(roster.begin(), roster.end(), OpponentKind::SplinePath));
}

std::vector<int> Opponents::rosterIds() const {
    std::vector<int> ids;
    ids.reserve(roster.size());
    for (OpponentKind k : roster) ids.push_back(static_cast<int>(k));
    return ids;
}

int LevelData::islandAt(const Vec3& p, float margin) const noexcept {
    // Where footprints overlap or share an edge, the lowest index wins.
    for (std::size_t i = 0; i < islands.size(); ++i)
        if (islands[i].box.containsXZ(p, margin)) return static_cast<int>(i);
    return -1;
}

// The pointers refer into `corridors`, so they dangle once that vector reallocates or the level is
// destroyed.
std::vector<const Corridor*> LevelData::mainRoute() const {
    std::vector<const Corridor*> out;
    for (const Corridor& c : corridors)
        if (c.mainRoute) out.push_back(&c);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->box.center.z < b->box.center.z; });
    return out;
}

std::vector<Vec3> LevelData::mainRouteLine() const {
    std::vector<Vec3> line{marks.playerStart};
    for (const Corridor* c : mainRoute()) {
        // The 0.01 puts both points just outside the strip, on the island side: a corridor from z
        // 10 to 14 gives 9.99 and 14.01.
        line.push_back(Vec3(c->box.center.x, 0, c->box.min().z - 0.01f));
        line.push_back(Vec3(c->box.center.x, 0, c->box.max().z + 0.01f));
    }
    line.push_back(marks.posTaget);
    return line;
}

std::string toString(const Problem& p) {
    // Fields and reasons quote the file's own strings: written out, they must not reach a terminal raw.
    if (p.field.empty()) return text::escaped(p.file + ": " + p.reason);
    return text::escaped(p.file + ": " + p.field + ": " + p.reason);
}

} // namespace pw::level
