// Reading a level file. Every error names the field by its JSON path ("islands[2].size") and the reason;
// a bad file yields problems and nullopt, never an exception or a crash (the loader is fuzzed).

#include "platform/level/level_data.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace pw::level {
namespace {

using nlohmann::json;

// Turns the text of a level file into a LevelData, or into a list of problems. loadLevelFile
// checks the file and passes its text to parseLevel, which parses the JSON and hands one Reader to
// readGeometry, readProps, readOpponents and readMarks in turn. They fill the same LevelData, and
// each Reader call reports its own problem, so most callers ignore its result. What ties them
// together is the Reader's failed flag: once it is set, parseLevel drops the half-filled level at
// the end.
std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Words for the "found ..." half of a message. Signed, unsigned and floating values all land in
// the default case, so integerValue can report "expected a whole number, found a number" for 1.5.
const char* typeName(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::binary: return "binary data";
    case json::value_t::discarded: return "nothing";
    default: return "a number";
    }
}

// Walks the document, collecting problems instead of stopping at the first one, so that a level author
// sees everything wrong with a file in one run.
class Reader {
public:
    // Keeps a reference to the caller's list, which must therefore outlive the Reader.
    Reader(std::string file, std::vector<Problem>& problems) : file_(std::move(file)), problems_(problems) {}

    // Asks about this Reader only. The problem list belongs to the caller and may already hold
    // entries from another file, so its being non-empty proves nothing about this one.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

    // An empty field stands for the file as a whole. Every problem a Reader method finds goes
    // through here, which keeps the flag and the list in step.
    void fail(const std::string& field, const std::string& reason) {
        failed_ = true;
        problems_.push_back({file_, field, reason});
    }

