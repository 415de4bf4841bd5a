// Level 1 played headless through the pointer: once across the first gap on a bridge the racer lays
// itself, once steered clear of every plank so that it runs out over the water and sinks.
#include "tests/support/play_scene.h"

#include "app/autopilot.h"
#include "platform/render/renderer.h"
#include "race/changeColorMap.h"
#include "race/eventCamera.h"
#include "race/loadLevel.h"
#include "race/soundManager.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pw;
using pw::test::PlayScene;

namespace {

// Level 1's first gap lies between the start island (to z 16.7) and the second island (from z 20.2).
constexpr float kGapStart = 16.7f;
constexpr float kGapEnd = 20.2f;

// A finger that holds the screen and slides sideways to turn the racer towards the next waypoint.
struct SteeringFinger {
    std::vector<Vec3> waypoints;
    std::size_t next = 0;
    float x = 540;
    int held = 0;

    InputBackend::Sample sample(InputBackend::Sample s) {
        PlayerScript* r = PlayerScript::Instance.get();
        s.windowWidth = 1080;
        s.windowHeight = 1920;
        if (!r || !r->startGame) {
            s.held = false;
            held = 0;
            return s;
        }
        const Vec3 p = r->transform().position();
        while (next + 1 < waypoints.size() &&
               glm::distance(Vec2(p.x, p.z), Vec2(waypoints[next].x, waypoints[next].z)) < 0.8f)
            ++next;
        const Vec3 f = r->transform().forward();
        const Vec3 d = waypoints[next] - p;
        float turn = glm::degrees(std::atan2(d.x, d.z) - std::atan2(f.x, f.z));
        while (turn > 180) turn -= 360;
        while (turn < -180) turn += 360;
        turn = std::clamp(turn, -15.0f, 15.0f);
        if (held++ > 0) x += turn / (r->rotationCameraSpeed * content::tuning().axisScale);
        s.held = true;
        s.position = Vec2(x, 1400);
        return s;
    }
};

} // namespace

TEST(Level1, TheRacerCrossesTheFirstGapOnABridgeItLays) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.clearField();
    plankway::Autopilot pilot(g.w.engine);
    pilot.install();
    ASSERT_TRUE(pilot.tap("PlayUi", "PanelLobby/Play"));
    pilot.setSteering(true);

    int mostCarried = 0;
    bool fastOnBridge = false;
    PlayerScript* r = g.racer();
    const bool across = g.stepUntil(
        [&] {
            mostCarried = std::max(mostCarried, r->plankCount());
            fastOnBridge |= r->inBridge && r->speed == r->speedFast;
            return r->isDie || (r->inGround && r->transform().position().z > kGapEnd + 1);
        },
        60 * 30);
    ASSERT_TRUE(across) << "still at z " << r->transform().position().z;
    EXPECT_FALSE(r->isDie);
    EXPECT_NEAR(r->transform().position().y, 0, 0.05f);
    EXPECT_TRUE(fastOnBridge);

    Transform* laid = g.start()->parentPanelWoodsBuild.get();
    ASSERT_NE(laid, nullptr);
    // The planks laid over the gap join into one bridge from shore to shore.
    std::vector<float> gapZ;
    for (Transform* plank : laid->children()) {
        const Vec3 p = plank->position();
        EXPECT_NEAR(p.y, 0, 0.15f); // level with the island tops
        if (p.z > kGapStart - 0.5f && p.z < kGapEnd + 0.5f) gapZ.push_back(p.z);
    }
    ASSERT_GE(gapZ.size(), 4u);
    std::sort(gapZ.begin(), gapZ.end());
    EXPECT_LT(gapZ.front() - kGapStart, 0.8f);
    EXPECT_LT(kGapEnd - gapZ.back(), 0.8f);
    for (std::size_t i = 1; i < gapZ.size(); ++i) EXPECT_LT(gapZ[i] - gapZ[i - 1], 0.7f) << "a hole in the bridge";
    EXPECT_EQ(mostCarried - r->plankCount(), laid->childCount());
}

