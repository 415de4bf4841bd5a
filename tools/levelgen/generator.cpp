// Course generation. Numbers that shape the feel of a race, and why:
//  - racers run ~6 u/s on ground and ~9 u/s on bridges; a plank buys kBridgePerPlank of bridge;
//  - plank spots lie in rows across the funnel between each way onto an island and each corridor off it,
//    one row every kRowPitch along z, so any racer heading for a corridor crosses every row; the rows
//    before a gap are the planks it needs times a margin that shrinks from 1.6 to 1.3 over the fifty levels;
//  - corridors are kCorridorWidth wide, well above the three agent radii the navigation mesh erodes away.

#include "tools/levelgen/generator.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace levelgen {
namespace {

using namespace pw::level;
using pw::Vec3;

constexpr float kRowPitch = 0.9f; // plank rows along z
// Plank columns along x. A lying plank's trigger and a racer's radius reach 0.9 either side of the plank's
// middle, so with columns 1.7 apart every line across a row passes within 0.85 of one plank and a racer
// takes one plank a row, as the row counts assume; and planks 1.15 wide never lie over each other.
constexpr float kColumnPitch = 1.7f;
constexpr float kCorridorWidth = 3.2f;
constexpr float kIslandDepth = 3.0f; // islands reach from 0 down to -3
constexpr float kWaterSurface = -0.5f;
constexpr float kEdgeThickness = 0.2f;
constexpr float kEdgeHeight = 1.5f;
constexpr float kForkX = 8.0f;      // side islands of a fork sit at +-8
constexpr float kWideWidth = 24.0f; // islands next to a fork span all its branches
constexpr float kMinStepDepth = 1.0f;
constexpr int kPlayerNormal = 6, kPlayerFast = 9; // the player's running speeds, ground and bridge
constexpr float kOffLineMax = 7.6f;               // plain islands off the straight line sit no further out than this
constexpr float kWinRunPerPlank = 11.0f / 60.0f;  // the win run: speedFast + 2, one plank a frame at 60 fps
constexpr float kStepRise = 0.35f;
constexpr float kStepWidth = 4.0f;

// splitmix64: tiny, and unlike the standard distributions it gives the same numbers with every library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    float uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>((next() >> 40) * (1.0 / 16777216.0));
    }
    int range(int lo, int hiInclusive) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hiInclusive - lo + 1));
    }
    template <class T> void shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[next() % i]);
    }

private:
    std::uint64_t s_;
};

float snap(float v) { return std::round(v * 100.0f) / 100.0f; } // centimetres keep the files tidy

enum class StageKind { Start, Plain, Fork, Finish };

struct Stage {
    StageKind kind = StageKind::Plain;
    std::vector<int> islands; // for a fork: main side first, then the other side
    float zMin = 0, zMax = 0;
    float gapAfter = 0;
};

struct Builder {
    int number;
    Difficulty d;
    Rng rng;
    LevelData L;
    std::vector<Stage> stages;
    std::vector<std::vector<int>> outgoing; // corridors leaving each island
    std::vector<int> incomingOf;            // one corridor arriving at each island (-1 at the start)
    std::vector<int> hammerIsland;          // islands that carry a hammer

    Builder(int n, std::uint64_t seed) : number(n), d(difficultyFor(n)), rng(seed * 1000003ULL + n) {}

    Box& box(int island) { return L.islands[island].box; }

    int addIsland(float x, float width, IslandRole role) {
        Island is;
        is.box.center = Vec3(snap(x), -kIslandDepth / 2, 0);
        is.box.size = Vec3(snap(width), kIslandDepth, 1);
        is.role = role;
        is.theme = L.themeSlot;
        L.islands.push_back(is);
        return static_cast<int>(L.islands.size()) - 1;
    }

    void setZ(int island, float zMin, float length) {
        box(island).center.z = snap(zMin + length / 2);
        box(island).size.z = snap(length);
    }

