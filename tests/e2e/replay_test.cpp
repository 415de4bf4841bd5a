// Replays: races the autopilot plays are written down and played again on a fresh game, frame for frame;
// a damaged file or one made elsewhere is refused with a reason; the profile keeps the last races and each
// level's best.
#include "tests/support/play_scene.h"

#include "app/ghost.h"
#include "app/race_runner.h"
#include "app/replay.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/character.h"
#include "platform/ui/ui_system.h"
#include "progression/profile_keys.h"
#include "race/ghostRacer.h"
#include "race/loadLevel.h"

#include "tests/support/game_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace pw;
using namespace plankway;
using pw::test::WorldFixture;

using pw::test::GameRun;
using pw::test::runGame;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Trace = std::vector<std::vector<Vec3>>;

struct PlayedRace {
    Replay replay;
    std::string line;
    Trace trace; // every racer, every frame of the race from the press on PLAY let go
};

// A session of the autopilot from a level on, as `plankway --headless --autoplay` plays it; `ghost` runs on
// every level built.
// Frames of changing length, as a window gives them (a machine that keeps up unevenly).
bool jitter = false;

std::vector<PlayedRace> playSession(int level, int races, std::uint64_t seed, const std::vector<Vec3>& ghost = {}) {
    pw::test::resetProfileMirror();
    WorldFixture w(seed);
    pw::test::expectNoProfileFolder(w);
    w.engine.prefs().setInt(key::levelPlayer, level - 1);
    content::registerContent(w.engine);
    w.engine.subsystem<UiSystem>().setScreenSize(1080, 1920);
    ReplayRecorder recorder(w.engine);
    std::vector<PlayedRace> out;
    Trace trace;
    bool racing = false;
    Transform* levelBuilt = nullptr;
    std::vector<Ref<Object>> ghosts;
    recorder.onRace = [&](const Replay& r) {
        out.push_back({r, "", std::move(trace)});
        trace.clear();
    };
    std::ostringstream lines;
    RaceRunner runner(w.engine, lines);
    int n = 0;
    runner.setFrame([&] {
        const float kFrame =
            jitter ? (1.0f / 60.0f) * (1.0f + 0.35f * std::sin(0.7f * static_cast<float>(n++))) : 1.0f / 60.0f;
        recorder.beforeFrame();
        w.engine.step(kFrame);
        // From the frame the race panel came up to the one the result or the lose panel did (which hands
        // the trace over with the replay).
        const int panel = shownPanel();
        if (panel == 1 || (racing && (panel == 2 || panel == 3))) trace.push_back(racerPositions());
        racing = panel == 1;
        recorder.afterFrame(kFrame);
        if (!ghost.empty() && builtLevel() > 0 && levelBuilt != loadLevel::Instance->posLevel->child(0)) {
            levelBuilt = loadLevel::Instance->posLevel->child(0);
            ghosts.push_back(Ref<Object>(*spawnGhost(w.engine, ghost)));
        }
        return true;
    });
    runner.run(races);
    std::istringstream in(lines.str());
    std::string line;
    for (std::size_t i = 0; std::getline(in, line) && line.rfind("race ", 0) == 0; ++i)
        if (i < out.size()) out[i].line = line;
    return out;
}

struct Replayed {
    bool ok = false;
    std::string line, error;
    Trace trace;
};

// The replay on a game of its own, its file read back first.
Replayed replay(const Replay& made) {
    std::string error;
    auto r = decodeReplay(encodeReplay(made), &error);
    EXPECT_TRUE(r) << error;
    if (!r) return {};
    pw::test::resetProfileMirror();
    WorldFixture w(99); // any seed: the replay sets the random source itself
    pw::test::expectNoProfileFolder(w);
    w.engine.setPrefs(replayProfile(*r));
    content::registerContent(w.engine);
    w.engine.subsystem<UiSystem>().setScreenSize(1080, 1920);
    ReplayPlayer player(w.engine, *r);
    EXPECT_EQ(player.refusal(), "");
    Replayed out;
    player.afterRaceFrame = [&] { out.trace.push_back(racerPositions()); };
    RaceResult result;
    out.ok = player.play(result, &out.error);
    if (out.ok) {
        std::ostringstream line;
        printRaceLine(line, r->race, result);
        out.line = line.str();
        out.line.pop_back();
    }
    return out;
}

