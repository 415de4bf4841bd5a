// The level's self-check: everything the game's components assume about a level template without testing
// it themselves (slots and roster, paths and switch lists, end places, the fifteen win steps, planks before
// each gap, a route from the start to the finish target).

#include "platform/level/level_data.h"
#include "platform/level/level_nav.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <queue>
#include <regex>
#include <sstream>

namespace pw::level {
namespace {

// Names an entry the way a reader finds it in the level data: at("islands", 3) is "islands[3]".
// Calls nest, so a list within a list reads "opponents.switches[1][2]".
std::string at(const std::string& field, std::size_t i) { return field + "[" + std::to_string(i) + "]"; }

// Two decimals, for messages. The checks compare the raw values, so a number just past a limit can
// print as the limit itself.
std::string fmt(float v) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << v;
    return s.str();
}

// Runs the checks over one level and gathers what they find. It holds references to the level, the
// file name and the problem list, so it must not outlive them; checkLevel uses it as a temporary
// within one statement.
class Checker {
public:
    Checker(const LevelData& L, const std::string& file, std::vector<Problem>& out) : L(L), file(file), out(out) {}

    // Apart from the limits, a failed check does not stop the ones after it, so one run reports as
    // much as possible. A check therefore cannot count on an earlier one having passed:
    // planksBeforeGaps tests c.from again before using it as an index, although corridors() has
    // already reported a bad one.
    void run() {
        if (!withinLimits()) return; // what follows would cost time and memory in proportion to the excess
        header();
        islands();
        edges();
        water();
        corridors();
        props();
        opponents();
        finish();
        winSteps();
        planksBeforeGaps();
        route();
    }

private:
    const LevelData& L;
    const std::string& file;
    std::vector<Problem>& out;

    // Appends and returns; it does not leave the caller. Code that goes on to index with the value
    // just reported needs a continue or an else.
    void fail(const std::string& field, const std::string& reason) { out.push_back({file, field, reason}); }

    // Guards an index read from the level before it is used. Both ends matter, as a negative value
    // would otherwise turn into a huge unsigned index.
    bool validIsland(int i) const { return i >= 0 && i < static_cast<int>(L.islands.size()); }
    bool validCorridor(int i) const { return i >= 0 && i < static_cast<int>(L.corridors.size()); }

    // A ground-level point that a racer stands on: over an island, at the top.
    void onIsland(const Vec3& p, const std::string& field) {
        // The height is looked at once the point is known to be over an island, so a point gets
        // one problem at most. A height of 0.04 passes; 0.20 is reported.
        if (L.islandAt(p) < 0) fail(field, "is not over any island");
        else if (std::fabs(p.y) > 0.05f) fail(field, "must lie on the island top (height 0), is at " + fmt(p.y));
    }