    // 1. Which stages, and which of them fork.
    void planStages() {
        stages.push_back({StageKind::Start, {}, 0, 0, 0});
        // Forks sit on middle stages, never the first (the start island is too narrow to feed one) and
        // never side by side. Spacing them three apart where the course allows it leaves a plain, winding
        // island between the wide ones, so the course does not settle into a fork-join rhythm.
        std::vector<int> forkAt;
        for (int spacing = 3; spacing >= 2 && static_cast<int>(forkAt.size()) < d.forks; --spacing) {
            forkAt.clear();
            std::vector<int> candidates;
            for (int i = 1; i < d.middleStages; ++i) candidates.push_back(i);
            rng.shuffle(candidates);
            for (int c : candidates) {
                if (static_cast<int>(forkAt.size()) == d.forks) break;
                const bool clear =
                    std::all_of(forkAt.begin(), forkAt.end(), [&](int f) { return std::abs(f - c) >= spacing; });
                if (clear) forkAt.push_back(c);
            }
        }
        for (int i = 0; i < d.middleStages; ++i) {
            const bool fork = std::find(forkAt.begin(), forkAt.end(), i) != forkAt.end();
            stages.push_back({fork ? StageKind::Fork : StageKind::Plain, {}, 0, 0, 0});
        }
        stages.push_back({StageKind::Finish, {}, 0, 0, 0});
        for (std::size_t s = 0; s + 1 < stages.size(); ++s) stages[s].gapAfter = snap(rng.uniform(d.gapMin, d.gapMax));
        // The first gap stays short so that the opening seconds teach bridging, not punish it.
        stages[0].gapAfter = snap(std::min(stages[0].gapAfter, d.gapMin + 0.5f));
    }

    bool nextToFork(std::size_t s) const {
        return (s > 0 && stages[s - 1].kind == StageKind::Fork) ||
               (s + 1 < stages.size() && stages[s + 1].kind == StageKind::Fork);
    }

    // 2. Islands across x: single islands wander a little from side to side, forks spread out.
    void placeIslands() {
        float prevX = 0, prevW = 14;
        for (std::size_t s = 0; s < stages.size(); ++s) {
            Stage& st = stages[s];
            switch (st.kind) {
            case StageKind::Start:
                st.islands.push_back(addIsland(0, 14, IslandRole::Start));
                prevX = 0, prevW = 14;
                break;
            case StageKind::Finish: {
                const float w = nextToFork(s) ? kWideWidth : 20.0f;
                st.islands.push_back(addIsland(0, w, IslandRole::Finish));
                break;
            }
            case StageKind::Fork: {
                const float mainSide = (rng.next() & 1) ? 1.0f : -1.0f;
                st.islands.push_back(addIsland(mainSide * kForkX, 7, IslandRole::Branch));
                st.islands.push_back(addIsland(-mainSide * kForkX, 7, IslandRole::Branch));
                prevX = 0, prevW = kWideWidth;
                break;
            }
            case StageKind::Plain: {
                if (nextToFork(s)) {
                    st.islands.push_back(addIsland(0, kWideWidth, IslandRole::Plain));
                    prevX = 0, prevW = kWideWidth;
                    break;
                }
                const float w = rng.uniform(9, 12);
                // Keep at least 6 units of shared frontage with the island before, for the corridor.
                const float frontage = (w + prevW) / 2 - 6;
                // Off the straight line from the start where that frontage allows: a racer that never
                // steers runs past the island into the water, so the course asks for a turn.
                const float side = prevX != 0 ? (prevX > 0 ? 1.0f : -1.0f) : ((rng.next() & 1) ? 1.0f : -1.0f);
                const float room = std::min(kOffLineMax, prevX * side + frontage); // furthest out it may sit
                const float offLine = side * std::min(w / 2 + rng.uniform(0.5f, 1.6f), room);
                if (std::fabs(offLine) >= w / 2 + 0.5f) {
                    st.islands.push_back(addIsland(offLine, w, IslandRole::Plain));
                    prevX = offLine, prevW = w;
                    break;
                }
                const float maxShift = std::max(0.0f, std::min(2.5f, frontage));
                const float x = std::clamp(prevX + rng.uniform(-maxShift, maxShift), -4.0f, 4.0f);
                st.islands.push_back(addIsland(x, w, IslandRole::Plain));
                prevX = x, prevW = w;
                break;
            }
            }
        }
        outgoing.assign(L.islands.size(), {});
        incomingOf.assign(L.islands.size(), -1);
    }

    int rowsFor(float gap) const { return static_cast<int>(std::ceil(planksForGap(gap) * d.plankMargin)) + 1; }

    // 3. Hammers go on single middle islands; those islands grow a little to keep their planks.
    void chooseHammers() {
        std::vector<int> candidates;
        for (std::size_t s = 1; s + 1 < stages.size(); ++s)
            if (stages[s].kind == StageKind::Plain) candidates.push_back(stages[s].islands[0]);
        rng.shuffle(candidates);
        candidates.resize(std::min<std::size_t>(candidates.size(), static_cast<std::size_t>(d.hammers)));
        hammerIsland = candidates;
    }
    bool hasHammer(int island) const {
        return std::find(hammerIsland.begin(), hammerIsland.end(), island) != hammerIsland.end();
    }