// The first frame where two traces part (-1: none), comparing the last frames of each.
int firstDifference(const Trace& played, const Trace& again) {
    const std::size_t n = std::min(played.size(), again.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = played[played.size() - n + i];
        const auto& b = again[again.size() - n + i];
        if (a.size() != b.size()) return static_cast<int>(i);
        for (std::size_t k = 0; k < a.size(); ++k)
            for (int c = 0; c < 3; ++c)
                if (a[k][c] != b[k][c] && !(std::isnan(a[k][c]) && std::isnan(b[k][c]))) return static_cast<int>(i);
    }
    return -1;
}

} // namespace

TEST(Replay, RacesOnSeveralLevelsComeBackFrameForFrame) {
    // Two races from each start: the second is played on a racer the first one left behind. The last starts
    // run on frames of changing length, as in a window.
    struct Start {
        int level;
        std::uint64_t seed;
        bool uneven;
    };
    for (const Start& start : std::vector<Start>{{1, 7, false},
                                                 {9, 3, false},
                                                 {17, 11, false},
                                                 {26, 5, false},
                                                 {9, 7, true},
                                                 {3, 2, true}}) {
        const int level = start.level;
        jitter = start.uneven;
        auto races = playSession(level, 2, start.seed);
        jitter = false;
        ASSERT_EQ(races.size(), 2u) << "level " << level;
        for (const PlayedRace& p : races) {
            SCOPED_TRACE(p.line);
            // A few KB a race; each frame of a length of its own costs a few bytes more.
            EXPECT_LT(encodeReplay(p.replay).size(), start.uneven ? 16000u : 8000u);
            ASSERT_GE(p.trace.size() + 2, p.replay.frames.size());
            Replayed again = replay(p.replay);
            ASSERT_TRUE(again.ok) << again.error;
            EXPECT_EQ(again.line, p.line);
            ASSERT_GE(again.trace.size(), p.trace.size() - 2);
            EXPECT_EQ(firstDifference(p.trace, again.trace), -1);
        }
    }
}

TEST(Replay, AReplayThatGoesItsOwnWayIsStoppedWhereItParts) {
    auto races = playSession(2, 1, 7);
    ASSERT_EQ(races.size(), 1u);
    Replay r = races[0].replay;
    // The pointer held still from frame 200 on: the racer runs straight on and the race goes elsewhere.
    for (std::size_t i = 200; i < r.frames.size(); ++i) r.frames[i].sample.position = r.frames[199].sample.position;
    Replayed again = replay(r);
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("went its own way at frame"), std::string::npos) << again.error;
    EXPECT_EQ(again.line, "");
}

