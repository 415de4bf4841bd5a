// The shipped levels, the level loader's errors and the level checker.

#include "platform/level/level_data.h"
#include "platform/level/level_nav.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace pw::level {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kLevelDir = fs::path(PLANKWAY_ASSET_DIR) / "levels";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

LevelData loadShipped(int n) {
    std::vector<Problem> problems;
    auto level = loadLevelFile(kLevelDir / ("Level" + std::to_string(n) + ".json"), problems);
    EXPECT_TRUE(problems.empty()) << toString(problems.front());
    return level.value_or(LevelData{});
}

// A fresh temporary folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("plankway_level_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// ---------------------------------------------------------------------------------------------------
// The fifty shipped levels
// ---------------------------------------------------------------------------------------------------

TEST(ShippedLevels, AllFiftyParseAndPassTheirCheck) {
    std::ostringstream out;
    const int status = runLevelCheck(kLevelDir, out);
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_EQ(out.str(), "levels 50 ok 50 failed 0\n");
}

TEST(ShippedLevels, WriterReproducesTheFileItRead) {
    // Reader and writer must agree field by field, or regenerated levels would lose data silently.
    for (int n : {1, 17, 50}) {
        const std::string text = readFile(kLevelDir / ("Level" + std::to_string(n) + ".json"));
        std::vector<Problem> problems;
        auto level = parseLevel(text, "x.json", problems);
        ASSERT_TRUE(level) << n;
        EXPECT_EQ(toJson(*level), text) << "Level" << n;
    }
}

TEST(ShippedLevels, DifficultyRisesFromLevelOneToFifty) {
    const LevelData first = loadShipped(1);
    EXPECT_GE(first.islands.size(), 2u);
    EXPECT_LE(first.islands.size(), 3u);
    EXPECT_EQ(first.opponents.roster.size(), 3u);
    EXPECT_TRUE(first.hammers.empty());

    std::size_t prevOpponents = 0;
    float firstLength = 0, lastLength = 0, firstWidestGap = 0, lastWidestGap = 0;
    int firstHammerLevel = 0, branchedLevels = 0;
    for (int n = 1; n <= 50; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        const LevelData L = loadShipped(n);
        EXPECT_GE(L.opponents.roster.size(), prevOpponents);
        EXPECT_LE(L.opponents.roster.size(), 7u);
        prevOpponents = L.opponents.roster.size();
        if (!L.hammers.empty() && firstHammerLevel == 0) firstHammerLevel = n;
        const bool forks =
            std::any_of(L.corridors.begin(), L.corridors.end(), [](const Corridor& c) { return !c.mainRoute; });
        if (forks && !L.opponents.switchers.empty()) ++branchedLevels;
        float widest = 0;
        for (const Corridor& c : L.corridors) widest = std::max(widest, c.gapLength());
        const float length = L.marks.posTaget.z - L.marks.playerStart.z;
        if (n == 1) firstLength = length, firstWidestGap = widest;
        if (n == 50) lastLength = length, lastWidestGap = widest;
    }
    EXPECT_EQ(prevOpponents, 7u);
    EXPECT_GE(firstHammerLevel, 8);
    EXPECT_LE(firstHammerLevel, 12);
    EXPECT_GE(branchedLevels, 25);
    EXPECT_GT(lastLength, 3 * firstLength);
    EXPECT_GT(lastWidestGap, 1.5f * firstWidestGap);
}

TEST(ShippedLevels, GeneratorRebuildsTheCommittedFiles) {
    const fs::path tool = fs::path(PLANKWAY_BINARY_DIR) / "levelgen";
    if (!fs::exists(tool)) GTEST_SKIP() << "levelgen not built";
    TempDir dir;
    for (int n : {1, 26, 50}) {
        const std::string cmd = tool.string() + " --only " + std::to_string(n) + " --out " + dir.path().string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string name = "Level" + std::to_string(n) + ".json";
        EXPECT_EQ(readFile(dir.path() / name), readFile(kLevelDir / name))
            << name << " is stale: run levelgen and commit the result";
        const std::string nav = "Level" + std::to_string(n) + ".nav";
        EXPECT_EQ(readFile(dir.path() / nav), readFile(kLevelDir / nav)) << nav << " is stale";
    }
}