    // Returns false when this call added a problem, judged by the size of out, which may already
    // hold entries from loading the file. Counts come first: the boxes are walked only when the
    // lists are known to be of bounded length.
    bool withinLimits() {
        const std::size_t before = out.size();
        auto count = [&](const char* field, std::size_t n, std::size_t limit) {
            if (n > limit) fail(field, std::to_string(n) + " entries, a level holds at most " + std::to_string(limit));
        };
        count("islands", L.islands.size(), Limits::islands);
        count("edges", L.edges.size(), Limits::edges);
        count("bridgeEdges", L.bridgeEdges.size(), Limits::bridgeEdges);
        count("corridors", L.corridors.size(), Limits::corridors);
        count("plankSpots", L.plankSpots.size(), Limits::plankSpots);
        count("pickups.anchors", L.pickups.anchors.size(), Limits::pickupAnchors);
        count("hammers", L.hammers.size(), Limits::hammers);
        count("pathChangeBoxes", L.pathChangeBoxes.size(), Limits::pathChangeBoxes);
        count("opponents.slots", L.opponents.slots.size(), Limits::opponents);
        count("opponents.roster", L.opponents.roster.size(), Limits::opponents);
        count("opponents.splinePaths", L.opponents.splinePaths.size(), Limits::opponents);
        count("opponents.switchers", L.opponents.switchers.size(), Limits::opponents);
        count("opponents.switches", L.opponents.switches.size(), Limits::switchLists);
        for (std::size_t k = 0; k < L.opponents.switches.size(); ++k)
            count(at("opponents.switches", k).c_str(), L.opponents.switches[k].size(), Limits::switchesPerList);
        count("paths", L.paths.size(), Limits::paths);
        for (std::size_t p = 0; p < L.paths.size(); ++p)
            count((at("paths", p) + ".points").c_str(), L.paths[p].points.size(), Limits::pathPoints);
        count("finishLine.endPlaces", L.finishLine.endPlaces.size(), Limits::endPlaces);
        count("winSteps", L.winSteps.size(), Limits::winSteps);
        if (out.size() != before) return false;
        auto inside = [&](const std::string& field, const Box& b) {
            const Vec3 lo = b.min(), hi = b.max();
            // Stops at the first axis that reaches too far, so a box is reported once. The negated
            // comparison also fails a NaN coordinate, which a plain "greater than" would let
            // through.
            for (int a = 0; a < 3; ++a)
                if (!(std::fabs(lo[a]) <= Limits::extent && std::fabs(hi[a]) <= Limits::extent)) {
                    fail(field, "reaches beyond " + fmt(Limits::extent) + " units from the origin");
                    return;
                }
        };
        for (std::size_t i = 0; i < L.islands.size(); ++i) inside(at("islands", i), L.islands[i].box);
        for (std::size_t i = 0; i < L.corridors.size(); ++i) inside(at("corridors", i), L.corridors[i].box);
        inside("water.trigger", L.water.trigger);
        inside("finishLine.volume", L.finishLine.volume);
        for (std::size_t i = 0; i < L.winSteps.size(); ++i) inside(at("winSteps", i), L.winSteps[i].box);
        return out.size() == before;
    }

    void header() {
        // Ties the name to the number: number 12 needs the name "Level12". runLevelCheck compares
        // the number with the file name, so together the three have to agree.
        if (L.name != "Level" + std::to_string(L.number))
            fail("name", "\"" + L.name + "\" does not match number " + std::to_string(L.number));
        // Written as a negation so that NaN is reported as well.
        if (!(L.revealTime >= 0)) fail("revealTime", "must not be negative");
        // The lobby shows one opponent every revealTime / n seconds from PLAY on, and an opponent starts
        // when it is shown: a reveal that outlasts the countdown starts the last ones after "GO!".
        else if (!(L.revealTime < kCountdownSeconds))
            fail("revealTime", fmt(L.revealTime) + " s outlasts the countdown of " + fmt(kCountdownSeconds) +
                                   " s: the last opponents would start after \"GO!\"");
    }

    void islands() {
        if (L.islands.empty()) fail("islands", "a level needs at least one island");
        for (std::size_t i = 0; i < L.islands.size(); ++i)
            if (std::fabs(L.islands[i].box.top()) > 0.01f)
                fail(at("islands", i), "top must lie at height 0, is at " + fmt(L.islands[i].box.top()));
    }

