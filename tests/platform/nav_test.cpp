// Navigation: meshes from level boxes, baked files, obstacles, the steering agent and the spline mover.

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_internal.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/spline_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace pw {
namespace {

namespace fs = std::filesystem;

// The obstacle box of the fixture below: it stands across the north corridor.
const NavBox kNorthBlock{{12, 0.5f, 3}, {2, 1, 3}};

// Two islands joined by a short corridor in the north and a long U of corridors in the south, and a far
// island that nothing reaches. Tops at y = 0.
NavGeometry twoRoutes(bool cutObstacle = true) {
    // The order of this list matters: tests cut it with resize(2) to keep only the two islands, so
    // A and B must stay first.
    NavGeometry g;
    // A box is a centre and a full size, which puts the tops at y = 0: -0.5 + 1/2 for an island,
    // -0.05 + 0.1/2 for a strip. Joined pieces overlap by one unit so that the ground is
    // continuous: the north corridor spans x 4..20, while A ends at x = 5 and B begins at x = 19.
    g.walkable = {
        {{0, -0.5f, 0}, {10, 1, 10}},       // A
        {{24, -0.5f, 0}, {10, 1, 10}},      // B
        {{12, -0.05f, 3}, {16, 0.1f, 2}},   // north corridor
        {{0, -0.05f, -10}, {2, 0.1f, 12}},  // south: down from A
        {{12, -0.05f, -15}, {26, 0.1f, 2}}, // south: across
        {{24, -0.05f, -10}, {2, 0.1f, 12}}, // south: up to B
        {{60, -0.5f, 0}, {6, 1, 6}},        // far island
    };
    // The block spans z 1.5..4.5 and the corridor z 2..4, so it closes the full width. Without
    // this entry the bake knows nothing of the obstacle, and blocking has to cope with ground that
    // has no edges along the box.
    if (cutObstacle) g.obstacles = {kNorthBlock};
    return g;
}

// The centres of the three islands. B ends at x = 29 and the far island begins at x = 57, with no
// strip between them.
const Vec3 kOnA{0, 0, 0}, kOnB{24, 0, 0}, kFar{60, 0, 0};

// Uses EXPECT because ASSERT returns without a value and would not compile in a function that
// returns one. A failed build is reported here with its reason and still comes back null.
std::shared_ptr<NavMesh> buildOrFail(const NavGeometry& g) {
    std::string error;
    auto mesh = NavMesh::build(g, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

// Tells the two routes apart by one number: the north corridor lies at z 2..4 and the southern
// strip at z -16..-14, so a result above -1 means north and one below -10 means south. An empty
// list gives 1e9.
float minZ(const std::vector<Vec3>& pts) {
    float z = 1e9f;
    for (const Vec3& p : pts) z = std::min(z, p.z);
    return z;
}

// A directory that lives as long as the object. The process id and the test name keep parallel
// runs apart. It must be created inside a running test, since current_test_info() is null
// elsewhere. A test that makes one per loop pass gets the same path again, emptied by the
// destructor of the previous pass.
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
    // False here means that the goal was not reached, not that there is no output: the corners
    // still hold the way to the nearest reachable point.
    EXPECT_FALSE(mesh->findPath(kOnA, kFar, corners));
    ASSERT_FALSE(corners.empty()) << "the partial path leads towards the goal";
    // It ends at the reachable point nearest the goal: island B's east edge, less the agent's radius.
    EXPECT_NEAR(corners.back().x, 29.0f - 0.35f, 0.2f);
    // The list is still full from the call above, so finding it empty afterwards shows that
    // findPath clears old corners when it has nothing to offer.
    EXPECT_FALSE(mesh->findPath(kOnA, Vec3(200, 0, 200), corners)) << "a goal off the mesh";
    EXPECT_TRUE(corners.empty());
}

TEST(NavMesh, CorridorNarrowerThanTheAgentLeavesNoWay) {
    NavGeometry g = twoRoutes();
    // Keeps only the islands, then joins them with one straight corridor at z -1..1. The obstacle
    // left in the geometry covers z 1.5..4.5 and so does not touch it.
    g.walkable.resize(2);
    g.walkable.push_back({{12, -0.05f, 0}, {16, 0.1f, 2}});
    std::vector<Vec3> corners;
    // With the default radius the same corridor is passable, so the failure below comes from the
    // radius alone.
    EXPECT_TRUE(buildOrFail(g)->findPath(kOnA, kOnB, corners));
    // Erosion takes 1.2 from either side, 2.4 in all, which is more than the corridor's width of
    // 2.
    g.agentRadius = 1.2f; // erosion eats the 2-unit corridor from both sides
    EXPECT_FALSE(buildOrFail(g)->findPath(kOnA, kOnB, corners));
}

TEST(NavMesh, BuildRejectsGeometryWithoutGround) {
    struct Case {
        const char* name;
        NavGeometry g;
    };
    NavGeometry tiny;
    // A top 0.3 wide vanishes when the agent's radius is taken off both sides, so there is a box
    // but no ground to stand on.
    tiny.walkable = {{{0, 0, 0}, {0.3f, 0.1f, 0.3f}}};
    NavGeometry badAgent = twoRoutes();
    badAgent.agentRadius = 0;
    for (const Case& c :
         {Case{"empty", NavGeometry{}}, Case{"narrower than the agent", tiny}, Case{"no agent radius", badAgent}}) {
        std::string error;
        EXPECT_FALSE(NavMesh::build(c.g, &error)) << c.name;
        // A null mesh is not enough: the caller must also be told why.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// --- Obstacles ---------------------------------------------------------------------------------

TEST(NavMesh, BlockingTheShortCorridorTakesTheLongWayUntilLifted) {
    // The two bakes put the polygon edges in different places. With the cut, the box matches
    // polygons of its own; without it, the box lies over larger ones, and blocking must close the
    // corridor all the same.
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "ground cut for the obstacle at bake" : "obstacle over uncut ground");
        auto mesh = buildOrFail(twoRoutes(cut));
        ASSERT_TRUE(mesh);
        std::vector<Vec3> corners;
        // The version is compared only for being different, so the test does not depend on how far
        // one change moves it.
        const auto v0 = mesh->version();
        EXPECT_GT(mesh->setBlocked(kNorthBlock, true), 0);
        EXPECT_NE(mesh->version(), v0);
        ASSERT_TRUE(mesh->findPath(kOnA, kOnB, corners));
        EXPECT_LT(minZ(corners), -10.0f) << "the path must go round the southern U";
        // Islands themselves stay free: the agent can still stand at both ends.
        EXPECT_NEAR(corners.back().x, kOnB.x, 0.01f);

        // Lifting passes the same box as blocking did, and the count below must return to exactly
        // zero, so no polygon may stay closed.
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
    // Blocks are counted, not flagged: two on the same ground and one lift leave one in force, so
    // the path still goes south. With a plain flag the first lift would open the corridor.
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
    // The comparison is exact, with no tolerance: the file must give back the same floats, or the
    // two searches could end in slightly different corners.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    // Blocking works on a loaded mesh too: the cut areas survive the file.
    loaded->setBlocked(kNorthBlock, true);
    // Reuses the list from the first search, so the corners checked next are those of the blocked
    // mesh.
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
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    // One changed byte in the middle of the file. The XOR with a nonzero value always alters it,
    // and the position lies past the file header, in the data that the checksum covers.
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
    // The expected reason matters as much as the refusal. A truncated file would fail the checksum
    // too, so the length has to be checked first for the message to say "truncated".
    for (const Case& c : cases) {
        const fs::path f = dir.path / (std::string(c.name) + ".nav");
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before load opens the file.
        std::ofstream(f, std::ios::binary) << c.content;
        std::string error;
        EXPECT_FALSE(NavMesh::load(f, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(NavMesh::load(dir.path / "missing.nav", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// A crafted file passes the checksum (it is recomputed) but its tile disagrees with itself: Detour would
// write or read past the data. Each case edits the baked tile of the two-route fixture.
TEST(NavMesh, CraftedTileCountsAndIndicesAreRefusedBeforeDetourSeesThem) {
    TempDir dir;
    const fs::path good = dir.path / "good.nav";
    ASSERT_TRUE(NavMesh::bake(twoRoutes(), good, nullptr));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The layout of the file ahead of the tile: 48 bytes of file header, with the checksum at byte
    // 24. These must follow the writer, because the edits below are placed by them.
    constexpr std::size_t kFileHeader = 48, kChecksumAt = 24;
    // Detour pads the parts of a tile to four bytes. Adding 3 and clearing the two low bits rounds
    // up: 101 becomes 104, while 100 stays 100.
    const std::size_t headerSize = (sizeof(dtMeshHeader) + 3) & ~std::size_t(3);
    dtMeshHeader h;
    // Copied out rather than cast in place, since the string's bytes need not be aligned for the
    // struct.
    std::memcpy(&h, bytes.data() + kFileHeader, sizeof h);
    // The parts follow one another in Detour's order: header, vertices, polygons, links, detail
    // meshes. A vertex is three floats, so 10 vertices take 120 bytes and the polygons begin right
    // after them.
    const std::size_t polysAt = kFileHeader + headerSize + (sizeof(float) * 3 * h.vertCount + 3) / 4 * 4;
    const std::size_t detailAt = polysAt + sizeof(dtPoly) * h.polyCount + sizeof(dtLink) * h.maxLinkCount;
    // Measured back from the end of the file, which holds only while the tree is the tile's last
    // part. Detour places off-mesh connections after it, so a fixture that had some would need
    // another offset here.
    const std::size_t bvAt = bytes.size() - sizeof(dtBVNode) * h.bvNodeCount;
    // Writes as many bytes as the value's own type has. That is why the cases below spell out
    // uint8_t and uint16_t: a plain int would spill over into the neighbouring fields.
    auto setInt = [](std::string& b, std::size_t at, auto v) { std::memcpy(b.data() + at, &v, sizeof v); };
    auto field = [&](std::size_t offset) { return kFileHeader + offset; };

    struct Case {
        const char* name;
        std::function<void(std::string&)> edit;
    };
    // An edit breaks one thing only, in the header or in the first polygon, detail mesh or tree
    // node. In Detour a neighbour is stored as index + 1, and 0x7000 lacks the flag for an outside
    // edge, so it reads as polygon 28671. A negative index in a tree node is an escape, a jump
    // ahead by that many nodes, so both signs need a bound.
    const Case cases[] = {
        {"polygon count raised",
         [&](std::string& b) { setInt(b, field(offsetof(dtMeshHeader, polyCount)), h.polyCount + 1000); }},
        {"vertex count raised",
         [&](std::string& b) { setInt(b, field(offsetof(dtMeshHeader, vertCount)), h.vertCount + 1000); }},
        {"tree node count huge",
         [&](std::string& b) { setInt(b, field(offsetof(dtMeshHeader, bvNodeCount)), 1 << 20); }},
        {"negative count", [&](std::string& b) { setInt(b, field(offsetof(dtMeshHeader, detailTriCount)), -5); }},
        {"no room for links", [&](std::string& b) { setInt(b, field(offsetof(dtMeshHeader, maxLinkCount)), 0); }},
        {"polygon vertex past the end",
         [&](std::string& b) { setInt(b, polysAt + offsetof(dtPoly, verts), std::uint16_t(60000)); }},
        {"neighbour past the end",
         [&](std::string& b) { setInt(b, polysAt + offsetof(dtPoly, neis), std::uint16_t(0x7000)); }},
        {"corner count too large",
         [&](std::string& b) { setInt(b, polysAt + offsetof(dtPoly, vertCount), std::uint8_t(200)); }},
        {"detail mesh past the end",
         [&](std::string& b) { setInt(b, detailAt + offsetof(dtPolyDetail, vertBase), 1u << 30); }},
        {"polygon without detail triangles",
         [&](std::string& b) { setInt(b, detailAt + offsetof(dtPolyDetail, triCount), std::uint8_t(0)); }},
        {"tree leaf past the end", [&](std::string& b) { setInt(b, bvAt + offsetof(dtBVNode, i), 1 << 20); }},
        {"tree escape past the end", [&](std::string& b) { setInt(b, bvAt + offsetof(dtBVNode, i), -(1 << 20)); }},
        {"bounds not a number", [&](std::string& b) { setInt(b, field(offsetof(dtMeshHeader, bmin)), std::nanf("")); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that edits do not pile up.
        std::string b = bytes;
        c.edit(b);
        // The sum is taken after the edit and over everything past the file header. The checksum
        // field lies inside that header, so storing the result does not change the data it
        // describes.
        const std::uint64_t sum = nav_detail::dataChecksum(
            reinterpret_cast<const unsigned char*>(b.data()) + kFileHeader, b.size() - kFileHeader);
        setInt(b, kChecksumAt, sum);
        const fs::path f = dir.path / "crafted.nav";
        std::ofstream(f, std::ios::binary | std::ios::trunc) << b;
        std::string error;
        EXPECT_FALSE(NavMesh::load(f, &error)) << c.name;
        // The word "tile" shows that the tile check refused the file. A checksum error here would
        // mean that the case never got that far.
        EXPECT_NE(error.find("tile"), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    // The untouched file still loads, so the refusals above come from the edits and not from a
    // check that is too strict.
    EXPECT_TRUE(NavMesh::load(good, &error)) << error;
}

// --- Loading a level's mesh --------------------------------------------------------------------

// A bake is current when it was made from the geometry the level describes now, whatever the file times
// say: a checkout writes the level and its bake in any order.
TEST(NavSystem, LoadsACurrentBakeAndBuildsForAMissingStaleOrBadOne) {
    enum class NavFile { None, Current, CurrentButOlder, OtherGeometry, Damaged };
    struct Case {
        const char* name;
        NavFile file;
        bool warns;
        const char* reason;
    };
    const Case cases[] = {
        {"no baked mesh", NavFile::None, true, ""},
        {"current bake", NavFile::Current, false, ""},
        {"current bake older than the level file", NavFile::CurrentButOlder, false, ""},
        {"bake of other geometry", NavFile::OtherGeometry, true, "baked from other geometry"},
        {"damaged bake", NavFile::Damaged, true, "not a navigation mesh"},
    };
    // The level's geometry joins the two islands; the other geometry lacks the corridors.
    const NavGeometry levelGeometry = twoRoutes();
    // Only the islands are left, so a mesh from this bake has no way from A to B. If it were used
    // by mistake, the path check at the end of the loop would fail.
    NavGeometry other = twoRoutes();
    other.walkable.resize(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path level = dir.path / "Level3.json", navFile = dir.path / "Level3.nav";
        std::ofstream(level) << "{}";
        if (c.file == NavFile::Damaged) std::ofstream(navFile) << "junk";
        if (c.file == NavFile::Current || c.file == NavFile::CurrentButOlder)
            ASSERT_TRUE(NavMesh::bake(levelGeometry, navFile, nullptr));
        if (c.file == NavFile::OtherGeometry) ASSERT_TRUE(NavMesh::bake(other, navFile, nullptr));
        // Puts the bake an hour before the level file. A comparison by file time would call it
        // stale, yet no warning is expected.
        if (c.file == NavFile::CurrentButOlder)
            fs::last_write_time(navFile, fs::last_write_time(level) - std::chrono::hours(1));

        // A new world for each case, so a warning logged by an earlier one cannot satisfy the
        // checks below.
        test::WorldFixture w;
        auto& nav = w.engine.subsystem<NavSystem>();
        EXPECT_TRUE(nav.loadForLevel(level, levelGeometry));
        ASSERT_TRUE(nav.mesh());
        // Compared with the flag in both directions: a current bake must also stay silent.
        EXPECT_EQ(w.logged("navigation mesh for Level3 missing or stale; building it now"), c.warns);
        if (*c.reason) {
            EXPECT_TRUE(w.logged(c.reason));
        }
        std::vector<Vec3> corners;
        EXPECT_TRUE(nav.mesh()->findPath(kOnA, kOnB, corners)) << "whatever was loaded is the level's own mesh";
        // Holds whether the mesh was read from the file or built on the spot, because both carry
        // the fingerprint of the geometry they came from.
        EXPECT_EQ(nav.mesh()->sourceFingerprint(), geometryFingerprint(levelGeometry));
    }
}

TEST(NavMesh, TheFingerprintFollowsEveryPartOfTheGeometry) {
    const NavGeometry base = twoRoutes();
    // Five copies, each changed in one place. The small shifts of 0.01 make sure that the values
    // are not rounded coarsely before they are hashed.
    std::vector<NavGeometry> changed(5, base);
    changed[0].walkable[0].center.x += 0.01f;
    changed[1].walkable[1].size.z += 0.01f;
    changed[2].walkable.pop_back();
    changed[3].obstacles.push_back({Vec3(0), Vec3(1)});
    changed[4].agentRadius += 0.01f;
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(geometryFingerprint(changed[i]), geometryFingerprint(base)) << "change " << i;
    // A second, separately built geometry gives the same result, so the fingerprint rests on the
    // values and not on where they are stored.
    EXPECT_EQ(geometryFingerprint(twoRoutes()), geometryFingerprint(base));
}

// --- The steering agent ------------------------------------------------------------------------

// A world with the two-route level loaded and an agent on island A.
struct AgentWorld {
    // The order of the members matters: nav and bot are initialised from the world, so it has to
    // come first.
    test::WorldFixture w;
    NavSystem& nav = w.engine.subsystem<NavSystem>();
    Object& bot = w.create("bot");
    NavAgent* agent = nullptr;
    explicit AgentWorld(Vec3 at = kOnA) {
        // The mesh is set before any destination, so setDestination can plan at once and tests can
        // read the path without stepping the world.
        nav.setMesh(NavMesh::build(twoRoutes(), nullptr));
        bot.transform().setPosition(at);
        agent = &bot.addComponent<NavAgent>();
        agent->setSpeed(4);
    }
    Vec3 pos() const { return bot.transform().position(); }
    // Measured on the ground plane only, so a small difference in height between the agent and the
    // goal does not count.
    float toGoal(Vec3 goal) const { return glm::length(Vec3(goal.x - pos().x, 0, goal.z - pos().z)); }
};

TEST(NavAgent, CrossesTheCorridorAndStopsOnTheDestinationWithoutOvershoot) {
    for (float stopping : {0.0f, 1.5f}) {
        SCOPED_TRACE(stopping);
        AgentWorld a;
        a.agent->stoppingDistance = stopping;
        ASSERT_TRUE(a.agent->setDestination(kOnB));
        EXPECT_TRUE(a.agent->pathComplete());
        float remaining = a.agent->remainingDistance();
        EXPECT_GT(remaining, 23.0f);
        bool arrived = false;
        // At most 12 seconds at 60 frames each. At speed 4 that covers 48 units, about twice the
        // length of the path, so running out of frames means the agent is stuck.
        for (int frame = 0; frame < 60 * 12 && !arrived; ++frame) {
            a.w.step();
            const float r = a.agent->remainingDistance();
            EXPECT_LE(r, remaining + 1e-3f) << "the agent never backs up, frame " << frame;
            remaining = r;
            Vec3 onMesh;
            ASSERT_TRUE(a.nav.mesh()->nearestPoint(a.pos(), onMesh));
            EXPECT_LT(glm::length(Vec3(onMesh.x - a.pos().x, 0, onMesh.z - a.pos().z)), 0.05f)
                << "off the walkable ground at frame " << frame;
            // The agent drops its path on arrival, and the tests take that as the sign that it is
            // done.
            arrived = !a.agent->hasPath();
        }
        ASSERT_TRUE(arrived) << "never arrived";
        EXPECT_NEAR(a.toGoal(kOnB), stopping, 0.01f);
        const Vec3 at = a.pos();
        a.w.stepSeconds(1);
        EXPECT_EQ(a.pos(), at) << "an arrived agent stays put";
        // The distance is that of the path, not of the goal: it reads 0 after arrival even when
        // the agent stands 1.5 units short.
        EXPECT_EQ(a.agent->remainingDistance(), 0.0f);
        // The last leg comes down from the corridor's inner corner near (19.35, 2.35) to (24, 0),
        // so the x part of its direction is about 0.89, not 1.
        EXPECT_GT(a.bot.transform().forward().x, 0.85f) << "it faces its way: towards B on the last leg";
    }
}

TEST(NavAgent, StoppedAgentHoldsStillAndResumesTheSamePath) {
    AgentWorld a;
    ASSERT_TRUE(a.agent->setDestination(kOnB));
    a.w.stepSeconds(1);
    a.agent->setStopped(true);
    // Compared exactly after two seconds: a stopped agent may not drift at all.
    const Vec3 held = a.pos();
    a.w.stepSeconds(2);
    EXPECT_EQ(a.pos(), held);
    EXPECT_TRUE(a.agent->hasPath()) << "stopping keeps the path";
    a.agent->setStopped(false);
    a.w.stepSeconds(10);
    EXPECT_LT(a.toGoal(kOnB), 0.01f);
}

TEST(NavAgent, SpeedChangeTakesEffectOnTheNextStep) {
    AgentWorld a(Vec3(-4, 0, 0));
    ASSERT_TRUE(a.agent->setDestination(Vec3(4, 0, 0))); // a straight run across island A
    // The three runs cover 0.8, 2.4 and 0.4 units, 3.6 of the 8 available, so the agent never
    // arrives and slows nothing down. A change from 2 to 6 that came one frame late would lose
    // 4/60, about 0.067 units, which is more than the tolerance of 0.02.
    for (float speed : {2.0f, 6.0f, 1.0f}) {
        a.agent->setSpeed(speed);
        EXPECT_EQ(a.agent->speed(), speed);
        const float x0 = a.pos().x;
        a.w.stepSeconds(0.4f);
        EXPECT_NEAR(a.pos().x - x0, speed * 0.4f, 0.02f) << "at speed " << speed;
    }
}

TEST(NavAgent, ReplansWhenAnObstacleIsShownOrHidden) {
    AgentWorld a;
    Object& block = a.w.create("block");
    block.transform().setPosition(kNorthBlock.center);
    block.addComponent<NavObstacle>().size = kNorthBlock.size;
    ASSERT_TRUE(a.agent->setDestination(kOnB));
    EXPECT_LT(minZ(a.agent->corners()), -10.0f) << "the shown obstacle closes the north corridor";

    // The destination is not set again from here on: the agent has to notice the change in the
    // mesh and replan by itself.
    block.setActive(false);
    a.w.step(2); // one physics step
    EXPECT_GT(minZ(a.agent->corners()), -1.0f) << "hiding it opens the short way at once";

    block.setActive(true);
    a.w.step(2);
    EXPECT_LT(minZ(a.agent->corners()), -10.0f) << "showing it again sends the agent round";
    // The southern way is roughly 52 units, some 13 seconds at speed 4, so 25 seconds leave ample
    // room.
    a.w.stepSeconds(25);
    EXPECT_LT(a.toGoal(kOnB), 0.01f) << "and it still arrives";
}

TEST(NavAgent, SteersItsRigidBodyByVelocityKeepingTheVerticalPart) {
    AgentWorld a(Vec3(0, 1, 0));
    a.bot.addComponent<CapsuleCollider>(0.35f, 1.0f);
    auto& body = a.bot.addComponent<Rigidbody>();
    // With gravity on, the vertical velocity would change by itself and the check for 0.5 would
    // prove nothing.
    body.setUseGravity(false);
    body.setConstraints(RigidbodyConstraints::FreezeRotation);
    body.setVelocity(Vec3(0, 0.5f, 0));
    ASSERT_TRUE(a.agent->setDestination(kOnB));
    a.w.step(3);
    const Vec3 v = body.velocity();
    EXPECT_NEAR(v.y, 0.5f, 1e-4f) << "the vertical velocity is the body's own";
    EXPECT_NEAR(glm::length(Vec3(v.x, 0, v.z)), 4.0f, 1e-3f);
    // Clears the vertical part, which the agent leaves alone. Otherwise the check that the whole
    // velocity is near zero would fail on the remaining 0.5.
    body.setVelocity(Vec3(v.x, 0, v.z));
    a.agent->setStopped(true);
    a.w.stepSeconds(0.5f);
    EXPECT_LT(glm::length(body.velocity()), 1e-4f) << "stopping halts the body";
    a.agent->setStopped(false);
    a.w.stepSeconds(10);
    EXPECT_LT(a.toGoal(kOnB), 0.02f);
    EXPECT_LT(glm::length(body.velocity()), 1e-4f) << "and it rests on arrival";
}

TEST(NavAgent, PushedOffItsWayItPlansAnewInsteadOfCuttingAcrossWater) {
    AgentWorld a;
    ASSERT_TRUE(a.agent->setDestination(kOnB));
    a.w.stepSeconds(2.5f); // out on the north corridor
    ASSERT_GT(a.pos().x, 6.0f);
    // The old corners now lie straight across the gap to the north. Heading for them would leave
    // the ground, and the check inside the loop would catch it within a few frames.
    a.bot.transform().setPosition(Vec3(12, 0, -15)); // shoved onto the southern strip
    for (int frame = 0; frame < 60 * 15 && a.agent->hasPath(); ++frame) {
        a.w.step();
        Vec3 onMesh;
        ASSERT_TRUE(a.nav.mesh()->nearestPoint(a.pos(), onMesh));
        ASSERT_LT(glm::length(Vec3(onMesh.x - a.pos().x, 0, onMesh.z - a.pos().z)), 0.05f)
            << "left the walkable ground at frame " << frame;
    }
    EXPECT_LT(a.toGoal(kOnB), 0.01f);
}

TEST(NavAgent, DestinationSetBeforeTheMeshWaitsForIt) {
    // A bare world instead of AgentWorld, whose constructor already sets a mesh.
    test::WorldFixture w;
    Object& bot = w.create("bot");
    auto& agent = bot.addComponent<NavAgent>();
    // True means that the request was accepted; pathPending tells that no path exists yet.
    EXPECT_TRUE(agent.setDestination(kOnB));
    EXPECT_TRUE(agent.pathPending());
    w.step();
    EXPECT_TRUE(agent.pathPending());
    w.engine.subsystem<NavSystem>().setMesh(NavMesh::build(twoRoutes(), nullptr));
    // No second setDestination: the agent keeps the goal and plans when the mesh appears.
    w.step(2);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
}

TEST(NavAgent, UnreachableDestinationLeadsAsNearAsPossible) {
    AgentWorld a;
    // The call succeeds although the goal cannot be reached. Only pathComplete tells a partial
    // path from a full one.
    EXPECT_TRUE(a.agent->setDestination(kFar));
    EXPECT_FALSE(a.agent->pathComplete());
    a.w.stepSeconds(15);
    // The end of a partial path counts as arrival, so the path is dropped and the agent does not
    // push on against the edge.
    EXPECT_FALSE(a.agent->hasPath());
    EXPECT_NEAR(a.pos().x, 29.0f - 0.35f, 0.2f) << "it waits at the edge of island B nearest the goal";
}

// --- Waypoint paths and the spline mover -------------------------------------------------------

TEST(CatmullRomCurve, PassesThroughEveryWaypointAtItsDistance) {
    // The third and fourth points are the same, a stretch of no length. That is a likely place for
    // a division by zero, and the reason why the distances below need only not decrease.
    const std::vector<Vec3> pts = {{0, 0, 0}, {4, 0, 1}, {5, 0, 6}, {5, 0, 6}, {12, 1, 2}};
    for (bool closed : {false, true}) {
        CatmullRomCurve c(pts, closed);
        float last = -1;
        for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
            const float s = c.distanceOfWaypoint(i);
            EXPECT_GE(s, last) << "waypoint distances grow along the curve";
            last = s;
            const Vec3 p = c.positionAt(s);
            EXPECT_LT(glm::distance(p, pts[i]), 1e-3f) << "waypoint " << i << (closed ? " (loop)" : "");
        }
        if (closed) {
            EXPECT_LT(glm::distance(c.positionAt(c.length()), pts[0]), 1e-3f);
        }
        float chords = 0;
        // The open chords add up to about 4.12 + 6.08 + 0 + 8.12 = 18.33, and closing the loop
        // adds 12.21. The open curve must therefore measure between 18.33 and about 23.8.
        for (std::size_t i = 1; i < pts.size(); ++i) chords += glm::distance(pts[i - 1], pts[i]);
        if (closed) chords += glm::distance(pts.back(), pts[0]);
        EXPECT_GE(c.length(), chords - 1e-3f) << "a curve through the points is no shorter than its chords";
        EXPECT_LT(c.length(), chords * 1.3f) << "nor wildly longer (no loops at the sharp turn)";
    }
}

// A mover on a zig-zag of four waypoints that records which waypoints it reached, in order.
struct MoverWorld {
    test::WorldFixture w;
    Object& racer = w.create("racer");
    Object& pathObject = w.create("path");
    WaypointPath& path = pathObject.addComponent<WaypointPath>();
    SplineMover& mover = racer.addComponent<SplineMover>();
    std::vector<int> reached;
    int ends = 0;
    MoverWorld() {
        // The points are local to this object, so in the world they lie at (0, 0, 10), (6, 0, 13),
        // (12, 0, 10) and (18, 0, 13), the positions that the tests compare with.
        pathObject.transform().setPosition(Vec3(0, 0, 10));
        path.localPoints = {{0, 0, 0}, {6, 0, 3}, {12, 0, 0}, {18, 0, 3}};
        mover.onPathEnd = [this] { ++ends; };
    }
    // Gives each waypoint an event that notes its index. The index is captured by value, as the
    // loop variable is gone by the time an event fires.
    void listen() {
        mover.events().resize(path.localPoints.size());
        for (int i = 0; i < static_cast<int>(mover.events().size()); ++i)
            mover.events()[i] = [this, i] { reached.push_back(i); };
    }
    Vec3 pos() const { return racer.transform().position(); }
};

TEST(SplineMover, ReachesEveryWaypointInOrderAndEndsOnTheLast) {
    for (float speed : {4.0f, 600.0f}) { // 600: several waypoints pass within one frame
        SCOPED_TRACE(speed);
        MoverWorld m;
        m.mover.setSpeed(speed);
        m.mover.setPath(&m.path);
        m.listen();
        // Setting the path alone already puts the mover on the first waypoint, before it starts.
        EXPECT_EQ(m.mover.currentPoint(), 0);
        EXPECT_EQ(m.pos(), Vec3(0, 0, 10));
        m.mover.startMove();
        int lastIndex = 0;
        for (int frame = 0; frame < 60 * 10 && m.mover.isMoving(); ++frame) {
            m.w.step();
            EXPECT_GE(m.mover.currentPoint(), lastIndex) << "the index never runs backwards";
            // At 600 the mover covers 10 units a frame, while the waypoints are about 6.7 apart in
            // a straight line, so the index may jump. At 4 it moves 0.07 units a frame and can
            // pass only one.
            EXPECT_LE(m.mover.currentPoint(), lastIndex + (speed > 100 ? 3 : 1));
            lastIndex = m.mover.currentPoint();
        }
        // The start is reported too, and waypoints passed within a single frame are all reported,
        // in order.
        EXPECT_EQ(m.reached, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(m.mover.currentPoint(), 3);
        EXPECT_FALSE(m.mover.isMoving());
        EXPECT_EQ(m.ends, 1);
        EXPECT_LT(glm::distance(m.pos(), Vec3(18, 0, 13)), 1e-4f);
        m.w.stepSeconds(0.5f);
        EXPECT_EQ(m.ends, 1) << "the end is reported once";
    }
}

TEST(SplineMover, KeepsConstantWorldSpeedAndFacesItsWay) {
    MoverWorld m;
    m.mover.setSpeed(5);
    m.mover.setPath(&m.path);
    m.mover.startMove();
    const float perFrame = 5.0f / 60.0f;
    Vec3 prev = m.pos();
    // Three seconds at speed 5 make 15 units, less than the 20 of the path, so the mover is under
    // way in all the frames measured.
    for (int frame = 0; frame < 60 * 3; ++frame) {
        m.w.step();
        const Vec3 d = m.pos() - prev;
        // Spacing the steps by the spline's own parameter would vary the speed between stretches.
        // A tolerance of 3% allows only for the chord of a step being shorter than its arc.
        EXPECT_NEAR(glm::length(d), perFrame, perFrame * 0.03f) << "frame " << frame;
        const Vec3 fwd = m.racer.transform().forward();
        EXPECT_GT(glm::dot(fwd, glm::normalize(Vec3(d.x, 0, d.z))), 0.99f) << "faces along the path, frame " << frame;
        prev = m.pos();
    }
}

TEST(SplineMover, StopHoldsAndSpeedSetWhileStoppedAppliesOnStart) {
    MoverWorld m;
    m.mover.setSpeed(3);
    m.mover.setPath(&m.path);
    m.mover.startMove();
    m.w.stepSeconds(1);
    m.mover.stop();
    const Vec3 held = m.pos();
    m.mover.setSpeed(9);
    EXPECT_EQ(m.mover.speed(), 9.0f);
    m.w.stepSeconds(1);
    EXPECT_EQ(m.pos(), held);
    EXPECT_FALSE(m.mover.isMoving());
    const float before = m.mover.distanceAlongPath();
    m.mover.startMove();
    m.w.step(6);
    // Six frames are 0.1 seconds: 0.9 units at the new speed, where the old one would give 0.3.
    EXPECT_NEAR(m.mover.distanceAlongPath() - before, 9.0f * 0.1f, 1e-3f);
}

TEST(SplineMover, TravelToStartOptionTravelsInsteadOfJumping) {
    for (bool travel : {false, true}) {
        SCOPED_TRACE(travel ? "travel to start" : "jump to start");
        MoverWorld m;
        m.racer.transform().setPosition(Vec3(0, 0, 0)); // 10 units short of the path's first waypoint
        m.mover.setSpeed(5);
        m.mover.startMove(); // no path yet: nothing to do
        EXPECT_FALSE(m.mover.isMoving());
        m.mover.setPath(&m.path, travel);
        m.listen();
        m.mover.startMove();
        if (!travel) {
            EXPECT_EQ(m.pos(), Vec3(0, 0, 10));
            EXPECT_EQ(m.mover.currentPoint(), 0);
            continue;
        }
        EXPECT_EQ(m.pos(), Vec3(0, 0, 0)) << "setting the path does not move it";
        // An index of -1 means that no waypoint has been reached yet, the start included.
        EXPECT_EQ(m.mover.currentPoint(), -1);
        // The start is reached at frame 120. The loop ends at 118 so that rounding cannot bring
        // the arrival inside it, and the three steps after it go to frame 121, just past the
        // arrival.
        for (int frame = 1; frame < 119; ++frame) { // 10 units at 5 per second: two seconds
            m.w.step();
            ASSERT_NEAR(m.pos().z, frame * 5.0f / 60.0f, 1e-3f) << "a straight line at speed, frame " << frame;
            EXPECT_NEAR(m.pos().x, 0.0f, 1e-4f);
            EXPECT_EQ(m.mover.currentPoint(), -1);
            EXPECT_TRUE(m.reached.empty());
        }
        m.w.step(3);
        EXPECT_EQ(m.reached, std::vector<int>{0});
        EXPECT_EQ(m.mover.currentPoint(), 0);
        EXPECT_GT(m.pos().x, 0.0f) << "and then follows the path";
    }
}

TEST(SplineMover, ANewPathSetMidRunIsJoinedAheadNotBackAtItsStart) {
    // A racer that ran 2 units on past (0, 0, 10) along +z takes a path that starts there and bends off
    // to +x: it joins the path's first stretch ahead of itself, never turning back towards the start.
    MoverWorld m;
    m.racer.transform().setPosition(Vec3(0, 0, 12));
    // The direction matters: the mover joins the path ahead of where it faces, and here that is
    // away from the path's start at z = 10.
    m.racer.transform().lookAt(Vec3(0, 0, 20));
    m.mover.setSpeed(6);
    m.mover.setPath(&m.path, true);
    m.listen();
    m.mover.startMove();
    float lastZ = 12;
    bool joined = false;
    for (int frame = 0; frame < 60 && !joined; ++frame) {
        m.w.step();
        EXPECT_GE(m.pos().z, lastZ - 1e-4f) << "frame " << frame;
        lastZ = m.pos().z;
        joined = m.mover.currentPoint() >= 0;
        if (!joined) EXPECT_TRUE(m.reached.empty());
    }
    ASSERT_TRUE(joined);
    EXPECT_EQ(m.reached, std::vector<int>{0}) << "joining reports the start as reached";
    // The path begins at x = 0, so this shows that it was joined further along and not at its
    // first waypoint.
    EXPECT_GT(m.pos().x, 0.5f);
    // The first chord is about 6.7 units long, so the limit of 7.7 keeps the joining point on the
    // first stretch.
    EXPECT_LT(m.mover.distanceAlongPath(), glm::distance(Vec3(0, 0, 10), Vec3(6, 0, 13)) + 1.0f);
    // A speed change while stopped is stored and never starts the mover.
    m.mover.stop();
    m.mover.setSpeed(9);
    const Vec3 held = m.pos();
    m.w.step(10);
    EXPECT_EQ(m.pos(), held);
}

TEST(SplineMover, ClearedEventsStaySilentAndAnEventMayStopTheMover) {
    MoverWorld m;
    m.mover.setSpeed(600);
    m.mover.setPath(&m.path);
    m.listen();
    // Replaces the event that listen() set for this waypoint. At 10 units a frame, waypoint 1 is
    // passed in the middle of the first frame, so stop() has to cut off the rest of that frame's
    // movement.
    m.mover.events()[1] = [&m] {
        m.reached.push_back(1);
        m.mover.stop();
    };
    m.mover.startMove();
    m.w.step();
    EXPECT_EQ(m.reached, (std::vector<int>{0, 1}));
    EXPECT_LT(glm::distance(m.pos(), Vec3(6, 0, 13)), 1e-3f) << "stopped on waypoint 1, not past it";
    m.mover.clearEvents();
    m.mover.startMove();
    m.w.step(3);
    // The list is unchanged although the mover ran on to waypoint 3, so the cleared events did not
    // fire.
    EXPECT_EQ(m.reached, (std::vector<int>{0, 1}));
    EXPECT_EQ(m.mover.currentPoint(), 3);
}

TEST(SplineMover, ClosedLoopComesRoundToTheFirstWaypointAndGoesOn) {
    MoverWorld m;
    // Set before the path is handed over, so that the path is taken as a loop from the start.
    m.mover.closedLoop = true;
    m.mover.setSpeed(20);
    m.mover.setPath(&m.path);
    m.listen();
    m.mover.startMove();
    m.w.stepSeconds(5); // a lap is about 45 units
    // Five seconds at 20 make 100 units, a little over two laps. Seven reports are enough to show
    // the whole first lap and most of the second.
    ASSERT_GE(m.reached.size(), 7u);
    // The fifth report must be waypoint 0 again, and only once: a seam reported as both end and
    // start would shift the indices after it.
    for (std::size_t i = 0; i < m.reached.size(); ++i) EXPECT_EQ(m.reached[i], static_cast<int>(i % 4));
    EXPECT_TRUE(m.mover.isMoving());
    EXPECT_EQ(m.ends, 0);
}

} // namespace
} // namespace pw