    // The member `key` of `obj`, or null (with a problem when it is required).
    const json* member(const json& obj, const std::string& path, const char* key, bool required = true) {
        // A member that is present but null counts as found, so it gets past this check and fails
        // the type check of the caller, even for an optional member. The pointer returned points
        // into the document and lasts as long as it does.
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(join(path, key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // False means that `out` was left as it was, so the default of the field being filled
    // survives. For an optional member that is absent this happens without a problem being
    // recorded.
    bool number(const json& obj, const std::string& path, const char* key, float& out, bool required = true) {
        const json* j = member(obj, path, key, required);
        if (!j) return false;
        return numberValue(*j, join(path, key), out);
    }

    bool numberValue(const json& j, const std::string& field, float& out) {
        if (!j.is_number()) {
            fail(field, std::string("expected a number, found ") + typeName(j));
            return false;
        }
        const double v = j.get<double>();
        // The range is checked on the double, before it is narrowed to float. Both 1e6 and -1e6
        // still pass.
        if (!std::isfinite(v) || std::fabs(v) > 1e6) {
            fail(field, "number out of range");
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    // Both bounds are inclusive. `hi` must not be negative, because integerValue converts it to an
    // unsigned type for one of its comparisons.
    bool integer(const json& obj, const std::string& path, const char* key, int& out, int lo, int hi,
                 bool required = true) {
        const json* j = member(obj, path, key, required);
        if (!j) return false;
        return integerValue(*j, join(path, key), out, lo, hi);
    }

    bool integerValue(const json& j, const std::string& field, int& out, int lo, int hi) {
        // Goes by how the number is written: 3 is accepted, while 3.0 is stored as a floating
        // value and refused.
        if (!j.is_number_integer()) {
            fail(field, std::string("expected a whole number, found ") + typeName(j));
            return false;
        }
        // Unsigned values above the signed range read as negative through get<long long>; compare as such.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) {
            fail(field, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
            return false;
        }
        // Large unsigned values have been turned away by now, so this conversion keeps the value.
        // Negative input is stored as signed and reaches the test against `lo` below.
        const long long v = j.get<long long>();
        if (v < lo || v > hi) {
            fail(field, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    bool boolean(const json& obj, const std::string& path, const char* key, bool& out) {
        const json* j = member(obj, path, key);
        if (!j) return false;
        if (!j->is_boolean()) {
            fail(join(path, key), std::string("expected true or false, found ") + typeName(*j));
            return false;
        }
        out = j->get<bool>();
        return true;
    }

    bool string(const json& obj, const std::string& path, const char* key, std::string& out) {
        const json* j = member(obj, path, key);
        if (!j) return false;
        if (!j->is_string()) {
            fail(join(path, key), std::string("expected a string, found ") + typeName(*j));
            return false;
        }
        out = j->get<std::string>();
        return true;
    }

    // Works on a bare value, so it serves both array entries (through array) and named members
    // (through vec3). After a failure `out` may hold some of the new components, so use it only
    // when the result is true.
    bool vec3Value(const json& j, const std::string& field, Vec3& out) {
        if (!j.is_array() || j.size() != 3) {
            fail(field, "expected [x, y, z]");
            return false;
        }
        bool ok = true;
        // numberValue stands before `ok` on purpose: with the operands swapped, && would skip the
        // remaining components after the first bad one. For ["a", 1, "b"] both [0] and [2] are
        // reported.
        for (int i = 0; i < 3; ++i) ok = numberValue(j[i], index(field, i), out[i]) && ok;
        return ok;
    }

    bool vec3(const json& obj, const std::string& path, const char* key, Vec3& out) {
        const json* j = member(obj, path, key);
        return j && vec3Value(*j, join(path, key), out);
    }

    // A box is written as the members "center" and "size" of `obj`.
    bool boxIn(const json& obj, const std::string& path, Box& out) {
        bool ok = vec3(obj, path, "center", out.center);
        // The extents are tested only when all three were read; otherwise the test would judge
        // leftover defaults and add a misleading second problem. It sees the narrowed floats, so a
        // size of 1e-60, which becomes 0 as a float, is refused too.
        if (vec3(obj, path, "size", out.size)) {
            if (!(out.size.x > 0 && out.size.y > 0 && out.size.z > 0)) {
                fail(join(path, "size"), "every extent must be positive");
                ok = false;
            }
        } else {
            ok = false;
        }
        return ok;
    }

    // For a box that is an object of its own under `key`, whereas boxIn reads one whose members
    // sit directly in `obj`. The path grows on the way, giving fields such as
    // "pathChangeBoxes[1].trigger.size".
    bool box(const json& obj, const std::string& path, const char* key, Box& out) {
        const json* j = objectMember(obj, path, key);
        return j && boxIn(*j, join(path, key), out);
    }

    // `required` excuses only an absent member. One that is there with the wrong type is a problem
    // either way.
    const json* objectMember(const json& obj, const std::string& path, const char* key, bool required = true) {
        const json* j = member(obj, path, key, required);
        if (j && !j->is_object()) {
            fail(join(path, key), std::string("expected an object, found ") + typeName(*j));
            return nullptr;
        }
        return j;
    }

    // Calls each(element, elementPath) for every entry of the array `key`, which holds at most `limit`.
    template <class F>
    bool array(const json& obj, const std::string& path, const char* key, std::size_t limit, F&& each,
               bool required = true) {
        const json* j = member(obj, path, key, required);
        // An optional array that is absent counts as success, unlike in member and number, where
        // absence gives false.
        if (!j) return !required;
        const std::string field = join(path, key);
        if (!j->is_array()) {
            fail(field, std::string("expected an array, found ") + typeName(*j));
            return false;
        }
        // Tested before the loop, so an oversized array costs one problem and no calls, however
        // many entries it has.
        if (j->size() > limit) {
            fail(field, std::to_string(j->size()) + " entries, a level holds at most " + std::to_string(limit));
            return false;
        }
        // The result tells only that the array itself was usable. What `each` finds wrong inside
        // an element shows up in failed(), not here.
        for (std::size_t i = 0; i < j->size(); ++i) each((*j)[i], index(field, i));
        return true;
    }

    // Like array, but every element must be an object.
    template <class F>
    bool objects(const json& obj, const std::string& path, const char* key, std::size_t limit, F&& each,
                 bool required = true) {
        return array(
            obj, path, key, limit,
            [&](const json& el, const std::string& elPath) {
                // A wrong element is skipped and the rest are still visited. The list being filled
                // then has fewer entries than the file, which does no harm because the failure
                // recorded here keeps the level from being returned.
                if (!el.is_object()) {
                    fail(elPath, std::string("expected an object, found ") + typeName(el));
                    return;
                }
                each(el, elPath);
            },
            required);
    }

private:
    std::string file_;
    std::vector<Problem>& problems_;
    bool failed_ = false;
};

// Upper bound (1048576) for indices and for the boxing glove count. It limits the number alone:
// nothing in the reader compares an index with the length of the list it refers to.
constexpr int kMaxIndex = 1 << 20;

// The match is exact and case-sensitive, and `out` is untouched on false. The words must stay the
// same as those sideName writes.
bool sideFromString(const std::string& s, Side& out) {
    if (s == "south") out = Side::South;
    else if (s == "north") out = Side::North;
    else if (s == "west") out = Side::West;
    else if (s == "east") out = Side::East;
    else return false;
    return true;
}

// Counterpart of roleName in the writer, so a new role needs a word in both. The caller builds the
// message, since only it knows the field path.
bool roleFromString(const std::string& s, IslandRole& out) {
    if (s == "start") out = IslandRole::Start;
    else if (s == "plain") out = IslandRole::Plain;
    else if (s == "branch") out = IslandRole::Branch;
    else if (s == "finish") out = IslandRole::Finish;
    else return false;
    return true;
}

// Elements are appended even when some of their fields failed, which saves checking each result.
// Entries keep the order of the file, and that order gives meaning to the island and corridor
// indices stored in edges, bridge edges and path-change boxes.
void readGeometry(Reader& r, const json& doc, LevelData& L) {
    r.objects(doc, "", "islands", Limits::islands, [&](const json& el, const std::string& p) {
        Island is;
        r.boxIn(el, p, is.box);
        r.integer(el, p, "theme", is.theme, 0, 3);
        std::string role;
        // The word is looked up only if a string was read, so a missing or mistyped role yields
        // one problem rather than two.
        if (r.string(el, p, "role", role) && !roleFromString(role, is.role))
            r.fail(join(p, "role"), "expected start, plain, branch or finish, found \"" + role + "\"");
        L.islands.push_back(is);
    });
    r.objects(doc, "", "edges", Limits::edges, [&](const json& el, const std::string& p) {
        Edge e;
        r.integer(el, p, "island", e.island, 0, kMaxIndex);
        std::string side;
        if (r.string(el, p, "side", side) && !sideFromString(side, e.side))
            r.fail(join(p, "side"), "expected south, north, west or east, found \"" + side + "\"");
        r.boxIn(el, p, e.box);
        L.edges.push_back(e);
    });
    r.objects(doc, "", "bridgeEdges", Limits::bridgeEdges, [&](const json& el, const std::string& p) {
        BridgeEdge e;
        r.integer(el, p, "island", e.island, 0, kMaxIndex);
        r.integer(el, p, "corridor", e.corridor, 0, kMaxIndex);
        r.boxIn(el, p, e.box);
        L.bridgeEdges.push_back(e);
    });
    // The literal "water" is passed on as the path because the members are read from the nested
    // object; it is what makes a message say "water.surface.center".
    if (const json* w = r.objectMember(doc, "", "water")) {
        r.number(*w, "water", "surfaceHeight", L.water.surfaceHeight);
        r.box(*w, "water", "surface", L.water.surface);
        r.box(*w, "water", "trigger", L.water.trigger);
    }
    r.objects(doc, "", "corridors", Limits::corridors, [&](const json& el, const std::string& p) {
        Corridor c;
        r.boxIn(el, p, c.box);
        r.integer(el, p, "from", c.from, 0, kMaxIndex);
        r.integer(el, p, "to", c.to, 0, kMaxIndex);
        r.boolean(el, p, "mainRoute", c.mainRoute);
        L.corridors.push_back(c);
    });
}

// Same scheme as readGeometry. Hammers and path-change boxes are the two lists here that a file
// may leave out.
void readProps(Reader& r, const json& doc, LevelData& L) {
    r.objects(doc, "", "plankSpots", Limits::plankSpots, [&](const json& el, const std::string& p) {
        PlankSpot s;
        r.vec3(el, p, "position", s.position);
        r.number(el, p, "yaw", s.yaw);
        L.plankSpots.push_back(s);
    });
    if (const json* pk = r.objectMember(doc, "", "pickups")) {
        r.array(*pk, "pickups", "anchors", Limits::pickupAnchors, [&](const json& el, const std::string& p) {
            Vec3 a{0};
            // An anchor has no fields beyond its position, so it is added only when complete. The
            // index in the message still comes from the file, not from the list built here.
            if (r.vec3Value(el, p, a)) L.pickups.anchors.push_back(a);
        });
        r.integer(*pk, "pickups", "boxingGloves", L.pickups.boxingGloves, 0, kMaxIndex);
    }
    // The trailing false makes the list optional: without it the level simply has no hammers. A
    // list that is present must still be well formed.
    r.objects(
        doc, "", "hammers", Limits::hammers,
        [&](const json& el, const std::string& p) {
            Hammer h;
            r.vec3(el, p, "pivot", h.pivot);
            r.number(el, p, "armLength", h.armLength);
            r.vec3(el, p, "headSize", h.headSize);
            r.number(el, p, "degreesPerSecond", h.degreesPerSecond);
            r.number(el, p, "startAngle", h.startAngle);
            L.hammers.push_back(h);
        },
        false);
    r.objects(
        doc, "", "pathChangeBoxes", Limits::pathChangeBoxes,
        [&](const json& el, const std::string& p) {
            PathChangeBox b;
            r.box(el, p, "trigger", b.trigger);
            r.box(el, p, "obstacle", b.obstacle);
            r.integer(el, p, "corridor", b.corridor, 0, kMaxIndex);
            L.pathChangeBoxes.push_back(b);
        },
        false);
}

void readOpponents(Reader& r, const json& doc, LevelData& L) {
    if (const json* o = r.objectMember(doc, "", "opponents")) {
        const std::string op = "opponents";
        r.objects(*o, op, "slots", Limits::opponents, [&](const json& el, const std::string& p) {
            OpponentSlot s;
            r.vec3(el, p, "position", s.position);
            r.number(el, p, "yaw", s.yaw);
            // Both speeds may be left out, and the slot then keeps its default. The writer omits
            // them when neither is above zero, so requiring them here would refuse files it
            // produces.
            r.integer(el, p, "speedNormal", s.speedNormal, 0, kMaxOpponentSpeed, false);
            r.integer(el, p, "speedFast", s.speedFast, 0, kMaxOpponentSpeed, false);
            L.opponents.slots.push_back(s);
        });
        r.array(*o, op, "roster", Limits::opponents, [&](const json& el, const std::string& p) {
            // Comparing a json value with a string literal is simply false for other types, so a
            // number or null in the roster falls through to the problem below without a separate
            // type check.
            if (el == "pathFinding") L.opponents.roster.push_back(OpponentKind::PathFinding);
            else if (el == "spline") L.opponents.roster.push_back(OpponentKind::SplinePath);
            else r.fail(p, "expected \"pathFinding\" or \"spline\"");
        });
        // Shared by the two plain lists of indices. An entry that fails is left out, which would
        // shift the later ones, but the level is discarded in that case anyway.
        auto ints = [&](const char* key, std::size_t limit, std::vector<int>& out) {
            r.array(*o, op, key, limit, [&](const json& el, const std::string& p) {
                int v = 0;
                if (r.integerValue(el, p, v, 0, kMaxIndex)) out.push_back(v);
            });
        };
        ints("splinePaths", Limits::opponents, L.opponents.splinePaths);
        ints("switchers", Limits::opponents, L.opponents.switchers);
        // A list of lists. Reader::array fetches its array by key from an object, so the inner
        // arrays, which have no key, repeat its type and size checks by hand.
        r.array(*o, op, "switches", Limits::switchLists, [&](const json& list, const std::string& lp) {
            // The inner list is added before it is checked, so lists keep their positions and an
            // empty one still takes its place. The reference stays valid because nothing else is
            // added to `switches` during this call.
            auto& out = L.opponents.switches.emplace_back();
            if (!list.is_array()) {
                r.fail(lp, std::string("expected an array, found ") + typeName(list));
                return;
            }
            if (list.size() > Limits::switchesPerList) {
                r.fail(lp, std::to_string(list.size()) + " entries, a level holds at most " +
                               std::to_string(Limits::switchesPerList));
                return;
            }
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string p = index(lp, i);
                if (!list[i].is_object()) {
                    r.fail(p, std::string("expected an object, found ") + typeName(list[i]));
                    // Goes on to the next entry, so several bad entries of one list are reported
                    // together.
                    continue;
                }
                PathSwitch s;
                r.integer(list[i], p, "waypoint", s.waypoint, 0, kMaxIndex);
                r.integer(list[i], p, "path", s.path, 0, kMaxIndex);
                out.push_back(s);
            }
        });
    }
    // Paths stand at the top level of the document, not under "opponents".
    r.objects(doc, "", "paths", Limits::paths, [&](const json& el, const std::string& p) {
        WaypointPath wp;
        r.string(el, p, "name", wp.name);
        r.array(el, p, "points", Limits::pathPoints, [&](const json& pt, const std::string& pp) {
            Vec3 v{0};
            if (r.vec3Value(pt, pp, v)) wp.points.push_back(v);
        });
        L.paths.push_back(std::move(wp));
    });
}

// All members read here are required. The keys must match those toJson writes letter for letter,
// since a key spelled differently is reported as missing.
void readMarks(Reader& r, const json& doc, LevelData& L) {
    if (const json* m = r.objectMember(doc, "", "marks")) {
        r.vec3(*m, "marks", "playerStart", L.marks.playerStart);
        r.vec3(*m, "marks", "posEndWin", L.marks.posEndWin);
        r.vec3(*m, "marks", "vectorStep", L.marks.vectorStep);
        r.vec3(*m, "marks", "posCameraLose", L.marks.posCameraLose);
        r.vec3(*m, "marks", "posTagetEnd", L.marks.posTagetEnd);
        r.vec3(*m, "marks", "posTaget", L.marks.posTaget);
        r.vec3(*m, "marks", "standingsPoint", L.marks.standingsPoint);
    }
    if (const json* f = r.objectMember(doc, "", "finishLine")) {
        r.box(*f, "finishLine", "volume", L.finishLine.volume);
        r.array(*f, "finishLine", "endPlaces", Limits::endPlaces, [&](const json& el, const std::string& p) {
            Vec3 v{0};
            if (r.vec3Value(el, p, v)) L.finishLine.endPlaces.push_back(v);
        });
        r.vec3(*f, "finishLine", "peopleWinFacing", L.finishLine.peopleWinFacing);
    }
    r.objects(doc, "", "winSteps", Limits::winSteps, [&](const json& el, const std::string& p) {
        WinStep s;
        // Numbering starts at 1, so 0 is refused, and kWinStepCount itself is allowed.
        r.integer(el, p, "number", s.number, 1, kWinStepCount);
        r.boxIn(el, p, s.box);
        L.winSteps.push_back(s);
    });
}

} // namespace

// Problems are appended to the list, never cleared. A level comes back only if this call recorded
// none; otherwise the caller gets nullopt and the reasons.
std::optional<LevelData> parseLevel(const std::string& jsonText, const std::string& fileName,
                                    std::vector<Problem>& problems) {
    Reader r(fileName, problems);
    json doc;
    try {
        // Syntax errors arrive as parse_error. Other failures have their own types, such as
        // out_of_range for a number like 1e999, and reach the second handler, which must come
        // after the more specific one.
        doc = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        // e.what() carries the byte offset, which is what an author needs to find a truncated file's end.
        r.fail("", std::string("not valid JSON (") + e.what() + ")");
        return std::nullopt;
    } catch (const std::exception& e) {
        r.fail("", std::string("cannot be read (") + e.what() + ")");
        return std::nullopt;
    }
    // Without this test a top-level array or number would produce a "missing" problem for every
    // required member instead of the one real reason.
    if (!doc.is_object()) {
        r.fail("", std::string("expected a JSON object at the top, found ") + typeName(doc));
        return std::nullopt;
    }

    LevelData L;
    try {
        int format = 0;
        // A wrong version does not stop the reading, so the problems of the remaining fields are
        // listed along with it.
        if (r.integer(doc, "", "format", format, 0, 1 << 20) && format != kFormatVersion)
            r.fail("format", "version " + std::to_string(format) + " is not supported (this game reads " +
                                 std::to_string(kFormatVersion) + ")");
        r.string(doc, "", "name", L.name);
        r.integer(doc, "", "number", L.number, 1, 1000);
        // Read by hand because a seed may use all 64 bits while integer() yields an int. The
        // parser stores whole numbers from 0 up to 18446744073709551615 as unsigned; -1, 1.5 and
        // anything larger are stored otherwise and refused.
        if (const json* s = r.member(doc, "", "seed", false)) {
            if (s->is_number_unsigned()) L.seed = s->get<std::uint64_t>();
            else r.fail("seed", "expected a whole number of zero or more");
        }
        r.integer(doc, "", "themeSlot", L.themeSlot, 0, 1000, false);
        r.number(doc, "", "revealTime", L.revealTime);
        readGeometry(r, doc, L);
        readProps(r, doc, L);
        readOpponents(r, doc, L);
        readMarks(r, doc, L);
    } catch (const std::exception& e) {
        // The reader checks every type before it converts, so this is a guard for what we did not foresee.
        r.fail("", std::string("cannot be read (") + e.what() + ")");
    }
    // The one place where collected failures take effect. The read functions rely on it when they
    // keep going with incomplete elements.
    if (r.failed()) return std::nullopt;
    return L;
}

// Problems carry the file name without its directory. The file is opened in binary mode so that
// the text has the same bytes as on disk and parse offsets match it.
std::optional<LevelData> loadLevelFile(const std::filesystem::path& file, std::vector<Problem>& problems) {
    const std::string name = file.filename().string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.push_back({name, "", "cannot be opened"});
        return std::nullopt;
    }
    std::error_code ec;
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory. If the size cannot be determined, ec is set and reading goes ahead.
    if (const auto bytes = std::filesystem::file_size(file, ec); !ec && bytes > Limits::fileBytes) {
        problems.push_back(
            {name, "",
             std::to_string(bytes) + " bytes, a level file holds at most " + std::to_string(Limits::fileBytes)});
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives an empty string here, which parseLevel then reports as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) {
        problems.push_back({name, "", "cannot be read"});
        return std::nullopt;
    }
    return parseLevel(text.str(), name, problems);
}

} // namespace pw::level