    void edges() {
        // One bit mask per island, gathered from its edges. An island is enclosed when bits 0 to 3
        // are all set, which is 0xF; sides 0, 1 and 2 alone give 1 + 2 + 4 = 7 and are reported.
        std::vector<int> sides(L.islands.size(), 0);
        for (std::size_t i = 0; i < L.edges.size(); ++i) {
            const Edge& e = L.edges[i];
            if (!validIsland(e.island)) {
                fail(at("edges", i) + ".island", "no island " + std::to_string(e.island));
                // A bad island number must not reach the two lines below, which index by it.
                continue;
            }
            sides[e.island] |= 1 << static_cast<int>(e.side);
            // The side is already marked at this point, so an edge that stands too far from its
            // island gives this one problem and not a missing side as well. Gaps up to the margin
            // of 0.3 are allowed.
            if (!e.box.overlapsXZ(L.islands[e.island].box, 0.3f))
                fail(at("edges", i), "does not touch island " + std::to_string(e.island));
        }
        for (std::size_t i = 0; i < sides.size(); ++i)
            if (sides[i] != 0xF) fail(at("islands", i), "every side needs an island-edge collider");
        for (std::size_t i = 0; i < L.bridgeEdges.size(); ++i) {
            const BridgeEdge& b = L.bridgeEdges[i];
            const std::string f = at("bridgeEdges", i);
            // The order of the chain matters: the corridor is looked up in the last test, after
            // its index has passed. The bridge edge may belong to the island at either end of the
            // corridor.
            if (!validIsland(b.island)) fail(f + ".island", "no island " + std::to_string(b.island));
            else if (!validCorridor(b.corridor)) fail(f + ".corridor", "no corridor " + std::to_string(b.corridor));
            else if (L.corridors[b.corridor].from != b.island && L.corridors[b.corridor].to != b.island)
                fail(f,
                     "corridor " + std::to_string(b.corridor) + " does not land on island " + std::to_string(b.island));
        }
    }

    void water() {
        const Water& w = L.water;
        // Both bounds are strict: a surface at 0 would be level with the island tops, and one at
        // the sink height or below is refused too.
        if (!(w.surfaceHeight < 0 && w.surfaceHeight > kSinkHeight))
            fail("water.surfaceHeight", "must lie between " + fmt(kSinkHeight) + " and 0, is " + fmt(w.surfaceHeight));
        // A falling racer must meet the trigger, and nothing may catch it before it is out.
        if (!(w.trigger.top() > kSinkHeight && w.trigger.top() <= w.surfaceHeight + 0.01f))
            fail("water.trigger", "top must lie between " + fmt(kSinkHeight) + " and the surface");
        if (!(w.trigger.bottom() < kSinkHeight - 1.0f))
            fail("water.trigger", "must reach at least a unit below " + fmt(kSinkHeight));
        for (std::size_t i = 0; i < L.islands.size(); ++i) {
            const Box& b = L.islands[i].box;
            // Testing two opposite corners is enough, because both are axis-aligned boxes: if the
            // trigger spans the lowest and the highest x and z of the island, it spans all
            // between.
            if (!w.trigger.containsXZ(b.min()) || !w.trigger.containsXZ(b.max()))
                fail("water.trigger", "does not reach under island " + std::to_string(i));
        }
    }

    void corridors() {
        // The tests run from the indices to the shape, as the boxes of both islands are needed for
        // the last one. It uses the same 0.05 margin as walkableRouteExists, so a corridor
        // accepted here also links its islands in the route search unless an obstacle closes it.
        for (std::size_t i = 0; i < L.corridors.size(); ++i) {
            const Corridor& c = L.corridors[i];
            const std::string f = at("corridors", i);
            if (!validIsland(c.from)) fail(f + ".from", "no island " + std::to_string(c.from));
            else if (!validIsland(c.to)) fail(f + ".to", "no island " + std::to_string(c.to));
            else if (c.from == c.to) fail(f, "leads from an island to itself");
            else if (!c.box.overlapsXZ(L.islands[c.from].box, 0.05f) || !c.box.overlapsXZ(L.islands[c.to].box, 0.05f))
                fail(f, "does not join islands " + std::to_string(c.from) + " and " + std::to_string(c.to));
        }
    }