    // 4. Lengths along z: each island is as long as the plank rows its outgoing gap asks for, plus run-up.
    void layOutZ() {
        float z = 0;
        for (std::size_t s = 0; s < stages.size(); ++s) {
            Stage& st = stages[s];
            float length = 0;
            if (st.kind == StageKind::Finish) {
                length = 31; // stretched to fit the staircase once the plank fields are known
            } else {
                const float grid = (rowsFor(st.gapAfter) - 1) * kRowPitch;
                const float runUp = st.kind == StageKind::Start ? 4.0f : 3.5f;
                length = runUp + grid + 1.0f + (hasHammer(st.islands[0]) ? 2 * kRowPitch : 0.0f);
            }
            length = snap(length);
            for (int i : st.islands) setZ(i, z, length);
            st.zMin = z;
            st.zMax = z + length;
            z = snap(z + length + st.gapAfter);
        }
    }

    int addCorridor(int from, int to, float x, bool mainRoute) {
        const Box& a = box(from);
        const Box& b = box(to);
        Corridor c;
        const float z0 = a.max().z, z1 = b.min().z;
        c.box.center = Vec3(snap(x), -0.05f, snap((z0 + z1) / 2));
        c.box.size = Vec3(kCorridorWidth, 0.1f, snap(z1 - z0));
        c.from = from;
        c.to = to;
        c.mainRoute = mainRoute;
        L.corridors.push_back(c);
        const int id = static_cast<int>(L.corridors.size()) - 1;
        outgoing[from].push_back(id);
        if (incomingOf[to] < 0) incomingOf[to] = id;
        return id;
    }

    // 5. Corridors between consecutive stages.
    void joinStages() {
        for (std::size_t s = 0; s + 1 < stages.size(); ++s) {
            const Stage& a = stages[s];
            const Stage& b = stages[s + 1];
            if (b.kind == StageKind::Fork) {
                for (std::size_t k = 0; k < b.islands.size(); ++k)
                    addCorridor(a.islands[0], b.islands[k], box(b.islands[k]).center.x, k == 0);
            } else if (a.kind == StageKind::Fork) {
                for (std::size_t k = 0; k < a.islands.size(); ++k)
                    addCorridor(a.islands[k], b.islands[0], box(a.islands[k]).center.x, k == 0);
            } else {
                const Box& p = box(a.islands[0]);
                const Box& q = box(b.islands[0]);
                const float lo = std::max(p.min().x, q.min().x), hi = std::min(p.max().x, q.max().x);
                const float slack = std::max(0.0f, (hi - lo - kCorridorWidth) / 2 - 1.0f);
                addCorridor(a.islands[0], b.islands[0], (lo + hi) / 2 + rng.uniform(-slack, slack), true);
            }
        }
    }

    float gridStart(int island) const {
        const Box& b = L.islands[island].box;
        const Stage* st = nullptr;
        for (const Stage& s : stages)
            if (std::find(s.islands.begin(), s.islands.end(), island) != s.islands.end()) st = &s;
        const int rows = rowsFor(st->gapAfter) + (hasHammer(island) ? 2 : 0);
        return b.max().z - 1.0f - (rows - 1) * kRowPitch;
    }

    // Where racers come onto an island from: x range (already narrowed by the agent radius) at height z.
    struct Portal {
        float lo, hi, z;
    };
    std::vector<Portal> portalsInto(int island) const {
        std::vector<Portal> in;
        if (island == stages[0].islands[0]) {
            const float half = 1.4f * ((d.opponents + 1) / 2); // the racers' row, see placeRacers
            in.push_back({-half, half, L.islands[island].box.min().z + 2});
        }
        for (const Corridor& c : L.corridors)
            if (c.to == island) in.push_back(portalOf(c, c.box.max().z));
        return in;
    }
    static Portal portalOf(const Corridor& c, float z) {
        const float half = c.box.size.x / 2 - 0.35f;
        return {c.box.center.x - half, c.box.center.x + half, z};
    }

