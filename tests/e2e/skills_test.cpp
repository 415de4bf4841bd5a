// The autopilot's skills: the idle player never touches the screen in a race, the others steer through the
// same pointer; a run replays from its seed, and the race log says who played.
#include "tests/support/play_scene.h"

#include "app/autopilot.h"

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

std::string runGame(const std::string& args, int* status = nullptr) {
    const std::string cmd = std::string(PLANKWAY_BINARY_DIR) + "/plankway " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int st = pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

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
        int status = -1;
        runGame("--headless --autoplay --skill novice --races 3 --level 12 --seed 4 --profile " + (dir / "p").string() +
                    " --race-log " + (dir / "log.jsonl").string(),
                &status);
        ASSERT_EQ(status, 0);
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
    runGame("--headless --autoplay --races 1 --level 2 --seed 4 --profile " + (dir / "p").string() + " --race-log " +
            (dir / "log.jsonl").string());
    const auto lines = raceLines(dir / "log.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["skill"], "skilled");
    std::filesystem::remove_all(dir);
}