TEST(ReplayFile, DamagedFilesAndValuesOutOfRangeAreRefusedWithAReason) {
    Replay good;
    good.version = "0.1.0";
    good.name = "Ada";
    good.profile = {{key::levelBonusPanel, 3}};
    for (int i = 0; i < 130; ++i) {
        ReplayFrame f;
        f.dt = kFrame;
        f.sample.held = i > 10;
        f.sample.position = {540.0f + static_cast<float>(i) * 0.37f, 1400};
        f.sample.main = i == 3;
        good.frames.push_back(f);
    }
    good.checks = {0, 12345};
    const std::string bytes = encodeReplay(good);
    std::string error;
    auto back = decodeReplay(bytes, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->frames.size(), good.frames.size());
    for (std::size_t i = 0; i < good.frames.size(); ++i) {
        EXPECT_EQ(back->frames[i].sample.position, good.frames[i].sample.position) << i;
        EXPECT_EQ(back->frames[i].sample.held, good.frames[i].sample.held) << i;
        EXPECT_EQ(back->frames[i].sample.main, good.frames[i].sample.main) << i;
    }
    EXPECT_EQ(back->checks, good.checks);
    EXPECT_EQ(back->name, "Ada");

    auto with = [&](auto change) {
        Replay r = good;
        change(r);
        return encodeReplay(r);
    };
    // A pointer at x 540, then moved by the largest change a number holds: the sum would overflow.
    std::string huge = with([](Replay& r) {
        r.frames.resize(1);
        r.frames[0] = {{true, {540, 0}}, kFrame};
        r.checks.clear();
    });
    huge.resize(huge.size() - 10); // the checksum and the zero counts of checks and of track points
    huge[huge.size() - 7] = 2;     // two frames; the first is its header byte and 5 bytes of change
    huge += std::string("\x11\xfe") + std::string(8, '\xff') + "\x01" + std::string(2, '\0');
    const std::uint64_t sum = fnv1a(huge);
    for (int i = 0; i < 8; ++i) huge.push_back(static_cast<char>(sum >> (8 * i)));
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not a replay file"},
        {"PLANKWAYREPLAY", "ends too soon"},
        {bytes.substr(0, bytes.size() - 1), "damaged"},
        {flipped, "damaged"},
        {bytes + "x", "damaged"},
        {with([](Replay& r) { r.level = 0; }), "the level is out of range"},
        {with([](Replay& r) { r.level = 51; }), "the level is out of range"},
        {with([](Replay& r) { r.frames.clear(), r.checks.clear(); }), "number of frames"},
        {with([](Replay& r) { r.frames[5].dt = std::nanf(""); }), "frame's value is out of range"},
        {with([](Replay& r) { r.frames[5].sample.steer = 3; }), "frame's value is out of range"},
        {huge, "frame's value is out of range"},
        {with([](Replay& r) { r.checks.push_back(1); }), "checks do not match"},
        {with([](Replay& r) { r.profile.resize(65); }), "too many profile values"},
        {with([](Replay& r) { r.name = std::string(200, 'a'); }), "too long"},
        {with([](Replay& r) { r.racerBody = 99; }), "racer's body"},
        {with([](Replay& r) {
             r.lobbyFrames = {kFrame, -1};
         }),
         "lobby"},
        {with([](Replay& r) { r.atStart.timeScale = 5; }), "time scale"},
    };
    for (const auto& [file, why] : cases) {
        error.clear();
        EXPECT_FALSE(decodeReplay(file, &error)) << why;
        EXPECT_NE(error.find(why), std::string::npos) << "wanted \"" << why << "\", got \"" << error << "\"";
    }
}

TEST(ReplayShelf, KeepsTheLastTwentyRacesAndTheBestFinishOfEachLevel) {
    const auto dir = std::filesystem::temp_directory_path() / ("plankway-shelf-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ReplayShelf shelf(dir);
    auto race = [](int level, int outcome, int place, int frames) {
        Replay r;
        r.level = level;
        r.outcome = outcome;
        r.place = place;
        r.frames.resize(static_cast<std::size_t>(frames));
        r.checks.resize(static_cast<std::size_t>(frames / Replay::kCheckEvery));
        return r;
    };
    std::string error;
    ASSERT_TRUE(shelf.keep(race(3, 0, 2, 700), &error)) << error;
    ASSERT_TRUE(shelf.keep(race(3, 1, 0, 300), &error)); // a fall is never a best
    ASSERT_TRUE(shelf.keep(race(3, 0, 1, 900), &error)); // a higher place beats a quicker second
    ASSERT_TRUE(shelf.keep(race(3, 0, 1, 950), &error)); // the same place, slower: not a best
    ASSERT_TRUE(shelf.keep(race(4, 0, 3, 800), &error));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(shelf.keep(race(5, 1, 0, 100), &error));
    auto best = readReplayFile(shelf.bestOf(3), &error);
    ASSERT_TRUE(best) << error;
    EXPECT_EQ(best->place, 1);
    EXPECT_EQ(best->frames.size(), 900u);
    EXPECT_TRUE(std::filesystem::exists(shelf.bestOf(4)));
    EXPECT_FALSE(std::filesystem::exists(shelf.bestOf(5)));
    int races = 0;
    for (const auto& e : std::filesystem::directory_iterator(shelf.folder()))
        races += e.path().filename().string().rfind("race-", 0) == 0;
    EXPECT_EQ(races, ReplayShelf::kKeepRaces);
    EXPECT_EQ(shelf.newest().filename().string(), "race-0000025.replay");
    std::filesystem::remove_all(dir);
}

namespace {

std::vector<std::string> raceLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("race ", 0) == 0) lines.push_back(l);
    return lines;
}
} // namespace