    // 6. Plank fields in front of every corridor, hammers among them. Any straight run from where a racer
    // comes onto the island to the corridor it leaves by stays inside the hull of those two openings, and
    // a navigation path is made of such runs; so the rows fill that hull (plus a reach), one plank a unit
    // across, and every racer that heads for the corridor crosses every row.
    void layPlanks() {
        constexpr float kReach = 0.5f; // racer radius plus half a plank, at the least
        for (std::size_t i = 0; i < L.islands.size(); ++i) {
            const int id = static_cast<int>(i);
            if (outgoing[i].empty()) continue;
            const Box& b = box(id);
            const float zEnd = b.max().z - 1.0f;
            const float z0 = gridStart(id);
            const std::vector<Portal> in = portalsInto(id);
            std::vector<Portal> out;
            for (int c : outgoing[i]) out.push_back(portalOf(L.corridors[c], b.max().z));
            auto lerp = [](const Portal& p, const Portal& q, float z) {
                const float t = std::clamp((z - p.z) / std::max(0.01f, q.z - p.z), 0.0f, 1.0f);
                return std::pair<float, float>(p.lo + (q.lo - p.lo) * t, p.hi + (q.hi - p.hi) * t);
            };

            // A hammer stands in the middle of the main field, where racers really run.
            Vec3 pivot{0};
            const bool hammer = hasHammer(id);
            if (hammer) {
                const float zMid = (z0 + zEnd) / 2;
                const auto [lo, hi] = lerp(in.front(), out.front(), zMid);
                pivot = Vec3(snap((lo + hi) / 2), 0, snap(zMid));
                Hammer h;
                h.pivot = pivot;
                h.armLength = 2.5f;
                h.headSize = Vec3(0.9f, 0.9f, 0.9f);
                h.degreesPerSecond = snap(d.hammerSpeed * ((rng.next() & 1) ? 1.0f : -1.0f));
                h.startAngle = snap(rng.uniform(0, 360));
                L.hammers.push_back(h);
            }

            for (float z = z0; z <= zEnd + 0.01f; z += kRowPitch) {
                // The columns this row needs: the x interval of every way in to every way out, merged.
                std::vector<std::pair<float, float>> spans;
                for (const Portal& p : in)
                    for (const Portal& q : out) {
                        const auto [lo, hi] = lerp(p, q, z);
                        spans.push_back({lo - kReach, hi + kReach});
                    }
                std::sort(spans.begin(), spans.end());
                std::vector<std::pair<float, float>> merged;
                for (const auto& sp : spans) {
                    if (!merged.empty() && sp.first <= merged.back().second + kColumnPitch)
                        merged.back().second = std::max(merged.back().second, sp.second);
                    else merged.push_back(sp);
                }
                std::vector<float> rowX; // spans clipped to the island's side can meet: one plank a place
                for (auto [lo, hi] : merged) {
                    lo = std::max(lo, b.min().x + 0.5f);
                    hi = std::min(hi, b.max().x - 0.5f);
                    // An odd count puts a plank on the field's middle line, where racers run, rather than
                    // two planks either side of it that a racer would both take.
                    int n = static_cast<int>(std::floor((hi - lo) / kColumnPitch)) + 1;
                    if (n % 2 == 0) ++n;
                    const float first = (lo + hi) / 2 - (n - 1) * kColumnPitch / 2;
                    for (int k = 0; k < n; ++k) {
                        const Vec3 p(snap(first + k * kColumnPitch), 0, snap(z));
                        if (hammer && glm::distance(p, pivot) < 0.9f) continue; // the post stands here
                        if (std::any_of(rowX.begin(), rowX.end(),
                                        [&](float x) { return std::fabs(x - p.x) < kColumnPitch - 0.01f; }))
                            continue;
                        rowX.push_back(p.x);
                        L.plankSpots.push_back({p, 0});
                    }
                }
            }
        }
    }