// ---------------------------------------------------------------------------------------------------
// Broken files: each reports file, field and reason
// ---------------------------------------------------------------------------------------------------

struct BrokenCase {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* field;
    const char* reason; // a part of the reason
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenLevel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, IsReportedWithFieldAndReason) {
    const BrokenCase& c = GetParam();
    json doc = json::parse(readFile(kLevelDir / "Level1.json"));
    c.breakIt(doc);
    std::vector<Problem> problems;
    if (auto level = parseLevel(doc.dump(), "Level1.json", problems)) checkLevel(*level, "Level1.json", problems);
    ASSERT_FALSE(problems.empty());
    std::string all;
    bool found = false;
    for (const Problem& p : problems) {
        all += toString(p) + "\n";
        EXPECT_EQ(p.file, "Level1.json");
        found = found || (p.field == c.field && p.reason.find(c.reason) != std::string::npos);
    }
    EXPECT_TRUE(found) << "expected " << c.field << ": ..." << c.reason << "...\ngot:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevel,
    ::testing::Values(
        BrokenCase{"missing field", [](json& j) { j.erase("winSteps"); }, "winSteps", "missing"},
        BrokenCase{"missing nested field", [](json& j) { j["marks"].erase("posTaget"); }, "marks.posTaget", "missing"},
        BrokenCase{"wrong type", [](json& j) { j["islands"][1]["size"] = "big"; }, "islands[1].size",
                   "expected [x, y, z]"},
        BrokenCase{"negative size", [](json& j) { j["islands"][0]["size"][2] = -1; }, "islands[0].size", "positive"},
        BrokenCase{"unknown roster kind", [](json& j) { j["opponents"]["roster"][0] = "flying"; },
                   "opponents.roster[0]", "expected \"pathFinding\" or \"spline\""},
        BrokenCase{"newer format", [](json& j) { j["format"] = 2; }, "format", "not supported"},
        BrokenCase{"roster disagrees with slots", [](json& j) { j["opponents"]["slots"].erase(0); }, "opponents.roster",
                   "has 3 entries but opponents.slots has 2"},
        BrokenCase{"too few end places",
                   [](json& j) {
                       auto& e = j["finishLine"]["endPlaces"];
                       e.erase(e.begin() + 3, e.end());
                   },
                   "finishLine.endPlaces", "4 racers need as many end places, found 3"},
        BrokenCase{"more racers than the rank board has rows",
                   [](json& j) {
                       auto& o = j["opponents"];
                       while (o["slots"].size() < 8) {
                           o["slots"].push_back(o["slots"][0]);
                           o["roster"].push_back("pathFinding");
                       }
                   },
                   "opponents.roster", "9 racers, the rank board has rows for 8"},
        BrokenCase{"fourteen win steps", [](json& j) { j["winSteps"].erase(14); }, "winSteps",
                   "expected 15 win steps, found 14"},
        BrokenCase{"win steps out of order", [](json& j) { std::swap(j["winSteps"][3], j["winSteps"][4]); },
                   "winSteps[3].number", "expected 4, found 5"},
        BrokenCase{"spline opponent without a path", [](json& j) { j["opponents"]["splinePaths"] = json::array(); },
                   "opponents.splinePaths", "1 spline-path opponents need as many paths, found 0"},
        BrokenCase{"switcher without a switch list",
                   [](json& j) {
                       j["opponents"]["switchers"] = {0};
                       j["opponents"]["switches"] = json::array();
                   },
                   "opponents.switches", "no path-switch list for spline index 0"},
        BrokenCase{"switch beyond its path",
                   [](json& j) {
                       j["opponents"]["switches"][0] = {{{"waypoint", 99}, {"path", 0}}};
                   },
                   "opponents.switches[0][0].waypoint", "has no waypoint 99"},
        BrokenCase{"too few planks before a gap",
                   [](json& j) {
                       auto& s = j["plankSpots"];
                       json kept = json::array();
                       for (auto& p : s)
                           if (p["position"][2].get<float>() > 16) kept.push_back(p); // drop the start island's
                       s = kept;
                   },
                   "corridors[0]", "planks, island 0 before it offers 0"},
        BrokenCase{"no route to the finish", [](json& j) { j["corridors"][1]["center"][0] = 100.0; }, "marks.posTaget",
                   "no walkable route"},
        BrokenCase{"island floating above the water", [](json& j) { j["islands"][1]["center"][1] = 0.0; }, "islands[1]",
                   "top must lie at height 0"},
        BrokenCase{"waypoint over open water",
                   [](json& j) {
                       j["paths"][0]["points"][2] = {30.0, 0.0, 17.5};
                   },
                   "paths[0].points[2]", "open water"},
        BrokenCase{"spline path ending short of the finish", [](json& j) { j["paths"][0]["points"].erase(9); },
                   "paths[0]", "short of the finish target"},
        BrokenCase{"spline path running past the planks",
                   [](json& j) {
                       // Level 1's spline path crosses the start island right of x -0.3: take those planks.
                       json kept = json::array();
                       for (auto& p : j["plankSpots"])
                           if (p["position"][2].get<float>() > 15.8f || p["position"][0].get<float>() < -1.3f)
                               kept.push_back(p);
                       j["plankSpots"] = kept;
                   },
                   "paths[0]", "with 0 planks, the crossing needs 7"},
        BrokenCase{"switch path away from its waypoint",
                   [](json& j) {
                       json tail = json::array();
                       for (std::size_t i = 4; i < j["paths"][0]["points"].size(); ++i)
                           tail.push_back(j["paths"][0]["points"][i]);
                       j["paths"].push_back({{"name", "spline0-fork0"}, {"points", tail}});
                       j["opponents"]["switchers"] = {0};
                       j["opponents"]["switches"][0] = {{{"waypoint", 2}, {"path", 1}}};
                   },
                   "paths[1]", "does not start at waypoint 2 of path 0"},
        BrokenCase{"name and number disagree", [](json& j) { j["number"] = 2; }, "name",
                   "\"Level1\" does not match number 2"},
        BrokenCase{"opponents revealed after GO!", [](json& j) { j["revealTime"] = 1.6; }, "revealTime",
                   "outlasts the countdown"},
        BrokenCase{"a speed without its pair", [](json& j) { j["opponents"]["slots"][0].erase("speedFast"); },
                   "opponents.slots[0]", "names one of speedNormal and speedFast"},
        BrokenCase{"slower on a bridge than on the ground",
                   [](json& j) { j["opponents"]["slots"][0]["speedFast"] = 3; }, "opponents.slots[0].speedFast",
                   "slower than speedNormal"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(LevelLoader, TruncatedFileIsNotValidJson) {
    const std::string text = readFile(kLevelDir / "Level1.json");
    std::vector<Problem> problems;
    EXPECT_FALSE(parseLevel(text.substr(0, text.size() / 2), "Level1.json", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "");
    EXPECT_NE(problems[0].reason.find("not valid JSON"), std::string::npos) << problems[0].reason;
}

TEST(LevelLoader, CorruptedBytesNeverThrowAndAlwaysExplain) {
    // A cheap, deterministic cousin of the fuzz target: cut and flip the file at many places.
    const std::string text = readFile(kLevelDir / "Level1.json");
    for (std::size_t at = 0; at < text.size(); at += 37) {
        for (int variant = 0; variant < 3; ++variant) {
            std::string bad = text;
            if (variant == 0) bad.resize(at);
            if (variant == 1) bad[at] = static_cast<char>(bad[at] ^ 0x5a);
            if (variant == 2) bad.insert(at, "\"x\":");
            std::vector<Problem> problems;
            std::optional<LevelData> level;
            ASSERT_NO_THROW(level = parseLevel(bad, "f.json", problems)) << at;
            if (!level) EXPECT_FALSE(problems.empty()) << "rejected without a reason at " << at;
            else ASSERT_NO_THROW(checkLevel(*level, "f.json", problems));
        }
    }
}

TEST(LevelLoader, UnreadableFileIsAProblemNotACrash) {
    std::vector<Problem> problems;
    EXPECT_FALSE(loadLevelFile("/nonexistent/Level3.json", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(toString(problems[0]), "Level3.json: cannot be opened");
}

TEST(LevelCheckCommand, ReportsOneLinePerProblemThenTheSummary) {
    TempDir dir;
    const std::string good = readFile(kLevelDir / "Level1.json");
    json broken = json::parse(readFile(kLevelDir / "Level2.json"));
    broken["winSteps"].erase(0);
    writeFile(dir.path() / "Level1.json", good);
    writeFile(dir.path() / "Level2.json", broken.dump());
    writeFile(dir.path() / "Level3.json", good.substr(0, 100));
    writeFile(dir.path() / "notes.txt", "not a level");

    std::ostringstream out;
    EXPECT_EQ(runLevelCheck(dir.path(), out), 1);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "levels 3 ok 1 failed 2");
    // Level2 lost step 1, so the first problem is the count, then every step is one number off.
    EXPECT_EQ(lines[0], "Level2.json: winSteps: expected 15 win steps, found 14");
    EXPECT_EQ(lines[1], "Level2.json: winSteps[0].number: expected 1, found 2");
    EXPECT_EQ(lines[lines.size() - 2].rfind("Level3.json: not valid JSON", 0), 0u) << lines[lines.size() - 2];
    // Level 3's own file name but level 1's number inside is caught as well.
    std::ostringstream out2;
    writeFile(dir.path() / "Level3.json", good);
    runLevelCheck(dir.path(), out2);
    EXPECT_NE(out2.str().find("Level3.json: number: file name says 3 but number is 1"), std::string::npos)
        << out2.str();
}

TEST(LevelCheckCommand, EmptyOrMissingFolderFails) {
    TempDir dir;
    std::ostringstream out;
    EXPECT_EQ(runLevelCheck(dir.path(), out), 1);
    EXPECT_EQ(out.str(), "levels 0 ok 0 failed 0\n");
    std::ostringstream missing;
    EXPECT_EQ(runLevelCheck(dir.path() / "nothing", missing), 1);
    EXPECT_EQ(missing.str().rfind("levels 0 ok 0 failed 0\n"), missing.str().size() - 23);
}

// ---------------------------------------------------------------------------------------------------
// Navigation over the shipped levels
// ---------------------------------------------------------------------------------------------------

TEST(LevelNavigation, BakedMeshesAreFreshAndMatchTheLevels) {
    // A stale or missing .nav makes the game build the mesh during the level build, with a warning.
    for (int n : {1, 25, 50}) {
        const fs::path file = kLevelDir / ("Level" + std::to_string(n) + ".json");
        const LevelData L = loadShipped(n);
        std::string error;
        auto baked = NavMesh::load(navFileFor(file), &error);
        ASSERT_TRUE(baked) << "Level" << n << ": " << error;
        auto built = NavMesh::build(navGeometry(L), &error);
        ASSERT_TRUE(built) << error;
        EXPECT_EQ(baked->polygonCount(), built->polygonCount()) << "Level" << n << ".nav is stale: run levelgen";
        EXPECT_EQ(baked->dataSize(), built->dataSize()) << "Level" << n << ".nav is stale: run levelgen";
    }
}

// The game loads a bake only when it was made from the geometry the game reads from the level file.
TEST(LevelNavigation, EveryBakeWasMadeFromTheLevelAsTheGameReadsIt) {
    for (int n = 1; n <= 50; ++n) {
        const fs::path file = kLevelDir / ("Level" + std::to_string(n) + ".json");
        std::string error;
        auto baked = NavMesh::load(navFileFor(file), &error);
        ASSERT_TRUE(baked) << "Level" << n << ": " << error;
        EXPECT_EQ(baked->sourceFingerprint(), geometryFingerprint(navGeometry(loadShipped(n))))
            << "Level" << n << ".nav is stale: run levelgen";
    }
}

TEST(LevelNavigation, PathChangeObstacleClosesTheShortcutUntilHidden) {
    // The first shipped fork with a closed middle island added between its sides: a path-finding opponent
    // on the island before the fork must go round by a side island while the obstacle stands, and through
    // the middle once it is hidden. (The shipped levels close no middle island this way: a player would
    // run through it.)
    int n = 1;
    LevelData L;
    auto side = L.corridors.end();
    for (; n <= 50; ++n) {
        L = loadShipped(n);
        side = std::find_if(L.corridors.begin(), L.corridors.end(), [](const Corridor& c) { return !c.mainRoute; });
        if (side != L.corridors.end()) break;
    }
    ASSERT_LE(n, 50) << "no level has a fork";
    const int before = side->from, branch = side->to;
    const auto out =
        std::find_if(L.corridors.begin(), L.corridors.end(), [&](const Corridor& c) { return c.from == branch; });
    ASSERT_NE(out, L.corridors.end());
    const int after = out->to;
    Island middle = L.islands[static_cast<std::size_t>(branch)];
    middle.box.center.x = 0;
    middle.box.size.x = 4;
    L.islands.push_back(middle);
    const int mid = static_cast<int>(L.islands.size()) - 1;
    Corridor in = *side, on = *out;
    in.box.center.x = on.box.center.x = 0;
    in.to = mid, on.from = mid, on.to = after;
    in.mainRoute = on.mainRoute = false;
    L.corridors.push_back(in);
    L.corridors.push_back(on);
    PathChangeBox box;
    box.corridor = static_cast<int>(L.corridors.size()) - 2;
    box.obstacle = {Vec3(0, 0.5f, in.box.center.z), Vec3(in.box.size.x + 0.4f, 1, in.box.size.z)};
    L.pathChangeBoxes.push_back(box);
    const Corridor& shortcut = L.corridors[static_cast<std::size_t>(box.corridor)];
    const Vec3 from(0, 0, L.islands[static_cast<std::size_t>(before)].box.min().z + 2.5f);
    std::string error;
    auto mesh = NavMesh::build(navGeometry(L), &error);
    ASSERT_TRUE(mesh) << error;

    auto crossesShortcut = [&](const std::vector<Vec3>& corners) {
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const Vec3 a = corners[i - 1], b = corners[i];
            const float z = shortcut.box.center.z;
            if ((a.z - z) * (b.z - z) > 0) continue; // this leg does not reach the corridor's middle
            const float t = (z - a.z) / (b.z - a.z);
            if (shortcut.box.containsXZ(a + (b - a) * t)) return true;
        }
        return false;
    };
    std::vector<Vec3> corners;
    mesh->setBlocked({box.obstacle.center, box.obstacle.size}, true);
    ASSERT_TRUE(mesh->findPath(from, L.marks.posTaget, corners)) << "Level" << n;
    EXPECT_FALSE(crossesShortcut(corners)) << "Level" << n << ": the closed corridor is still walked";
    mesh->setBlocked({box.obstacle.center, box.obstacle.size}, false);
    ASSERT_TRUE(mesh->findPath(from, L.marks.posTaget, corners));
    EXPECT_TRUE(crossesShortcut(corners)) << "Level" << n << ": the opened shortcut is not taken";
}

// Walks a polyline over the level like a racer: picks up every plank within reach of its line and lays
// bridge over every stretch of open water it crosses.
struct PlankWalk {
    float lowest = 1e9f;     // fewest planks held after any step (negative: it ran dry over the water)
    float worstRatio = 1e9f; // over every gap: planks held on reaching it / planks the gap needs
    float mostPerGap = 0;    // over every gap: planks picked up since the last one / planks the gap needs
};
PlankWalk walkPlanks(const LevelData& L, const std::vector<Vec3>& line) {
    // A lying plank's trigger is 1.2 across and a racer 0.3 in radius: it takes what lies within 0.9.
    constexpr float kStep = 0.1f, kReach = 0.9f;
    std::vector<char> taken(L.plankSpots.size(), 0);
    PlankWalk w;
    float carried = 0, picked = 0;
    bool overWater = false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vec3 a(line[i - 1].x, 0, line[i - 1].z), b(line[i].x, 0, line[i].z);
        const int steps = std::max(1, static_cast<int>(glm::distance(a, b) / kStep));
        for (int k = 1; k <= steps; ++k) {
            const Vec3 p = a + (b - a) * (static_cast<float>(k) / steps);
            if (L.islandAt(p) < 0) {
                if (!overWater)
                    for (const Corridor& c : L.corridors)
                        if (c.box.containsXZ(p, 0.2f)) {
                            w.worstRatio = std::min(w.worstRatio, carried / planksForGap(c.gapLength()));
                            w.mostPerGap = std::max(w.mostPerGap, picked / planksForGap(c.gapLength()));
                        }
                picked = 0;
                overWater = true;
                carried -= glm::distance(a, b) / steps / kBridgePerPlank;
                w.lowest = std::min(w.lowest, carried);
                continue;
            }
            overWater = false;
            for (std::size_t s = 0; s < L.plankSpots.size(); ++s)
                if (!taken[s] && glm::distance(p, L.plankSpots[s].position) < kReach)
                    taken[s] = 1, carried += 1, picked += 1;
        }
    }
    return w;
}

TEST(ShippedLevels, TheMainRouteOffersPlanksWithAMargin) {
    // A player who runs from its start through the middle of every main-route corridor to the finish must
    // reach each gap with a quarter more planks than the gap needs.
    for (int n = 1; n <= 50; ++n) {
        const LevelData L = loadShipped(n);
        const std::vector<Vec3> line = L.mainRouteLine();
        const PlankWalk w = walkPlanks(L, line);
        EXPECT_GE(w.worstRatio, 1.25f) << "Level" << n;
        EXPECT_GE(w.lowest, 0.0f) << "Level" << n;
        // ... and picks up no more than about two and a half times what each gap needs on the way to it:
        // a field that gives two planks a row grows the stack into a pillar.
        EXPECT_LE(w.mostPerGap, 2.5f) << "Level" << n;
    }
}

TEST(ShippedLevels, OnTheFirstLevelsThePathFindingRacerStartsAtTheEndOfTheRow) {
    // Started beside the player, it cut across its neighbours' lanes on the first bridge, where every racer
    // is armed: a fifth of the first levels' field was knocked out by one another.
    for (int n = 2; n <= 10; ++n) {
        const LevelData L = loadShipped(n);
        float splineOut = 0, pathFindingIn = 1e9f;
        for (std::size_t i = 0; i < L.opponents.roster.size(); ++i) {
            const float x = std::fabs(L.opponents.slots[i].position.x);
            if (L.opponents.roster[i] == OpponentKind::PathFinding) pathFindingIn = std::min(pathFindingIn, x);
            else splineOut = std::max(splineOut, x);
        }
        EXPECT_GE(pathFindingIn, splineOut) << "Level" << n;
    }
}

TEST(ShippedLevels, PickupsLieWhereARacerSeesThemInTimeToTurn) {
    // A racer that has landed (2.5 units on) and lined up with a way off the island sees a pickup ahead
    // within a fair turn (across no more than 0.7 of the way ahead), with six units of island left after
    // it to line up with the gap again. A pickup only seen beside the racer is never a choice: the field
    // that raced the player was decided by which levels happened to have one in view.
    int inView = 0, anchors = 0;
    for (int n = 1; n <= 50; ++n) {
        const LevelData L = loadShipped(n);
        int here = 0;
        for (const Vec3& p : L.pickups.anchors) {
            const int island = L.islandAt(p, -0.6f);
            ASSERT_GE(island, 0) << "Level" << n;
            const Box& b = L.islands[static_cast<std::size_t>(island)].box;
            const float ahead = p.z - (b.min().z + 2.5f);
            const bool seen =
                p.z <= b.max().z - 6.0f + 0.01f &&
                std::any_of(L.corridors.begin(), L.corridors.end(), [&](const Corridor& c) {
                    return c.from == island && ahead > 0 && std::fabs(p.x - c.box.center.x) <= 0.7f * ahead + 0.01f;
                });
            here += seen;
        }
        EXPECT_GE(here, 1) << "Level" << n << ": no pickup in view";
        inView += here;
        anchors += static_cast<int>(L.pickups.anchors.size());
    }
    EXPECT_GE(inView * 20, anchors * 19) << inView << " of " << anchors << " pickups in view";
}

TEST(ShippedLevels, LyingPlanksNeverLieOverEachOther) {
    // A lying plank covers 1.15 across and 0.56 along the run (yaw 0), or the other way round.
    for (int n = 1; n <= 50; ++n) {
        const LevelData L = loadShipped(n);
        auto half = [](const PlankSpot& s) {
            const bool turned = std::fmod(std::fabs(s.yaw), 180.0f) > 45.0f;
            return turned ? Vec3(0.28f, 0, 0.575f) : Vec3(0.575f, 0, 0.28f);
        };
        int overlaps = 0;
        for (std::size_t i = 0; i < L.plankSpots.size(); ++i)
            for (std::size_t k = i + 1; k < L.plankSpots.size(); ++k) {
                const Vec3 d = glm::abs(L.plankSpots[i].position - L.plankSpots[k].position);
                const Vec3 reach = half(L.plankSpots[i]) + half(L.plankSpots[k]);
                overlaps += d.x < reach.x && d.z < reach.z;
            }
        EXPECT_EQ(overlaps, 0) << "Level" << n;
    }
}

// One case per level, so the runner spreads the fifty path searches over its workers.
class OpponentPlanks : public ::testing::TestWithParam<int> {};

TEST_P(OpponentPlanks, EveryOpponentFindsEnoughPlanksOnItsWay) {
    // A path-finding opponent only picks up the planks its navigation path runs through, and a spline-path
    // opponent those its waypoints lead through; either must reach the finish without running dry.
    const int n = GetParam();
    const LevelData L = loadShipped(n);
    std::string error;
    auto mesh = NavMesh::load(navFileFor(kLevelDir / ("Level" + std::to_string(n) + ".json")), &error);
    ASSERT_TRUE(mesh) << error;
    for (const PathChangeBox& b : L.pathChangeBoxes) mesh->setBlocked({b.obstacle.center, b.obstacle.size}, true);
    for (std::size_t i = 0; i < L.opponents.slots.size(); ++i) {
        std::vector<Vec3> corners;
        ASSERT_TRUE(mesh->findPath(L.opponents.slots[i].position, L.marks.posTaget, corners));
        EXPECT_GE(walkPlanks(L, corners).lowest, 0.0f) << "Level" << n << " slot " << i << " (navigation path)";
    }
    const Opponents& o = L.opponents;
    for (std::size_t k = 0; k < o.splinePaths.size(); ++k) {
        const auto& own = L.paths[o.splinePaths[k]].points;
        EXPECT_GE(walkPlanks(L, own).lowest, 0.0f) << "Level" << n << " spline " << k;
        // After a switch: its own path up to the switch waypoint, then the other path.
        for (const PathSwitch& sw : o.switches[k]) {
            std::vector<Vec3> line(own.begin(), own.begin() + sw.waypoint);
            line.insert(line.end(), L.paths[sw.path].points.begin(), L.paths[sw.path].points.end());
            EXPECT_GE(walkPlanks(L, line).lowest, 0.0f) << "Level" << n << " " << L.paths[sw.path].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LevelNavigation, OpponentPlanks, ::testing::Range(1, 51),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

TEST(LevelNavigation, CheckerFindsANarrowedCorridor) {
    // The walkable-box test passes a corridor that the mesh erodes away; the mesh check must not.
    LevelData L = loadShipped(1);
    L.corridors[1].box.size.x = 0.5f;
    // Narrowed about the spline path's lane, which the path check wants over a corridor.
    L.corridors[1].box.center.x = L.paths[0].points[6].x;
    std::string error;
    auto mesh = NavMesh::build(navGeometry(L), &error);
    ASSERT_TRUE(mesh) << error;
    std::vector<Problem> problems;
    checkLevel(L, "Level1.json", problems);
    EXPECT_TRUE(problems.empty()) << toString(problems.front());
    checkNavigation(L, *mesh, "Level1.json", problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(toString(problems.front()), "Level1.json: marks.posTaget: no navigation path from the player's start");
}

// ---------------------------------------------------------------------------------------------------
// The walkable-route test
// ---------------------------------------------------------------------------------------------------

TEST(WalkableRoute, FollowsCorridorsAndStopsAtClosedOnes) {
    // Two islands 4 units apart along z, joined by one corridor.
    LevelData L;
    L.islands.push_back({{Vec3(0, -1.5f, 5), Vec3(10, 3, 10)}});
    L.islands.push_back({{Vec3(0, -1.5f, 19), Vec3(10, 3, 10)}});
    const Vec3 start(0, 0, 2), goal(0, 0, 20);
    EXPECT_FALSE(walkableRouteExists(L, start, goal)) << "open water is not walkable";

    L.corridors.push_back({{Vec3(2, -0.05f, 12), Vec3(3, 0.1f, 4)}, 0, 1, true});
    EXPECT_TRUE(walkableRouteExists(L, start, goal));
    EXPECT_FALSE(walkableRouteExists(L, start, Vec3(40, 0, 20))) << "goal off every island";

    PathChangeBox closed;
    closed.trigger = {Vec3(0, 1, 2), Vec3(10, 2, 1)};
    closed.obstacle = {Vec3(2, 0.5f, 12), Vec3(3.4f, 1, 4)};
    closed.corridor = 0;
    L.pathChangeBoxes.push_back(closed);
    EXPECT_FALSE(walkableRouteExists(L, start, goal));
}

// ---------------------------------------------------------------------------------------------------
// A racer that never steers
// ---------------------------------------------------------------------------------------------------

struct StraightCase {
    const char* what;
    float middleX;   // the middle island's centre across the course
    float secondGap; // water between the middle island and the finish island
    bool reported;
};

void PrintTo(const StraightCase& c, std::ostream* os) { *os << c.what; }

class StraightRun : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightRun, AnIslandStraightAheadThatLeadsToTheFinishIsReported) {
    // Start (z 0-10), a gap of 3, the middle island (z 13-23), a second gap, the finish island; eight
    // planks on the start island's middle line, enough for the first gap and two to spare.
    const StraightCase& c = GetParam();
    LevelData L;
    auto island = [&](float x, float z0, float length) {
        L.islands.push_back({{Vec3(x, -1.5f, z0 + length / 2), Vec3(8, 3, length)}});
    };
    island(0, 0, 10);
    island(c.middleX, 13, 10);
    island(0, 23 + c.secondGap, 20);
    L.marks.playerStart = Vec3(0, 0, 1);
    L.finishLine.volume = {Vec3(0, 1.5f, 23 + c.secondGap + 5), Vec3(8, 3, 1)};
    for (int k = 0; k < 8; ++k) L.plankSpots.push_back({Vec3(0, 0, 2 + 0.9f * k), 0});

    std::vector<Problem> problems;
    checkStraightRun(L, "Straight.json", problems);
    ASSERT_EQ(problems.size(), c.reported ? 1u : 0u) << (problems.empty() ? "" : toString(problems.front()));
    if (c.reported) {
        EXPECT_EQ(problems.front().field, "marks.playerStart");
        EXPECT_NE(problems.front().reason.find("never steers"), std::string::npos) << problems.front().reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightRun,
                         ::testing::Values(
                             // The old fault: the middle island straight ahead, and the finish a hop beyond it.
                             StraightCase{"middle island straight ahead", 0, 3, true},
                             // Off the line: 16 units of water ahead and planks for 4 of them.
                             StraightCase{"middle island off the line", 8, 3, false},
                             // Straight ahead but the finish beyond a gap no hop clears, with two planks left.
                             StraightCase{"finish beyond a long gap", 0, 12, false}),
                         [](const ::testing::TestParamInfo<StraightCase>& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

} // namespace
} // namespace pw::level
