// Writing a level as JSON, in the layout level_read.cpp expects. Used by the level generator; numbers are
// rounded to millimetres so that regenerated files differ only where the level really changed.

#include "platform/level/level_data.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pw::level {
namespace {

using json = nlohmann::ordered_json;

// Builds the JSON text of a level in two steps. toJson copies the LevelData into an ordered
// document, using small helpers for points, boxes and enum words, and pretty then turns that
// document into indented text. Members come out in the order they are added, because ordered_json
// does not sort its keys, so moving an assignment changes every generated file. Keys and enum
// words must match what the reader looks up.
double mm(float v) {
    // Rounding in double also removes float noise: 0.1f widens to 0.10000000149, becomes 100 after
    // scaling and rounding, and is written as 0.1.
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    // A value like -0.0004 rounds to -0.0, which compares equal to 0.0 and is replaced by the
    // positive zero.
    return r == 0.0 ? 0.0 : r; // no "-0.0" in the files
}
json vec(const Vec3& v) { return json::array({mm(v.x), mm(v.y), mm(v.z)}); }
// A braced list in which every item is a pair starting with a string becomes a JSON object, not an
// array; the literals in toJson rely on this too.
json box(const Box& b) { return json{{"center", vec(b.center)}, {"size", vec(b.size)}}; }
// Adds the two members to an existing object, the form Reader::boxIn reads; box makes the separate
// object Reader::box expects. Using the wrong one leaves the reader with missing fields.
void boxInto(json& j, const Box& b) {
    j["center"] = vec(b.center);
    j["size"] = vec(b.size);
}

const char* sideName(Side s) {
    switch (s) {
    case Side::South: return "south";
    case Side::North: return "north";
    case Side::West: return "west";
    case Side::East: return "east";
    }
    // Reached only by a value outside the cases above; it still yields a word the reader accepts.
    return "south";
}

const char* roleName(IslandRole r) {
    switch (r) {
    case IslandRole::Start: return "start";
    case IslandRole::Plain: return "plain";
    case IslandRole::Branch: return "branch";
    case IslandRole::Finish: return "finish";
    }
    return "plain";
}

// Short values (a point, a plank spot) go on one line, longer ones are spread out: the files stay small
// and still read well in a diff.
void pretty(const json& j, int indent, std::string& out) {
    // The length is that of the value alone, without indentation, key or comma, so a finished line
    // can exceed 96 characters. A long string also stays whole, as only arrays and objects can be
    // split.
    const std::string flat = j.dump();
    if (!j.is_structured() || flat.size() <= 96) {
        out += flat;
        return;
    }
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    std::size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out.append(indent + 1, ' ');
        // Only objects have keys; asking an array iterator for one throws. Dumping the key as a
        // JSON string adds its quotes and any escapes.
        if (object) out += json(it.key()).dump() + ": ";
        pretty(*it, indent + 1, out);
        // JSON allows no comma after the last entry, so that one gets just the line break.
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out.append(indent, ' ');
    out += object ? '}' : ']';
}

} // namespace