    // 7. The racers' row at the back of the start island.
    void placeRacers() {
        const Box& s = box(stages[0].islands[0]);
        const float z = snap(s.min().z + 2);
        L.marks.playerStart = Vec3(0, 0, z);
        static const float offsets[] = {-1.4f, 1.4f, -2.8f, 2.8f, -4.2f, 4.2f, -5.6f};
        for (int i = 0; i < d.opponents; ++i) L.opponents.slots.push_back({Vec3(offsets[i], 0, z), 0});

        if (number == 1) {
            L.opponents.roster = {OpponentKind::PathFinding, OpponentKind::SplinePath, OpponentKind::PathFinding};
        } else {
            // A third of the field finds its own way: path-finding racers take the same shortest line and
            // cross the spline kind's lanes, and two armed racers that meet knock each other out.
            const int splines = d.opponents - (d.opponents + 1) / 3;
            for (int i = 0; i < d.opponents; ++i)
                L.opponents.roster.push_back(i < splines ? OpponentKind::SplinePath : OpponentKind::PathFinding);
            // On the first levels the one path-finding racer starts at the end of the row: from beside the
            // player it cuts across its neighbours' lanes on the first bridge, where all of them are armed.
            if (number > 10) rng.shuffle(L.opponents.roster);
        }
        // Every opponent is out before "GO!": the last reveal falls well inside the countdown.
        L.revealTime = snap(std::min(kCountdownSeconds - 0.2f, 0.6f + 0.1f * d.opponents));
        // The field's speeds: a share of it runs as fast as the player, the rest at the band's slow pair.
        // Which slots match is drawn, so the fast ones start anywhere in the row.
        std::vector<int> order(static_cast<std::size_t>(d.opponents));
        std::iota(order.begin(), order.end(), 0);
        rng.shuffle(order);
        const int matched = static_cast<int>(std::lround(d.matchedShare * d.opponents));
        for (int k = 0; k < d.opponents; ++k) {
            OpponentSlot& s = L.opponents.slots[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
            const bool fast = k < matched;
            s.speedNormal = fast ? kPlayerNormal : d.slowNormal;
            s.speedFast = fast ? kPlayerFast : d.slowFast;
        }
    }

    // 8. The finish island: line, target, end places, marks and the staircase of win steps.
    void buildFinish() {
        const Box& f = box(stages.back().islands[0]);
        const float fx = f.center.x, z0 = f.min().z;
        L.finishLine.volume.center = Vec3(fx, 1.5f, snap(z0 + 5));
        L.finishLine.volume.size = Vec3(f.size.x, 3, 1);
        L.marks.posTaget = Vec3(fx, 0, snap(z0 + 8));
        L.marks.standingsPoint = L.marks.posTaget;
        L.marks.posEndWin = Vec3(fx, 0, snap(z0 + 9));
        L.marks.vectorStep = Vec3(fx, 0, snap(z0 + 15));
        L.marks.posCameraLose = Vec3(fx, 6, snap(z0 + 1));
        L.marks.posTagetEnd = Vec3(fx, 0.5f, snap(z0 + 9));
        L.finishLine.peopleWinFacing = Vec3(fx, 1.5f, snap(z0 + 1));
        // Arrival 0 takes the winner's mark; the others line up on both sides of the staircase.
        const int places = std::max(8, L.racerCount());
        for (int i = 0; i < places; ++i) {
            if (i == 0) {
                L.finishLine.endPlaces.push_back(L.marks.posEndWin);
                continue;
            }
            const float side = (i % 2) ? -1.0f : 1.0f;
            const float x = fx + side * (3.5f + 1.5f * ((i - 1) / 2));
            L.finishLine.endPlaces.push_back(Vec3(snap(x), 0, snap(z0 + 9)));
        }
        // The win run climbs 0.6 units per unit run; these steps climb 0.35 at most, so the runner stays
        // above them until its planks run out and it drops onto the step below: more planks, higher step.
        // Steps are as deep as it takes for a player who ran the main route to land around step 11, which
        // leaves the top steps for runs that gathered more than their share.
        const float landing = expectedSurplus() * kWinRunPerPlank + 0.7f; // + the slow-down after the jump
        const float depth = snap(std::clamp(landing / 10.0f, kMinStepDepth, 4.5f));
        const float topDepth = 2 * depth + 2;
        for (int k = 1; k <= kWinStepCount; ++k) {
            const float nearZ = L.marks.posEndWin.z + 1.5f + (k - 1) * depth;
            const float stepDepth = k < kWinStepCount ? depth : topDepth; // the top step catches every longer run
            const float h = k * kStepRise;
            WinStep s;
            s.number = k;
            s.box.center = Vec3(fx, snap(h / 2), snap(nearZ + stepDepth / 2));
            s.box.size = Vec3(kStepWidth, snap(h), stepDepth);
            L.winSteps.push_back(s);
        }
        // The finish island reaches 2 units past the top step.
        Box& fb = box(stages.back().islands[0]);
        const float zEnd = L.winSteps.back().box.max().z + 2;
        fb.center.z = snap((z0 + zEnd) / 2);
        fb.size.z = snap(zEnd - z0);
    }

    // Planks left over by a racer that runs straight from its start through the middle of every main-route
    // corridor to the finish, picking up what lies within reach and bridging every gap.
    float expectedSurplus() const {
        // The game's lying plank is a trigger 1.2 wide and a racer 0.3 in radius: it reaches 0.9 across, so
        // it takes two planks of most rows. (The fields themselves only count on 0.45.)
        constexpr float kStep = 0.1f, kReach = 0.9f;
        const std::vector<Vec3> line = L.mainRouteLine();
        std::vector<char> taken(L.plankSpots.size(), 0);
        float carried = 0;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const float len = glm::distance(line[i - 1], line[i]);
            const int steps = std::max(1, static_cast<int>(len / kStep));
            for (int k = 1; k <= steps; ++k) {
                const Vec3 p = line[i - 1] + (line[i] - line[i - 1]) * (static_cast<float>(k) / steps);
                if (L.islandAt(p) < 0) {
                    carried -= len / steps / kBridgePerPlank;
                    continue;
                }
                for (std::size_t s = 0; s < L.plankSpots.size(); ++s)
                    if (!taken[s] && glm::distance(p, L.plankSpots[s].position) < kReach) taken[s] = 1, carried += 1;
            }
        }
        return std::max(0.0f, carried);
    }