    void props() {
        for (std::size_t i = 0; i < L.plankSpots.size(); ++i) onIsland(L.plankSpots[i].position, at("plankSpots", i));
        for (std::size_t i = 0; i < L.pickups.anchors.size(); ++i)
            onIsland(L.pickups.anchors[i], at("pickups.anchors", i));
        // As many gloves as anchors is the most allowed: 3 gloves for 3 anchors pass, 3 for 2 are
        // reported.
        if (L.pickups.boxingGloves > static_cast<int>(L.pickups.anchors.size()))
            fail("pickups.boxingGloves", std::to_string(L.pickups.boxingGloves) + " gloves for " +
                                             std::to_string(L.pickups.anchors.size()) + " anchors");
        for (std::size_t i = 0; i < L.hammers.size(); ++i) {
            const Hammer& h = L.hammers[i];
            onIsland(h.pivot, at("hammers", i) + ".pivot");
            if (!(h.armLength > 0)) fail(at("hammers", i) + ".armLength", "must be positive");
        }
        for (std::size_t i = 0; i < L.pathChangeBoxes.size(); ++i) {
            const PathChangeBox& b = L.pathChangeBoxes[i];
            const std::string f = at("pathChangeBoxes", i);
            // The obstacle has to overlap its corridor, since that overlap is also what makes
            // walkableRouteExists treat the corridor as closed. The trigger is tested separately,
            // whether or not the corridor index was good.
            if (!validCorridor(b.corridor)) fail(f + ".corridor", "no corridor " + std::to_string(b.corridor));
            else if (!b.obstacle.overlapsXZ(L.corridors[b.corridor].box))
                fail(f + ".obstacle", "does not cover corridor " + std::to_string(b.corridor));
            if (L.islandAt(b.trigger.center) < 0) fail(f + ".trigger", "is not over any island");
        }
    }

    // Is p on something a racer can stand on or a bridge can be laid over?
    bool walkable(const Vec3& p) const {
        // A margin of 0.01 lets a point that sits right on the border of an island or corridor
        // count as on it despite rounding.
        if (L.islandAt(p, 0.01f) >= 0) return true;
        return std::any_of(L.corridors.begin(), L.corridors.end(),
                           [&](const Corridor& c) { return c.box.containsXZ(p, 0.01f); });
    }