TEST(Level1, AnEmptyHandedRacerRunsOutOverTheWaterAndSinks) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.clearField();
    // Every plank of the start island lies at x -2.89 or more: run wide of them and straight off its end.
    auto finger = std::make_shared<SteeringFinger>();
    finger->waypoints = {Vec3(-5, 0, 2.5f), Vec3(-5, 0, 40)};
    g.w.input->provider = [finger](const InputBackend::Sample& last) { return finger->sample(last); };
    g.play();

    PlayerScript* r = g.racer();
    bool jumped = false;
    int mostCarried = 0;
    ASSERT_TRUE(g.stepUntil(
        [&] {
            jumped |= r->isJump;
            mostCarried = std::max(mostCarried, r->plankCount());
            return g.panel() == 3;
        },
        60 * 20));
    EXPECT_EQ(mostCarried, 0);
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(r->isDie);
    EXPECT_GT(r->transform().position().z, kGapStart);
    EXPECT_LT(r->transform().position().x, -3.5f);
    EXPECT_EQ(g.start()->parentPanelWoodsBuild->childCount(), 0);
    // The level number stays: the retry builds the same level.
    EXPECT_EQ(infoPlayer::levelPlayer, 0);

    // The camera stays where the racer went under instead of following it down.
    Transform* camera = &eventCamera::Instance->transform();
    const Vec3 watching = camera->position();
    g.w.step(30);
    EXPECT_LT(glm::distance(camera->position(), watching), 1e-4f);
    EXPECT_LT(r->transform().position().y, -1.8f);

    // Retry silences the race's sources before the same level is built again.
    auto* sm = soundManager::Instance.get();
    ASSERT_NE(sm, nullptr);
    std::vector<AudioSource*> sources;
    for (auto* ref : {&sm->audioSourceRun, &sm->audioSourceAll, &sm->audioSourceRunBridge, &sm->audioSourceCountTime})
        if (auto* src = ref->get()) sources.push_back(src);
    int playing = 0;
    for (auto* src : sources) playing += src->isPlaying();
    EXPECT_GE(playing, 1);
    g.w.input->provider = nullptr; // the steering finger lets go
    g.w.release();
    g.w.step();
    plankway::Autopilot pilot(g.w.engine);
    pilot.install();
    ASSERT_TRUE(pilot.tap("PlayUi", "PanelLose/Retry"));
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 0; }, 120)) << "panel " << g.panel();
    for (auto* src : sources) EXPECT_FALSE(src->isPlaying()) << src->object().name() << " plays on after retry";
}

// A won race from the lobby to the next lobby, as a player sees and hears it.
TEST(Level1, AWonRaceFromTheLobbyToTheNextLobby) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    EXPECT_TRUE(Ads::bannerShown()) << "the banner is up from the start";
    // The theme of a first start is dressed on the island tops and in the sky.
    auto* theme = changeColorMap::Instance.get();
    ASSERT_NE(theme, nullptr);
    ASSERT_FALSE(theme->ingredientMaps.empty());
    const auto& first = theme->ingredientMaps[static_cast<std::size_t>(theme->process[0])];
    ASSERT_TRUE(theme->materialGroundTop);
    EXPECT_EQ(theme->materialGroundTop->texture("_MainTex"), first.groundTop);
    auto& renderer = g.w.engine.subsystem<Renderer>();
    Ref<GameManager> before(*g.level());
    loadLevel::Instance->eventLoadLevel();
    EXPECT_EQ(renderer.settings().sky, first.sky);
    ASSERT_TRUE(g.stepUntil([&] { return !before && g.level(); }, 60));
    g.w.step(10);
    g.clearField(); // a race the player wins, whatever the field draws

    plankway::Autopilot pilot(g.w.engine);
    pilot.install();
    ASSERT_TRUE(pilot.tap("PlayUi", "PanelLobby/Play"));
    pilot.setSteering(true);
    PlayerScript* r = g.racer();
    ASSERT_TRUE(g.stepUntil([&] { return g.level()->startGame; }, 200));
    EXPECT_FALSE(g.start()->txtRankPlayer->object().activeSelf());
    g.w.stepSeconds(1.05f); // "GO!" grows and shrinks away
    EXPECT_TRUE(g.start()->txtRankPlayer->object().activeInHierarchy()) << "the live rank is back after GO!";

    const int winSounds = pw::test::audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "win");
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 2 || g.panel() == 3; }, 60 * 60));
    ASSERT_EQ(g.panel(), 2) << "the autopilot finishes level 1";
    EXPECT_EQ(pw::test::audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "win"), winSounds + 1);
    g.w.step(60);
    pilot.tap("PlayUi", "PanelResult/PanelRate/PopUp/Close");
    ASSERT_TRUE(pilot.tap("PlayUi", "PanelResult/Next"));
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 0; }, 200));
    EXPECT_TRUE(r->playerAnim->getBool("newGameWin")) << "the winner's look greets the next lobby";
    EXPECT_FALSE(r->playerAnim->getBool("newGameLose"));
}