    // 9. Colliders around every island, bridge edges where corridors land, and the sea.
    void buildEdgesAndWater() {
        const float cy = -0.02f - kEdgeHeight / 2;
        for (std::size_t i = 0; i < L.islands.size(); ++i) {
            const Box& b = box(static_cast<int>(i));
            const Vec3 lo = b.min(), hi = b.max();
            const int id = static_cast<int>(i);
            const float t = kEdgeThickness;
            L.edges.push_back({id, Side::South, {Vec3(b.center.x, cy, lo.z - t / 2), Vec3(b.size.x, kEdgeHeight, t)}});
            L.edges.push_back({id, Side::North, {Vec3(b.center.x, cy, hi.z + t / 2), Vec3(b.size.x, kEdgeHeight, t)}});
            L.edges.push_back({id, Side::West, {Vec3(lo.x - t / 2, cy, b.center.z), Vec3(t, kEdgeHeight, b.size.z)}});
            L.edges.push_back({id, Side::East, {Vec3(hi.x + t / 2, cy, b.center.z), Vec3(t, kEdgeHeight, b.size.z)}});
        }
        for (std::size_t c = 0; c < L.corridors.size(); ++c) {
            const Corridor& cor = L.corridors[c];
            const float z = box(cor.to).min().z;
            // Just in front of the island-edge slab, so a racer on its bridge meets this one first.
            L.bridgeEdges.push_back({cor.to,
                                     static_cast<int>(c),
                                     {Vec3(cor.box.center.x, -0.3f, snap(z - kEdgeThickness - 0.05f)),
                                      Vec3(kCorridorWidth + 1.0f, 0.6f, 0.1f)}});
        }
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Island& is : L.islands) {
            lo = glm::min(lo, is.box.min());
            hi = glm::max(hi, is.box.max());
        }
        const float margin = 40;
        const Vec3 c((lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2);
        const Vec3 size(hi.x - lo.x + 2 * margin, 0, hi.z - lo.z + 2 * margin);
        L.water.surfaceHeight = kWaterSurface;
        L.water.surface = {Vec3(snap(c.x), kWaterSurface - 0.05f, snap(c.z)), Vec3(snap(size.x), 0.1f, snap(size.z))};
        L.water.trigger = {Vec3(snap(c.x), -2.35f, snap(c.z)), Vec3(snap(size.x), 3.3f, snap(size.z))};
    }

    // 10. Pickups beside the racing lines, never on them: the funnels from every way onto an island to
    // every way off it are where racers run (and where the plank rows lie), so a pickup kDetourMin to
    // kDetourMax outside all of them is one a racer turns off its line for, and the field, which keeps to
    // its lines, rarely runs through one and arms itself by chance.
    static constexpr float kDetourMin = 2.4f, kDetourMax = 3.6f;
    float outsideFunnels(int island, const Vec3& p) const {
        const Box& b = L.islands[static_cast<std::size_t>(island)].box;
        float best = 1e9f;
        for (const Portal& in : portalsInto(island))
            for (int c : outgoing[static_cast<std::size_t>(island)]) {
                const Portal out = portalOf(L.corridors[c], b.max().z);
                const float t = std::clamp((p.z - in.z) / std::max(0.01f, out.z - in.z), 0.0f, 1.0f);
                const float lo = in.lo + (out.lo - in.lo) * t, hi = in.hi + (out.hi - in.hi) * t;
                best = std::min(best, std::max({lo - p.x, p.x - hi, 0.0f}));
            }
        return best;
    }

    // Whether a racer lined up with a way off the island, after its landing, sees the pickup ahead within
    // a fair turn (about 35 degrees), and has ground left after it to line up with the gap again.
    bool seenInTime(int island, const Vec3& p) const {
        const Box& b = L.islands[static_cast<std::size_t>(island)].box;
        if (p.z > b.max().z - kRoomAfterPickup) return false;
        const float ahead = p.z - (b.min().z + kLandingRun);
        return std::any_of(
            outgoing[static_cast<std::size_t>(island)].begin(), outgoing[static_cast<std::size_t>(island)].end(),
            [&](int c) { return ahead > 0 && std::fabs(p.x - L.corridors[c].box.center.x) <= kFairTurn * ahead; });
    }
    static constexpr float kLandingRun = 2.5f, kRoomAfterPickup = 6.0f, kFairTurn = 0.7f;