    void opponents() {
        const Opponents& o = L.opponents;
        if (o.roster.empty()) fail("opponents.roster", "a level needs at least one opponent");
        if (L.racerCount() > kRacersAtMost)
            fail("opponents.roster", std::to_string(L.racerCount()) + " racers, the rank board has rows for " +
                                         std::to_string(kRacersAtMost));
        // Slots and roster are read in parallel, entry i of one with entry i of the other, so
        // their lengths must match.
        if (o.slots.size() != o.roster.size())
            fail("opponents.roster", "has " + std::to_string(o.roster.size()) + " entries but opponents.slots has " +
                                         std::to_string(o.slots.size()));
        for (std::size_t i = 0; i < o.slots.size(); ++i) {
            onIsland(o.slots[i].position, at("opponents.slots", i));
            speeds(o.slots[i], at("opponents.slots", i));
        }

        const int splines = o.splineCount();
        // More paths than spline-path opponents are accepted; fewer are not.
        if (static_cast<int>(o.splinePaths.size()) < splines)
            fail("opponents.splinePaths", std::to_string(splines) +
                                              " spline-path opponents need as many paths, found " +
                                              std::to_string(o.splinePaths.size()));
        for (std::size_t k = 0; k < o.splinePaths.size(); ++k)
            if (o.splinePaths[k] >= static_cast<int>(L.paths.size()))
                fail(at("opponents.splinePaths", k), "no path " + std::to_string(o.splinePaths[k]));

        // The k-th spline-path opponent starts on its slot: its path should begin there, or the mover
        // would snap it across the start island.
        int k = 0;
        // i walks the roster while k counts the spline-path opponents met so far. With a
        // spline-path opponent at roster entries 0 and 2 and another kind at 1, entry 2 has k = 1
        // and is compared with splinePaths[1] and slot 2. The loop ends at the shorter list,
        // because unequal lengths were reported above but did not stop the check.
        for (std::size_t i = 0; i < o.roster.size() && i < o.slots.size(); ++i) {
            if (o.roster[i] != OpponentKind::SplinePath) continue;
            if (k < static_cast<int>(o.splinePaths.size()) && o.splinePaths[k] < static_cast<int>(L.paths.size())) {
                const WaypointPath& p = L.paths[o.splinePaths[k]];
                if (!p.points.empty() && glm::distance(p.points.front(), o.slots[i].position) > 1.0f)
                    fail(at("paths", o.splinePaths[k]), "does not start at opponent slot " + std::to_string(i));
            }
            // Counted even when the path is missing or out of range, or the opponents after it
            // would be matched with the wrong paths.
            ++k;
        }

        for (std::size_t s = 0; s < o.switchers.size(); ++s) {
            const int idx = o.switchers[s];
            const std::string f = at("opponents.switchers", s);
            // A switcher names an opponent by spline index, the k of the loop above, not by roster
            // position. It needs both an opponent with that index and a switch list at the same
            // index.
            if (idx >= splines) fail(f, "no spline-path opponent with spline index " + std::to_string(idx));
            else if (idx >= static_cast<int>(o.switches.size()))
                fail("opponents.switches", "no path-switch list for spline index " + std::to_string(idx));
        }
        for (std::size_t k2 = 0; k2 < o.switches.size(); ++k2) {
            // The path this opponent starts on, or -1 when it has none. Waypoints of its switches
            // are measured against this path, not against sw.path, the one it changes to; without
            // a usable path only the sign of the waypoint is checked.
            const int own = k2 < o.splinePaths.size() ? o.splinePaths[k2] : -1;
            for (std::size_t j = 0; j < o.switches[k2].size(); ++j) {
                const PathSwitch& sw = o.switches[k2][j];
                const std::string f = at(at("opponents.switches", k2), j);
                if (sw.path >= static_cast<int>(L.paths.size()))
                    fail(f + ".path", "no path " + std::to_string(sw.path));
                if (sw.waypoint < 0) fail(f + ".waypoint", "must not be negative, is " + std::to_string(sw.waypoint));
                else if (own >= 0 && own < static_cast<int>(L.paths.size()) &&
                         sw.waypoint >= static_cast<int>(L.paths[own].points.size()))
                    fail(f + ".waypoint",
                         "path " + std::to_string(own) + " has no waypoint " + std::to_string(sw.waypoint));
            }
        }

        for (std::size_t p = 0; p < L.paths.size(); ++p) {
            const WaypointPath& path = L.paths[p];
            if (path.points.size() < 2) fail(at("paths", p) + ".points", "a path needs at least two waypoints");
            // Tests the waypoints themselves, not the line between them.
            for (std::size_t j = 0; j < path.points.size(); ++j)
                if (!walkable(path.points[j]))
                    fail(at(at("paths", p) + ".points", j), "lies over open water away from every corridor");
        }
    }

    // Both speeds or neither; the bridge is never slower than the ground (the opponents arm by running at
    // their bridge speed).
    void speeds(const OpponentSlot& s, const std::string& field) {
        // The first test compares whether each speed is set: 4 and 0 fail it, 0 and 0 pass. The
        // second then catches a pair such as 5 and 4; equal speeds are fine.
        if ((s.speedNormal > 0) != (s.speedFast > 0))
            fail(field, "names one of speedNormal and speedFast without the other");
        else if (s.speedFast < s.speedNormal) fail(field + ".speedFast", "is slower than speedNormal");
    }