TEST(ReplayCommandLine, ReplaysPrintTheirRaceLineAndOnesMadeElsewhereAreRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("plankway-replay-cli-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    GameRun played = runGame("--headless --autoplay --races 3 --level 6 --seed 4 --profile " + (dir / "p").string());
    ASSERT_EQ(played.status, 0) << played.out;
    const auto lines = raceLines(played.out);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const auto file = dir / "p" / "replays" / ("race-000000" + std::to_string(i) + ".replay");
        GameRun again = runGame("--headless --replay " + file.string());
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_EQ(raceLines(again.out), std::vector<std::string>{lines[static_cast<std::size_t>(i - 1)]});
    }
    const auto first = dir / "p" / "replays" / "race-0000001.replay";
    std::string error;
    auto r = readReplayFile(first, &error);
    ASSERT_TRUE(r) << error;

    // Another version's.
    Replay older = *r;
    older.version = "0.0.9";
    const auto olderFile = dir / "older.replay";
    std::ofstream(olderFile, std::ios::binary) << encodeReplay(older);
    GameRun refused = runGame("--headless --replay " + olderFile.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("cannot be played: made by plankway 0.0.9"), std::string::npos) << refused.out;
    EXPECT_TRUE(raceLines(refused.out).empty());

    // The same replay on a data folder whose level 6 was changed.
    const auto assets = dir / "assets";
    std::filesystem::copy(std::string(PLANKWAY_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    std::ofstream(assets / "levels" / "Level6.json", std::ios::app) << "\n";
    refused = runGame("--headless --replay " + first.string(), "PLANKWAY_ASSETS=" + assets.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("made with another level 6"), std::string::npos) << refused.out;

    // Not a replay at all.
    refused = runGame("--headless --replay " + (dir / "p" / "profile.db").string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("not a replay file"), std::string::npos) << refused.out;
    std::filesystem::remove_all(dir);
}

TEST(Ghost, RunsTheBestRunAndTheRaceBesideItIsTheSameRace) {
    auto alone = playSession(4, 1, 5);
    ASSERT_EQ(alone.size(), 1u);
    const Replay& best = alone[0].replay;
    ASSERT_GT(best.track.size(), 50u);
    // The track reads back from the file to the centimetre.
    auto back = decodeReplay(encodeReplay(best), nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->track.size(), best.track.size());
    for (std::size_t i = 0; i < best.track.size(); ++i)
        EXPECT_LT(glm::length(back->track[i] - best.track[i]), 0.0087f) << i; // half a centimetre each way

    // The same race with the ghost of that run on the course: not a frame of it changes.
    auto beside = playSession(4, 1, 5, best.track);
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(beside[0].line, alone[0].line);
    EXPECT_EQ(firstDifference(alone[0].trace, beside[0].trace), -1);
}

TEST(Ghost, WaitsForTheStartFollowsTheTrackAndHasNothingToTouchWith) {
    pw::test::PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    std::vector<Vec3> track;
    for (int i = 0; i < 40; ++i) track.push_back(Vec3(0.5f, 0, 2.0f + 0.8f * static_cast<float>(i)));
    Object* ghost = spawnGhost(g.w.engine, track);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getComponentInChildren<Collider>(true), nullptr);
    EXPECT_EQ(ghost->getComponentInChildren<Rigidbody>(true), nullptr);
    EXPECT_LT(ghost->getComponent<CharacterModel>()->opacity, 1.0f);
    g.w.step(30);
    EXPECT_EQ(ghost->transform().position(), track[0]); // before the start signal
    g.play();
    ASSERT_TRUE(g.stepUntil([&] { return g.level()->startGame; }, 400));
    g.w.step(60); // a second of the race: ten points of the track
    EXPECT_NEAR(ghost->transform().position().z, track[10].z, 0.9f);
    g.w.step(60 * 4);
    EXPECT_EQ(ghost->transform().position(), track.back()); // the run over, it stays where it ended
}