    void placePickups() {
        std::vector<int> candidates;
        for (std::size_t s = 1; s + 1 < stages.size(); ++s)
            for (int i : stages[s].islands)
                if (!outgoing[i].empty()) candidates.push_back(i);
        rng.shuffle(candidates);
        int placed = 0;
        for (std::size_t k = 0; placed < d.pickups && k < 2 * candidates.size(); ++k) {
            const int i = candidates[k % candidates.size()];
            const Box& b = box(i);
            std::vector<Vec3> spots, inView;
            // In the island's first half, where a boost still has ground ahead to run fast on, or further on
            // where a racer sees it in time.
            for (float z = b.min().z + 1.5f; z <= std::max(b.center.z, b.max().z - kRoomAfterPickup); z += 0.5f)
                for (float x = b.min().x + 0.8f; x <= b.max().x - 0.8f; x += 0.5f) {
                    const Vec3 p(snap(x), 0, snap(z));
                    const float off = outsideFunnels(i, p);
                    const bool clear = std::none_of(L.pickups.anchors.begin(), L.pickups.anchors.end(),
                                                    [&](const Vec3& a) { return glm::distance(a, p) < 4.0f; });
                    if (off < kDetourMin || off > kDetourMax || !clear) continue;
                    if (z <= b.center.z) spots.push_back(p);
                    if (seenInTime(i, p)) inView.push_back(p);
                }
            // A pickup that a racer sees in time to turn for is a choice; one it only sees beside it is not.
            if (!inView.empty()) spots = inView;
            if (spots.empty()) continue;
            L.pickups.anchors.push_back(spots[rng.next() % spots.size()]);
            ++placed;
        }
        L.pickups.boxingGloves = std::min<int>(d.boxingGloves, static_cast<int>(L.pickups.anchors.size()));
    }

    // 11. Waypoint paths for the spline-path opponents, and their path switches at forks.
    // Each racer keeps a lane: an offset from the middle of every corridor it takes, the same on every
    // island, so lanes never cross. Lanes 1.2 apart take different plank columns (1.7 apart, a racer
    // takes a plank within 0.9 of its line) and stay inside the corridor. On each island the path runs
    // straight on from where it landed, then across the plank field to its lane of the way out, then
    // straight again into the crossing: the curve turns on the island, not over the water.
    // choice[f] picks the branch taken at fork f: 0 the main side, 1 the other side.
    static constexpr float kLaneOffset = 1.2f;
    // Run on after landing before turning: a racer lands still running at its bridge speed, armed, for
    // half a second (4.5 u), and two racers that leave their lanes abreast in that time knock each other out.
    static constexpr float kStraightOn = 5.0f;
    static constexpr float kStraightIn = 2.5f; // run straight into the crossing
    std::vector<Vec3> route(const Vec3& from, float off, const std::vector<int>& choice, int& forkWaypoint,
                            int forkOfInterest) {
        std::vector<Vec3> pts{from};
        forkWaypoint = -1;
        int fork = 0;
        int island = stages[0].islands[0];
        for (std::size_t s = 0; s + 1 < stages.size(); ++s) {
            int next;
            const Stage& b = stages[s + 1];
            if (b.kind == StageKind::Fork) {
                next = b.islands[choice[fork] == 0 ? 0 : 1];
                // The last point both branches share: the racer decides here.
                if (fork == forkOfInterest) forkWaypoint = static_cast<int>(pts.size()) - 1;
                ++fork;
            } else {
                next = b.islands[0];
            }
            int corridor = -1;
            for (int c : outgoing[island])
                if (L.corridors[c].to == next) corridor = c;
            const float cx = L.corridors[corridor].box.center.x + off;
            const Box& ib = box(island);
            pts.push_back(Vec3(snap(cx), 0, snap(ib.max().z - kStraightIn)));
            pts.push_back(Vec3(snap(cx), 0, snap(ib.max().z - 0.4f)));
            pts.push_back(Vec3(snap(cx), 0, snap(box(next).min().z + 0.6f)));
            pts.push_back(Vec3(snap(cx), 0, snap(box(next).min().z + kStraightOn)));
            island = next;
        }
        pts.push_back(Vec3(snap(L.marks.posTaget.x + off), 0, snap(L.marks.posTaget.z + 1)));
        return pts;
    }

    // Lanes by the racers' places in the start row, left to right, so no two paths cross.
    std::vector<float> lanes() const {
        std::vector<int> splineSlots;
        for (std::size_t i = 0; i < L.opponents.roster.size(); ++i)
            if (L.opponents.roster[i] == OpponentKind::SplinePath) splineSlots.push_back(static_cast<int>(i));
        const int n = static_cast<int>(splineSlots.size());
        std::vector<int> byX = splineSlots;
        std::sort(byX.begin(), byX.end(),
                  [&](int a, int b) { return L.opponents.slots[a].position.x < L.opponents.slots[b].position.x; });
        std::vector<float> lane(L.opponents.roster.size(), 0.0f);
        for (int r = 0; r < n; ++r) {
            const int slot = byX[static_cast<std::size_t>(r)];
            float off;
            if (n == 1) off = L.opponents.slots[slot].position.x < 0 ? -kLaneOffset : kLaneOffset;
            else off = (std::round(2.0f * r / (n - 1)) - 1) * kLaneOffset;
            lane[static_cast<std::size_t>(slot)] = off;
        }
        return lane;
    }