    void finish() {
        const FinishLine& f = L.finishLine;
        // Spare end places are accepted. The places beyond the racer count are still checked for
        // position below.
        if (static_cast<int>(f.endPlaces.size()) < L.racerCount())
            fail("finishLine.endPlaces", std::to_string(L.racerCount()) + " racers need as many end places, found " +
                                             std::to_string(f.endPlaces.size()));
        for (std::size_t i = 0; i < f.endPlaces.size(); ++i) onIsland(f.endPlaces[i], at("finishLine.endPlaces", i));
        if (L.islandAt(f.volume.center) < 0) fail("finishLine.volume", "is not over any island");
        onIsland(L.marks.playerStart, "marks.playerStart");
        onIsland(L.marks.posEndWin, "marks.posEndWin");
        onIsland(L.marks.posTaget, "marks.posTaget");
        // Just the z values are compared, and equal ones fail as well.
        if (L.marks.posTaget.z <= L.marks.playerStart.z)
            fail("marks.posTaget", "the course runs along +z: the finish target must lie beyond the start");
    }

    void winSteps() {
        // A wrong count is reported, and the steps that do exist are still checked one by one.
        if (static_cast<int>(L.winSteps.size()) != kWinStepCount)
            fail("winSteps", "expected " + std::to_string(kWinStepCount) + " win steps, found " +
                                 std::to_string(L.winSteps.size()));
        for (std::size_t i = 0; i < L.winSteps.size(); ++i) {
            const WinStep& s = L.winSteps[i];
            // The game numbers a step by its place among its siblings, so file order is the numbering.
            if (s.number != static_cast<int>(i) + 1)
                fail(at("winSteps", i) + ".number",
                     "expected " + std::to_string(i + 1) + ", found " + std::to_string(s.number));
            // Strictly higher than the previous step: two steps with equal tops are reported at
            // the second. The first step has nothing to be compared with.
            if (i > 0 && !(s.box.top() > L.winSteps[i - 1].box.top()))
                fail(at("winSteps", i), "must stand higher than the step before it");
            if (L.islandAt(s.box.center) < 0) fail(at("winSteps", i), "is not over any island");
        }
    }

    void planksBeforeGaps() {
        // Counts plank spots by the island they lie on. A spot over no island adds to none;
        // props() has reported it already.
        std::vector<int> planks(L.islands.size(), 0);
        for (const PlankSpot& s : L.plankSpots) {
            const int i = L.islandAt(s.position);
            if (i >= 0) ++planks[i];
        }
        for (std::size_t i = 0; i < L.corridors.size(); ++i) {
            const Corridor& c = L.corridors[i];
            if (!validIsland(c.from)) continue;
            const int need = planksForGap(c.gapLength());
            // Corridors are compared one at a time with the whole stock of the island they start
            // from. If an island offers 5 planks and two corridors leaving it need 4 each, both
            // pass.
            if (planks[c.from] < need)
                fail(at("corridors", i), "a gap of " + fmt(c.gapLength()) + " needs " + std::to_string(need) +
                                             " planks, island " + std::to_string(c.from) + " before it offers " +
                                             std::to_string(planks[c.from]));
        }
    }

    void route() {
        if (!walkableRouteExists(L, L.marks.playerStart, L.marks.posTaget))
            fail("marks.posTaget", "no walkable route from the player's start over islands and corridors");
    }
};

} // namespace