// The level name and path names must be valid UTF-8, because dump throws on anything else.
std::string toJson(const LevelData& L) {
    json doc = json::object();
    doc["format"] = kFormatVersion;
    doc["name"] = L.name;
    doc["number"] = L.number;
    doc["seed"] = L.seed;
    doc["themeSlot"] = L.themeSlot;
    doc["revealTime"] = mm(L.revealTime);

    // Lists start as explicit arrays. A default json is null and would stay null for an empty
    // list, which the reader refuses as "expected an array, found null".
    json islands = json::array();
    for (const Island& is : L.islands) {
        json j;
        boxInto(j, is.box);
        j["theme"] = is.theme;
        j["role"] = roleName(is.role);
        islands.push_back(j);
    }
    doc["islands"] = islands;

    json edges = json::array();
    for (const Edge& e : L.edges) {
        json j{{"island", e.island}, {"side", sideName(e.side)}};
        boxInto(j, e.box);
        edges.push_back(j);
    }
    doc["edges"] = edges;

    json bridgeEdges = json::array();
    for (const BridgeEdge& e : L.bridgeEdges) {
        json j{{"island", e.island}, {"corridor", e.corridor}};
        boxInto(j, e.box);
        bridgeEdges.push_back(j);
    }
    doc["bridgeEdges"] = bridgeEdges;

    doc["water"] = {{"surfaceHeight", mm(L.water.surfaceHeight)},
                    {"surface", box(L.water.surface)},
                    {"trigger", box(L.water.trigger)}};

    json corridors = json::array();
    for (const Corridor& c : L.corridors) {
        json j;
        boxInto(j, c.box);
        j["from"] = c.from;
        j["to"] = c.to;
        j["mainRoute"] = c.mainRoute;
        corridors.push_back(j);
    }
    doc["corridors"] = corridors;

    json spots = json::array();
    for (const PlankSpot& s : L.plankSpots) spots.push_back({{"position", vec(s.position)}, {"yaw", mm(s.yaw)}});
    doc["plankSpots"] = spots;

    json anchors = json::array();
    for (const Vec3& a : L.pickups.anchors) anchors.push_back(vec(a));
    doc["pickups"] = {{"anchors", anchors}, {"boxingGloves", L.pickups.boxingGloves}};

    json hammers = json::array();
    for (const Hammer& h : L.hammers)
        hammers.push_back({{"pivot", vec(h.pivot)},
                           {"armLength", mm(h.armLength)},
                           {"headSize", vec(h.headSize)},
                           {"degreesPerSecond", mm(h.degreesPerSecond)},
                           {"startAngle", mm(h.startAngle)}});
    doc["hammers"] = hammers;

    json boxes = json::array();
    for (const PathChangeBox& b : L.pathChangeBoxes)
        boxes.push_back({{"trigger", box(b.trigger)}, {"obstacle", box(b.obstacle)}, {"corridor", b.corridor}});
    doc["pathChangeBoxes"] = boxes;

    json slots = json::array();
    for (const OpponentSlot& s : L.opponents.slots) {
        json slot = {{"position", vec(s.position)}, {"yaw", mm(s.yaw)}};
        // The speeds are written as a pair: 0 and 7 writes both, while 0 and 0 writes neither and
        // the reader keeps the slot's defaults.
        if (s.speedNormal > 0 || s.speedFast > 0) {
            slot["speedNormal"] = s.speedNormal;
            slot["speedFast"] = s.speedFast;
        }
        slots.push_back(slot);
    }
    json roster = json::array();
    // Every kind other than PathFinding is written as "spline", so a new kind needs its own word
    // here and in readOpponents.
    for (OpponentKind k : L.opponents.roster)
        roster.push_back(k == OpponentKind::PathFinding ? "pathFinding" : "spline");
    json switches = json::array();
    // Empty lists are written as [] instead of being skipped, so the later ones keep their index.
    for (const auto& list : L.opponents.switches) {
        json l = json::array();
        for (const PathSwitch& s : list) l.push_back({{"waypoint", s.waypoint}, {"path", s.path}});
        switches.push_back(l);
    }
    doc["opponents"] = {{"slots", slots},
                        {"roster", roster},
                        {"splinePaths", L.opponents.splinePaths},
                        {"switchers", L.opponents.switchers},
                        {"switches", switches}};

    json paths = json::array();
    for (const WaypointPath& p : L.paths) {
        json pts = json::array();
        for (const Vec3& v : p.points) pts.push_back(vec(v));
        paths.push_back({{"name", p.name}, {"points", pts}});
    }
    doc["paths"] = paths;

    const Marks& m = L.marks;
    // Keys repeat the field names exactly, posTagetEnd and posTaget included; a spelling changed
    // here alone would make readMarks report a missing member.
    doc["marks"] = {{"playerStart", vec(m.playerStart)},      {"posEndWin", vec(m.posEndWin)},
                    {"vectorStep", vec(m.vectorStep)},        {"posCameraLose", vec(m.posCameraLose)},
                    {"posTagetEnd", vec(m.posTagetEnd)},      {"posTaget", vec(m.posTaget)},
                    {"standingsPoint", vec(m.standingsPoint)}};

    json ends = json::array();
    for (const Vec3& e : L.finishLine.endPlaces) ends.push_back(vec(e));
    doc["finishLine"] = {{"volume", box(L.finishLine.volume)},
                         {"endPlaces", ends},
                         {"peopleWinFacing", vec(L.finishLine.peopleWinFacing)}};

    json steps = json::array();
    for (const WinStep& s : L.winSteps) {
        json j{{"number", s.number}};
        boxInto(j, s.box);
        steps.push_back(j);
    }
    doc["winSteps"] = steps;

    std::string out;
    // Starts at indent 0; each nested level adds one space.
    pretty(doc, 0, out);
    return out + "\n";
}

} // namespace pw::level