    void buildPaths() {
        const int forks = static_cast<int>(
            std::count_if(stages.begin(), stages.end(), [](const Stage& s) { return s.kind == StageKind::Fork; }));
        const std::vector<float> lane = lanes();
        int k = 0;
        for (std::size_t i = 0; i < L.opponents.roster.size(); ++i) {
            if (L.opponents.roster[i] != OpponentKind::SplinePath) continue;
            const float off = lane[i];
            std::vector<int> choice(forks);
            for (int f = 0; f < forks; ++f) choice[f] = (k + f) % 2;
            int unused = 0;
            L.paths.push_back(
                {"spline" + std::to_string(k), route(L.opponents.slots[i].position, off, choice, unused, -1)});
            L.opponents.splinePaths.push_back(static_cast<int>(L.paths.size()) - 1);
            auto& switches = L.opponents.switches.emplace_back();
            if (forks > 0 && k % 2 == 0) {
                L.opponents.switchers.push_back(k);
                for (int f = 0; f < forks; ++f) {
                    std::vector<int> other = choice;
                    other[f] = 1 - other[f];
                    int at = -1;
                    std::vector<Vec3> full = route(L.opponents.slots[i].position, off, other, at, f);
                    // The switch path starts where the opponent stands when it decides.
                    std::vector<Vec3> tail(full.begin() + at, full.end());
                    L.paths.push_back({"spline" + std::to_string(k) + "-fork" + std::to_string(f), tail});
                    switches.push_back({at, static_cast<int>(L.paths.size()) - 1});
                }
            }
            ++k;
        }
    }

    LevelData build() {
        L.name = "Level" + std::to_string(number);
        L.number = number;
        L.themeSlot = ((number - 1) / 5) % 4;
        planStages();
        placeIslands();
        chooseHammers();
        layOutZ();
        joinStages();
        layPlanks();
        placeRacers();
        buildFinish();
        buildEdgesAndWater();
        placePickups();
        buildPaths();
        return L;
    }
};

} // namespace

Difficulty difficultyFor(int n) {
    n = std::clamp(n, 1, 50);
    const float t = (n - 1) / 49.0f;
    Difficulty d;
    d.opponents = std::min(7, 3 + (n - 1) / 8);
    d.middleStages = std::min(8, 1 + (n + 2) / 7);
    d.forks = n < 6 ? 0 : std::min(1 + (n - 6) / 16, d.middleStages / 2);
    d.hammers = n < 10 ? 0 : 1 + (n - 10) / 10;
    d.hammerSpeed = 60 + 2.5f * (n - 10);
    d.gapMin = 3 + 3 * t;
    d.gapMax = 4 + 6 * t;
    d.plankMargin = 1.75f - 0.1f * t;
    // A speed pickup in view is the edge a player who turns off its line for it has over a field as fast as
    // it (a glove, one a level up to five pickups, arms nobody): on these courses one speed pickup more
    // or fewer turns a level from always lost to always won. Two a level early on, four from level 11; past
    // level 20 the count is set level by level on the balance report, so that each level is a contest the
    // skilled player wins on some seeds and loses on others, a glove alone where even one boost decides it.
    static constexpr char kPickups[] = "2222222222"
                                       "4444444444"
                                       "4111143222"
                                       "2221225142"
                                       "3413322443";
    d.pickups = kPickups[n - 1] - '0';
    d.boxingGloves = n < 3 ? 0 : std::max(1, d.pickups / 3);
    // A field that races: the share of it that runs as fast as the player, from the first level of each
    // band of ten to its last; none at level 1, all of it at level 50. The rest run a little slower on
    // the ground only: a field that is as fast as the player on a bridge never catches itself up there,
    // where every racer is armed. The share sets how often a player without pickups wins (the novice on
    // the balance report), the pickups above how much more often one who takes them does. The share
    // steps down at level 11, where the pickups grow to four, and climbs again after.
    static constexpr float kMatched[5][2] = {{0.1f, 0.35f}, {0.15f, 0.3f}, {0.2f, 0.35f}, {0.3f, 0.45f}, {0.85f, 1.0f}};
    const int band = (n - 1) / 10;
    d.matchedShare = kMatched[band][0] + (kMatched[band][1] - kMatched[band][0]) * ((n - 1) % 10) / 9.0f;
    d.slowFast = 9;
    return d;
}

LevelData generateLevel(int number, std::uint64_t seed) {
    Builder b(number, seed);
    LevelData L = b.build();
    L.seed = seed;
    return L;
}

} // namespace levelgen
