// The spline-path opponents' authored paths, walked as the mover walks them: every path starts where its
// racer stands when it takes it (its slot, or the waypoint of its switch), stays over islands and
// corridors, and ends past the finish target across the finish line; and a racer that follows it alone,
// taking the planks it runs through and laying kBridgePerPlank of bridge per plank, never meets the water
// with too few planks for the crossing ahead.

#include "platform/level/level_data.h"
#include "platform/nav/spline.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace pw::level {
namespace {

constexpr float kWalkStep = 0.05f;
// The lying plank's trigger (1.2 across, 0.7 along the run) met by a racer of radius 0.3: the opponents'
// colliders are larger (0.4), so this errs on the side of a plank missed.
constexpr float kPlankHalfX = 0.6f, kPlankHalfZ = 0.35f, kRacerRadius = 0.3f;
constexpr float kStartTolerance = 1.0f;

std::string fmt(float v) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << v;
    return s.str();
}

std::string pathField(int p) { return "paths[" + std::to_string(p) + "]"; }

} // namespace

bool plankInReach(const PlankSpot& spot, const Vec3& at) noexcept {
    // Into the plank's own frame (yaw about +y), then the distance from the racer to the box, flat.
    const float a = glm::radians(spot.yaw);
    const float dx = at.x - spot.position.x, dz = at.z - spot.position.z;
    const float lx = std::cos(a) * dx - std::sin(a) * dz, lz = std::sin(a) * dx + std::cos(a) * dz;
    const float ox = std::max(0.0f, std::fabs(lx) - kPlankHalfX), oz = std::max(0.0f, std::fabs(lz) - kPlankHalfZ);
    return ox * ox + oz * oz < kRacerRadius * kRacerRadius;
}

namespace {

// A racer walking one or more paths in turn, with the planks it carries and the ones it has taken.
class Walker {
public:
    Walker(const LevelData& L, const std::string& file, std::vector<Problem>& out)
        : L(L), file(file), out(out), taken(L.plankSpots.size(), 0) {
        // By z, so each step of the walk looks only at the spots within reach along the course.
        for (std::size_t i = 0; i < L.plankSpots.size(); ++i) byZ.emplace_back(L.plankSpots[i].position.z, i);
        std::sort(byZ.begin(), byZ.end());
    }

    // Walks `path` from the start to distance `until` (its end when negative). False once a problem is
    // reported, so the caller stops there.
    bool walk(int p, float until = -1) {
        const CatmullRomCurve curve(L.paths[static_cast<std::size_t>(p)].points);
        const float end = until < 0 ? curve.length() : std::min(until, curve.length());
        for (float s = 0; s <= end; s += kWalkStep) {
            const Vec3 at = curve.positionAt(s);
            if (L.islandAt(at) >= 0) {
                gap = 0;
                // A spot of any yaw reaches no further than its half diagonal plus the racer.
                constexpr float kNear = 0.7f + kRacerRadius;
                auto it = std::lower_bound(byZ.begin(), byZ.end(), std::make_pair(at.z - kNear, std::size_t{0}));
                for (; it != byZ.end() && it->first <= at.z + kNear; ++it)
                    if (!taken[it->second] && plankInReach(L.plankSpots[it->second], at))
                        taken[it->second] = 1, ++planks;
                continue;
            }
            const Corridor* c = corridorAt(at);
            if (!c) {
                fail(p, "leaves the islands and corridors over open water near (" + fmt(at.x) + ", " + fmt(at.z) + ")");
                return false;
            }
            if (gap == 0) {
                // At the water's edge: what the crossing ahead will take, at the least.
                const int need = planksForGap(c->gapLength());
                if (planks < need) {
                    fail(p, "reaches the gap at z " + fmt(at.z) + " with " + std::to_string(planks) +
                                " planks, the crossing needs " + std::to_string(need));
                    return false;
                }
            }
            gap += kWalkStep;
            laid += kWalkStep;
            while (laid >= kBridgePerPlank) laid -= kBridgePerPlank, --planks;
        }
        return true;
    }

    void fail(int p, const std::string& reason) { out.push_back({file, pathField(p), reason + context}); }
    std::string context; // " (as a switch from path 3)"

private:
    const LevelData& L;
    const std::string& file;
    std::vector<Problem>& out;
    std::vector<char> taken;
    std::vector<std::pair<float, std::size_t>> byZ;
    int planks = 0;
    float gap = 0;  // run over water since the last island
    float laid = 0; // run over water not yet paid for by a plank

