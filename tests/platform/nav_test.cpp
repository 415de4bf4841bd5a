// Navigation: meshes from level boxes, baked files, obstacles, the steering agent and the spline mover.

#include "platform/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pw {
namespace {

namespace fs = std::filesystem;

// The obstacle box of the fixture below: it stands across the north corridor.
const NavBox kNorthBlock{{12, 0.5f, 3}, {2, 1, 3}};

// Two islands joined by a short corridor in the north and a long U of corridors in the south, and a far
// island that nothing reaches. Tops at y = 0.
NavGeometry twoRoutes(bool cutObstacle = true) {
    NavGeometry g;
    g.walkable = {
        {{0, -0.5f, 0}, {10, 1, 10}},        // A
        {{24, -0.5f, 0}, {10, 1, 10}},       // B
        {{12, -0.05f, 3}, {16, 0.1f, 2}},    // north corridor
        {{0, -0.05f, -10}, {2, 0.1f, 12}},   // south: down from A
        {{12, -0.05f, -15}, {26, 0.1f, 2}},  // south: across
        {{24, -0.05f, -10}, {2, 0.1f, 12}},  // south: up to B
        {{60, -0.5f, 0}, {6, 1, 6}},         // far island
    };
    if (cutObstacle) g.obstacles = {kNorthBlock};
    return g;
}

const Vec3 kOnA{0, 0, 0}, kOnB{24, 0, 0}, kFar{60, 0, 0};

std::shared_ptr<NavMesh> buildOrFail(const NavGeometry& g) {
    std::string error;
    auto mesh = NavMesh::build(g, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

float minZ(const std::vector<Vec3>& pts) {
    float z = 1e9f;
    for (const Vec3& p : pts) z = std::min(z, p.z);
    return z;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("pw_nav_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// --- Meshes and paths ---------------------------------------------------------------------------

TEST(NavMesh, PathCrossesTheCorridorAndEndsAtTheGoal) {
    auto mesh = buildOrFail(twoRoutes());
    ASSERT_TRUE(mesh);
    std::vector<Vec3> corners;
    ASSERT_TRUE(mesh->findPath(kOnA, kOnB, corners));
    ASSERT_GE(corners.size(), 2u);
    EXPECT_NEAR(corners.front().x, kOnA.x, 0.01f);
    EXPECT_NEAR(corners.back().x, kOnB.x, 0.01f);
    EXPECT_NEAR(corners.back().z, kOnB.z, 0.01f);
    // The short way is the north corridor: nothing dips into the southern U.
    EXPECT_GT(minZ(corners), -1.0f);
    for (const Vec3& c : corners) EXPECT_NEAR(c.y, 0.0f, 0.3f) << "corners lie on the island tops";
}

TEST(NavMesh, UnreachableGoalReportsFalseWithAPartialPath) {
    auto mesh = buildOrFail(twoRoutes());
    ASSERT_TRUE(mesh);
    std::vector<Vec3> corners;
    EXPECT_FALSE(mesh->findPath(kOnA, kFar, corners));
    ASSERT_FALSE(corners.empty()) << "the partial path leads towards the goal";
    EXPECT_LT(corners.back().x, 30.0f) << "it ends on the reachable side, not at the far island";
    EXPECT_FALSE(mesh->findPath(kOnA, Vec3(200, 0, 200), corners)) << "a goal off the mesh";
    EXPECT_TRUE(corners.empty());
}

TEST(NavMesh, CorridorNarrowerThanTheAgentLeavesNoWay) {
    NavGeometry g = twoRoutes();
    g.walkable.resize(2);
    g.walkable.push_back({{12, -0.05f, 0}, {16, 0.1f, 2}});
    std::vector<Vec3> corners;
    EXPECT_TRUE(buildOrFail(g)->findPath(kOnA, kOnB, corners));
    g.agentRadius = 1.2f; // erosion eats the 2-unit corridor from both sides
    EXPECT_FALSE(buildOrFail(g)->findPath(kOnA, kOnB, corners));
}

TEST(NavMesh, BuildRejectsGeometryWithoutGround) {
    struct Case { const char* name; NavGeometry g; };
    NavGeometry tiny;
    tiny.walkable = {{{0, 0, 0}, {0.3f, 0.1f, 0.3f}}};
    NavGeometry badAgent = twoRoutes();
    badAgent.agentRadius = 0;
    for (const Case& c : {Case{"empty", NavGeometry{}}, Case{"narrower than the agent", tiny},
                          Case{"no agent radius", badAgent}}) {
        std::string error;
        EXPECT_FALSE(NavMesh::build(c.g, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// --- Obstacles ---------------------------------------------------------------------------------

TEST(NavMesh, BlockingTheShortCorridorTakesTheLongWayUntilLifted) {
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "ground cut for the obstacle at bake" : "obstacle over uncut ground");
        auto mesh = buildOrFail(twoRoutes(cut));
        ASSERT_TRUE(mesh);
        std::vector<Vec3> corners;
        const auto v0 = mesh->version();
        EXPECT_GT(mesh->setBlocked(kNorthBlock, true), 0);
        EXPECT_NE(mesh->version(), v0);
        ASSERT_TRUE(mesh->findPath(kOnA, kOnB, corners));
        EXPECT_LT(minZ(corners), -10.0f) << "the path must go round the southern U";
        // Islands themselves stay free: the agent can still stand at both ends.
        EXPECT_NEAR(corners.back().x, kOnB.x, 0.01f);

        mesh->setBlocked(kNorthBlock, false);
        EXPECT_EQ(mesh->blockedPolygonCount(), 0);
        ASSERT_TRUE(mesh->findPath(kOnA, kOnB, corners));
        EXPECT_GT(minZ(corners), -1.0f) << "lifting the obstacle reopens the short way";
    }
}

TEST(NavMesh, OverlappingObstaclesFreeGroundOnlyWhenBothAreLifted) {
    auto mesh = buildOrFail(twoRoutes());
    ASSERT_TRUE(mesh);
    std::vector<Vec3> corners;
    mesh->setBlocked(kNorthBlock, true);
    mesh->setBlocked(kNorthBlock, true);
    mesh->setBlocked(kNorthBlock, false);
    ASSERT_TRUE(mesh->findPath(kOnA, kOnB, corners));
    EXPECT_LT(minZ(corners), -10.0f);
    mesh->setBlocked(kNorthBlock, false);
    ASSERT_TRUE(mesh->findPath(kOnA, kOnB, corners));
    EXPECT_GT(minZ(corners), -1.0f);
}

// --- Baked files -------------------------------------------------------------------------------

TEST(NavMesh, BakedFileLoadsToTheSamePaths) {
    TempDir dir;
    const fs::path file = dir.path / "Level1.nav";
    std::string error;
    ASSERT_TRUE(NavMesh::bake(twoRoutes(), file, &error)) << error;
    auto loaded = NavMesh::load(file, &error);
    ASSERT_TRUE(loaded) << error;
    auto built = buildOrFail(twoRoutes());
    std::vector<Vec3> a, b;
    EXPECT_TRUE(loaded->findPath(kOnA, kOnB, a));
    EXPECT_TRUE(built->findPath(kOnA, kOnB, b));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    // Blocking works on a loaded mesh too: the cut areas survive the file.
    loaded->setBlocked(kNorthBlock, true);
    EXPECT_TRUE(loaded->findPath(kOnA, kOnB, a));
    EXPECT_LT(minZ(a), -10.0f);
}

TEST(NavMesh, BadFilesAreRejectedWithAReason) {
    TempDir dir;
    const fs::path good = dir.path / "good.nav";
    ASSERT_TRUE(NavMesh::bake(twoRoutes(), good, nullptr));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case { const char* name; std::string content; const char* reason; };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x5a;
    std::string newer = bytes;
    newer[8] = 99; // the file version right after the magic
    const Case cases[] = {
        {"garbage", "this is not a mesh at all, just some text that is long enough", "not a navigation mesh"},
        {"empty", "", "not a navigation mesh"},
        {"truncated", bytes.substr(0, bytes.size() - 100), "truncated"},
        {"damaged", flipped, "checksum"},
        {"other version", newer, "version"},
    };
    for (const Case& c : cases) {
        const fs::path f = dir.path / (std::string(c.name) + ".nav");
        std::ofstream(f, std::ios::binary) << c.content;
        std::string error;
        EXPECT_FALSE(NavMesh::load(f, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(NavMesh::load(dir.path / "missing.nav", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

} // namespace
} // namespace pw
