// The autopilot's skills: the idle player never touches the screen in a race, the others steer through the
// same pointer; a run replays from its seed, and the race log says who played.
#include "tests/support/play_scene.h"

#include "app/autopilot.h"
#include "app/novice.h"

#include "tests/support/game_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace pw;
using pw::test::PlayScene;

namespace {

std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("plankway-skills-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<nlohmann::ordered_json> raceLines(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::ordered_json::parse(line);
        if (j.contains("race")) out.push_back(j);
    }
    return out;
}

} // namespace

// Level 1 from the play button to the result or the lose panel: the frames of the race in which the
// pointer was held, and whether it ever moved.
TEST(Skills, TheIdlePlayerNeverTouchesTheScreenInARaceAndTheOthersSteer) {
    for (plankway::Skill skill : plankway::kSkills) {
        SCOPED_TRACE(plankway::skillName(skill));
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        plankway::Autopilot pilot(g.w.engine);
        pilot.install();
        pilot.setSkill(skill, 7);
        ASSERT_TRUE(pilot.tap("PlayUi", "PanelLobby/Play"));
        pilot.setSteering(true);
        ASSERT_TRUE(g.stepUntil([&] { return g.racer()->startGame; }, 300));
        const Vec2 at = g.w.engine.input().position;
        int held = 0, moved = 0;
        const bool ended = g.stepUntil(
            [&] {
                held += g.w.engine.input().held;
                moved += g.w.engine.input().position != at;
                return g.panel() == 2 || g.panel() == 3;
            },
            60 * 60);
        ASSERT_TRUE(ended) << "the race ends";
        if (skill == plankway::Skill::Idle) {
            EXPECT_EQ(held, 0);
            EXPECT_EQ(moved, 0);
        } else {
            EXPECT_GT(held, 300) << "it holds the pointer through the race";
            EXPECT_GT(moved, 0) << "and slides it to turn";
        }
    }
}

// The novice's late reactions, wobble and whims at a fork come from the run's seed: the same seed plays the
// same races, frame for frame. The race log names the skill, the default one too.
TEST(Skills, TheSameSeedPlaysTheSameRaces) {
    std::vector<std::vector<nlohmann::ordered_json>> runs;
    for (int run = 0; run < 2; ++run) {
        const auto dir = freshDir("replay" + std::to_string(run));
        const auto game =
            pw::test::runGame("--headless --autoplay --skill novice --races 3 --level 12 --seed 4 --profile " +
                              (dir / "p").string() + " --race-log " + (dir / "log.jsonl").string());
        ASSERT_EQ(game.status, 0) << game.out;
        runs.push_back(raceLines(dir / "log.jsonl"));
        std::filesystem::remove_all(dir);
    }
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[0], runs[1]);
    for (const auto& r : runs[0]) {
        EXPECT_EQ(r.back(), "novice") << "the skill is the race line's last field";
        EXPECT_EQ(r["skill"], "novice");
    }
    const auto dir = freshDir("default");
    pw::test::runGame("--headless --autoplay --races 1 --level 2 --seed 4 --profile " + (dir / "p").string() +
                      " --race-log " + (dir / "log.jsonl").string());
    const auto lines = raceLines(dir / "log.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["skill"], "skilled");
    std::filesystem::remove_all(dir);
}

namespace {

// A small course: the start island, a fork of a dead end straight ahead and a way on to the right, and
// the finish beyond the way on.
level::LevelData forkCourse() {
    level::LevelData lv;
    auto island = [&](float x, float z0, float z1, float width, level::IslandRole role) {
        level::Island i;
        i.box.center = Vec3(x, -1.5f, (z0 + z1) / 2);
        i.box.size = Vec3(width, 3, z1 - z0);
        i.role = role;
        lv.islands.push_back(i);
    };
    island(0, 0, 20, 14, level::IslandRole::Start);
    island(0, 25, 45, 5, level::IslandRole::Branch); // leads nowhere
    island(8, 25, 45, 5, level::IslandRole::Branch);
    island(4, 50, 80, 24, level::IslandRole::Finish);
    auto corridor = [&](int from, int to, float x, float z0, float z1) {
        level::Corridor c;
        c.box.center = Vec3(x, -0.05f, (z0 + z1) / 2);
        c.box.size = Vec3(3.2f, 0.1f, z1 - z0);
        c.from = from;
        c.to = to;
        lv.corridors.push_back(c);
    };
    corridor(0, 1, 0, 20, 25);
    corridor(0, 2, 8, 20, 25);
    corridor(2, 3, 8, 45, 50);
    lv.finishLine.volume.center = Vec3(4, 1, 70);
    lv.finishLine.volume.size = Vec3(24, 2, 1);
    return lv;
}

struct NoviceRun {
    int stillFrames = 0;               // frames before its first turn
    float xAt30 = 0;                   // where it is on the fork
    float nearestPickup[2] = {99, 99}; // how close it came to each pickup
};

// The novice's racer run on the course at 6 m/s from the start, heading up the course, until z 60.
NoviceRun runNovice(std::uint64_t seed, const std::vector<Vec3>& pickups) {
    plankway::Novice novice;
    novice.seed(seed);
    novice.newRace();
    const level::LevelData lv = forkCourse();
    NoviceRun run;
    Vec3 p(0, 0, 2);
    float heading = 0;
    bool turned = false;
    for (int frame = 0; frame < 60 * 30 && p.z < 60; ++frame) {
        const Vec3 f(std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading)));
        const float turn = novice.turn(p, f, lv, pickups);
        turned |= turn != 0;
        run.stillFrames += !turned;
        heading += turn;
        p += Vec3(std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))) * 0.1f;
        if (p.z < 30) run.xAt30 = p.x;
        for (std::size_t i = 0; i < pickups.size() && i < 2; ++i)
            run.nearestPickup[i] = std::min(run.nearestPickup[i], glm::distance(p, pickups[i]));
    }
    return run;
}

} // namespace

// What the novice sees decides where it goes: the gap straight ahead leads to an island that goes nowhere,
// so it takes the one to the right; it turns only a reaction time after the start; it runs over a pickup
// almost on its line and leaves one well off it.
TEST(Skills, TheNoviceTakesTheWayThatGoesOnLateAndOnlyPickupsOnItsLine) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const NoviceRun run = runNovice(seed, {Vec3(0.3f, 0, 9), Vec3(-3.0f, 0, 14)});
        EXPECT_GE(run.stillFrames, 15) << "a quarter of a second at least before it turns";
        EXPECT_LE(run.stillFrames, 40);
        EXPECT_GT(run.xAt30, 5.5f) << "on the island that goes on";
        EXPECT_LT(run.nearestPickup[0], 0.6f) << "the pickup on its line is taken";
        EXPECT_GT(run.nearestPickup[1], 2.0f) << "the one off its line is left";
    }
    EXPECT_NE(runNovice(1, {}).xAt30, runNovice(2, {}).xAt30) << "each seed has its own hand";
    EXPECT_EQ(runNovice(3, {}).xAt30, runNovice(3, {}).xAt30);
}