    const Corridor* corridorAt(const Vec3& at) const {
        for (const Corridor& c : L.corridors)
            if (c.box.containsXZ(at, 0.01f)) return &c;
        return nullptr;
    }
};

class PathChecker {
public:
    PathChecker(const LevelData& L, const std::string& file, std::vector<Problem>& out) : L(L), file(file), out(out) {}

    void run() {
        const Opponents& o = L.opponents;
        int k = 0;
        for (std::size_t i = 0; i < o.roster.size() && i < o.slots.size(); ++i) {
            if (o.roster[i] != OpponentKind::SplinePath) continue;
            const int own = pathOf(k);
            if (own >= 0) {
                endsPastTheFinish(own);
                Walker w(L, file, out);
                w.walk(own);
                switches(k, own);
            }
            ++k;
        }
    }

private:
    const LevelData& L;
    const std::string& file;
    std::vector<Problem>& out;

    void fail(int p, const std::string& reason) { out.push_back({file, pathField(p), reason}); }

    int pathOf(int k) const {
        const auto& sp = L.opponents.splinePaths;
        if (k >= static_cast<int>(sp.size())) return -1;
        const int p = sp[static_cast<std::size_t>(k)];
        const bool usable =
            p >= 0 && p < static_cast<int>(L.paths.size()) && L.paths[static_cast<std::size_t>(p)].points.size() >= 2;
        return usable ? p : -1;
    }

    // The mover stops at the path's end: past the finish target, so the racer crosses the finish line.
    void endsPastTheFinish(int p) {
        const auto& pts = L.paths[static_cast<std::size_t>(p)].points;
        if (pts.back().z < L.marks.posTaget.z)
            fail(p, "ends at z " + fmt(pts.back().z) + ", short of the finish target at z " + fmt(L.marks.posTaget.z));
        const CatmullRomCurve curve(pts);
        const Box& line = L.finishLine.volume;
        bool crosses = false;
        for (float s = 0; s <= curve.length() && !crosses; s += kWalkStep)
            crosses = line.containsXZ(curve.positionAt(s));
        if (!crosses) fail(p, "never runs through the finish line");
    }

    // Each switch is walked as the racer would run it: its own path up to the switch waypoint, then the
    // other path from its start, which must lie where the racer stands.
    void switches(int k, int own) {
        const auto& lists = L.opponents.switches;
        const auto& switchers = L.opponents.switchers;
        if (k >= static_cast<int>(lists.size()) || std::find(switchers.begin(), switchers.end(), k) == switchers.end())
            return;
        const CatmullRomCurve ownCurve(L.paths[static_cast<std::size_t>(own)].points);
        for (const PathSwitch& sw : lists[static_cast<std::size_t>(k)]) {
            const auto& ownPts = L.paths[static_cast<std::size_t>(own)].points;
            if (sw.path < 0 || sw.path >= static_cast<int>(L.paths.size()) || sw.waypoint < 0 ||
                sw.waypoint >= static_cast<int>(ownPts.size()) ||
                L.paths[static_cast<std::size_t>(sw.path)].points.size() < 2)
                continue; // reported by the level's own check
            const Vec3 from = ownPts[static_cast<std::size_t>(sw.waypoint)];
            const auto& extra = L.paths[static_cast<std::size_t>(sw.path)].points;
            if (glm::distance(extra.front(), from) > kStartTolerance) {
                fail(sw.path, "does not start at waypoint " + std::to_string(sw.waypoint) + " of path " +
                                  std::to_string(own) + ", where it is taken");
                continue;
            }
            endsPastTheFinish(sw.path);
            Walker w(L, file, out);
            w.context = " (taken at waypoint " + std::to_string(sw.waypoint) + " of path " + std::to_string(own) + ")";
            if (w.walk(own, ownCurve.distanceOfWaypoint(sw.waypoint))) w.walk(sw.path);
        }
    }
};

} // namespace

void checkSplinePaths(const LevelData& level, const std::string& fileName, std::vector<Problem>& problems) {
    PathChecker(level, fileName, problems).run();
}

} // namespace pw::level