// A breadth-first search over boxes seen from above: two boxes are joined when they overlap or lie
// within the 0.05 margin. It needs no corridor indices, so islands that touch are linked directly.
// Returns false when either point is outside all boxes, and true at once when one box holds both.
bool walkableRouteExists(const LevelData& L, const Vec3& from, const Vec3& to) {
    // Nodes: islands first, then corridors that no path-change obstacle closes.
    std::vector<Box> nodes;
    for (const Island& is : L.islands) nodes.push_back(is.box);
    for (std::size_t i = 0; i < L.corridors.size(); ++i) {
        // One overlapping obstacle closes the whole corridor, even if it covers a small part of
        // it, and the box need not name that corridor. The answer is thus about routes that stay
        // open with all path-change obstacles in place.
        const bool closed =
            std::any_of(L.pathChangeBoxes.begin(), L.pathChangeBoxes.end(),
                        [&](const PathChangeBox& b) { return b.obstacle.overlapsXZ(L.corridors[i].box); });
        // Closed corridors are left out, so past the islands a node's position is not its
        // corridor's index.
        if (!closed) nodes.push_back(L.corridors[i].box);
    }
    std::vector<char> seen(nodes.size(), 0), goal(nodes.size(), 0);
    std::queue<std::size_t> open;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Boxes may overlap at the start point, and the search begins from all that contain it.
        if (nodes[i].containsXZ(from)) {
            seen[i] = 1;
            open.push(i);
        }
        goal[i] = nodes[i].containsXZ(to);
    }
    while (!open.empty()) {
        const std::size_t n = open.front();
        open.pop();
        if (goal[n]) return true;
        for (std::size_t m = 0; m < nodes.size(); ++m)
            if (!seen[m] && nodes[n].overlapsXZ(nodes[m], 0.05f)) {
                // Marked when queued, not when taken out, so a box reached from two neighbours
                // enters the queue once and the search ends.
                seen[m] = 1;
                open.push(m);
            }
    }
    return false;
}

// Adds to problems without clearing it, so findings from loading the file stay in front of those
// from the checks.
void checkLevel(const LevelData& level, const std::string& fileName, std::vector<Problem>& problems) {
    Checker(level, fileName, problems).run();
    checkSplinePaths(level, fileName, problems);
    checkStraightRun(level, fileName, problems);
}

// Checks the level files directly in dir, writes one line per problem and a summary, and returns
// an exit status: 0 when at least one level was found and none failed, otherwise 1.
int runLevelCheck(const std::filesystem::path& dir, std::ostream& out) {
    static const std::regex levelName(R"(Level([0-9]+)\.json)");
    std::map<int, std::filesystem::path> files; // by level number, so the report reads 1, 2, ... 50
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    // The loop is then skipped and no file is listed, so an unreadable directory ends with the
    // summary of 0 levels and status 1.
    if (ec) out << dir.string() << ": cannot be read (" << ec.message() << ")\n";
    for (; !ec && it != end; it.increment(ec)) {
        std::smatch m;
        const std::string name = it->path().filename().string();
        // The whole name must match: "Level12.json" is taken, "OldLevel12.json" is not. std::stoi
        // throws when a number does not fit an int; cutting the digits to six keeps it at 999999
        // or below.
        if (std::regex_match(name, m, levelName)) files[std::stoi(m[1].str().substr(0, 6))] = it->path();
    }

    int ok = 0, failed = 0;
    for (const auto& [number, path] : files) {
        std::vector<Problem> problems;
        const std::string name = path.filename().string();
        // A fresh problem list per file, so one level's findings do not count against the next.
        // The checks need the parsed level and are skipped when loading gave none.
        if (auto level = loadLevelFile(path, problems)) {
            checkLevel(*level, name, problems);
            // The real mesh, as the game will have it: the baked file when it is fresh, else a build.
            std::string error;
            if (auto mesh = navMeshFor(*level, path, nullptr, &error)) checkNavigation(*level, *mesh, name, problems);
            else problems.push_back({name, "", "no navigation mesh can be built (" + error + ")"});
            if (level->number != number)
                problems.push_back(
                    {name, "number",
                     "file name says " + std::to_string(number) + " but number is " + std::to_string(level->number)});
        }
        for (const Problem& p : problems) out << toString(p) << "\n";
        (problems.empty() ? ok : failed) += 1;
    }
    out << "levels " << files.size() << " ok " << ok << " failed " << failed << "\n";
    // Finding no level at all counts as a failure, so a mistyped directory does not look like a
    // pass.
    return (failed > 0 || files.empty()) ? 1 : 0;
}

} // namespace pw::level
