/*
 * Plays a Replay through the engine and tells whether the race came out as recorded. The
 * constructor hooks into the level build to put back the clock, the random source and the racer;
 * play() then runs the lobby through reachStart(), feeds the recorded frames one by one and
 * compares positions, panel, place and coins. Input passes through next_, which must be set before
 * a step. play() does not call refusal(), so a caller who wants that test makes it first.
 */
#include "app/replay_player.h"

#include "app/replay_recorder.h"
#include "core/PlayerScript.h"
#include "platform/core/scene_manager.h"
#include "progression/eventDaily.h"
#include "progression/profile_keys.h"
#include "race/loadLevel.h"
#include "scenes/content.h"

using namespace pw;

namespace plankway {

bool replayKeyIsFloat(const std::string& k);

// Builds a profile in memory from the replay's values. They are all doubles in the file, so the
// key decides whether one is stored as a float or as an integer.
std::unique_ptr<Prefs> replayProfile(const Replay& r) {
    auto prefs = makeMemoryPrefs();
    for (const ReplayValue& v : r.profile) {
        if (replayKeyIsFloat(v.key)) prefs->setFloat(v.key, static_cast<float>(v.value));
        else prefs->setInt(v.key, static_cast<std::int32_t>(v.value));
    }
    prefs->setString(key::namePlayer, r.name);
    // The calendar was claimed today: its panel would stand over the lobby the race was started from.
    prefs->setString(key::timeDailySave, eventDaily::dateText(EngineClock().now()));
    return prefs;
}

// The hook is shared by the whole program and holds this object's address, so one player at a time
// can use it, and the destructor must clear it. A further build starts the lobby count again.
ReplayPlayer::ReplayPlayer(Engine& e, Replay r) : engine_(e), replay_(std::move(r)) {
    loadLevel::beforeBuild = [this] {
        restoreMoment(engine_, replay_.atBuild);
        restoreRacer(replay_);
        built_ = true;
        lobbyFrames_ = 0;
    };
}

ReplayPlayer::~ReplayPlayer() { loadLevel::beforeBuild = nullptr; }

// An empty string means the replay can be played here; otherwise the first mismatch is given.
std::string ReplayPlayer::refusal() const {
    if (replay_.version != PLANKWAY_VERSION)
        return "made by plankway " + replay_.version + ", this is " + PLANKWAY_VERSION;
    if (replay_.levelHash != levelIdentity(engine_, replay_.level))
        return "made with another level " + std::to_string(replay_.level) + " than this game's";
    if (replay_.catalogueHash != catalogueIdentity(engine_))
        return "made with other looks, skins or themes than this game's";
    return "";
}

// False means that the caller's frame function asked to stop. play() then returns false too and
// leaves *error untouched.
bool ReplayPlayer::step(float dt) {
    if (frame_) return frame_(dt);
    engine_.step(dt);
    return true;
}

bool ReplayPlayer::reachStart(std::string* error) {
    next_.position = replay_.position;
    next_.windowWidth = replay_.frames.front().sample.windowWidth;
    next_.windowHeight = replay_.frames.front().sample.windowHeight;
    auto in = std::make_unique<ScriptedInput>();
    // Reads next_ when the engine asks, not now, so changing next_ between steps is enough to
    // change the input.
    in->provider = [this](const InputBackend::Sample&) { return next_; };
    engine_.setInputBackend(std::move(in));
    if (engine_.scenes().activeScene().empty()) engine_.scenes().loadNow(content::kFirstScene);
    // The lobby as long as it ran before the race; the level's first frames long enough to be built.
    constexpr int kBuildFrames = 600;
    const auto& lobby = replay_.lobbyFrames;
    for (int i = 0;
         i < kBuildFrames + Replay::kMaxLobbyFrames && (!built_ || lobbyFrames_ < static_cast<int>(lobby.size()));
         ++i) {
        // Each frame after the building one as long as it was.
        const float dt = built_ && lobbyFrames_ > 0 ? lobby[static_cast<std::size_t>(lobbyFrames_)] : 1.0f / 60.0f;
        if (!step(dt)) return false;
        // The building frame itself counts as the first, so its recorded time is never stepped.
        // With three lobby times, the build makes the count 1, then the second and third are
        // played and the loop ends at 3.
        if (built_) ++lobbyFrames_;
        if (!built_ && i >= kBuildFrames) break;
    }
    if (!built_ || builtLevel() != replay_.level) {
        if (error) *error = "level " + std::to_string(replay_.level) + " could not be built";
        return false;
    }
    // Must follow the last lobby step, which would move the clock on again. The pointer is set in
    // the engine's own state because the first race frame builds on what was held before it.
    restoreMoment(engine_, replay_.atStart);
    InputState& s = engine_.input();
    s.held = replay_.held;
    s.claimedByUi = replay_.claimedByUi;
    s.position = replay_.position;
    s.steer = replay_.steer;
    started_ = true;
    return true;
}

bool ReplayPlayer::play(RaceResult& result, std::string* error) {
    auto wentOff = [&](int at) {
        if (error)
            *error = "the replay went its own way at frame " + std::to_string(at) +
                     " (made by another build of plankway " + replay_.version + ")";
        return false;
    };
    if (!reachStart(error)) return false;
    for (frame_index_ = 0; frame_index_ < frames();) {
        const ReplayFrame& f = replay_.frames[static_cast<std::size_t>(frame_index_)];
        next_ = f.sample;
        if (!step(f.dt)) return false;
        ++frame_index_;
        if (afterRaceFrame) afterRaceFrame();
        if (frame_index_ % Replay::kCheckEvery == 0) {
            // frame_index_ already counts the frame just played, so after frame 60 this is entry 0
            // and after frame 120 entry 1. A stored 0 means that no check was made there.
            const std::uint32_t want = replay_.checks[static_cast<std::size_t>(frame_index_ / Replay::kCheckEvery - 1)];
            if (want != 0 && want != racersCheck()) return wentOff(frame_index_);
        }
        const int panel = shownPanel();
        // Panel 2 ends a finished race and 3 a lost one. Either may appear on the last frame, but
        // sooner means that the race has diverged.
        if ((panel == 2 || panel == 3) && frame_index_ < frames()) return wentOff(frame_index_);
    }
    const int panel = shownPanel();
    if (panel != (replay_.finished() ? 2 : 3)) return wentOff(frames());
    result = RaceResult{};
    result.level = replay_.level;
    result.frames = frames();
    auto* racer = PlayerScript::Instance.get();
    if (panel == 2) {
        result.outcome = RaceResult::Outcome::Finished;
        if (auto* lv = loadLevel::Instance.get()) result.place = lv->rankPlayer + 1;
        result.coins = racer ? racer->cointWin : 0;
    } else {
        result.outcome = RaceResult::Outcome::Fell;
    }
    result.planks = racer ? racer->plankCount() : 0;
    // Catches a race that drifted after the last position check. After a fall both figures are
    // still 0 here, so the replay must hold 0 as well.
    if (result.place != replay_.place || result.coins != replay_.coins) return wentOff(frames());
    // The field races on to its end, as it did after the race was played; nobody touches anything.
    next_.held = false;
    next_.main = next_.pause = next_.back = false;
    next_.steer = 0;
    // At most 2400 steps, or 40 seconds. These come after result.frames is set, so they do not
    // count towards the race.
    for (int i = 0; i < kFieldFrames && fieldStillRacing(); ++i)
        if (!step(1.0f / 60.0f)) return false;
    result.opponents = readOpponents();
    return true;
}

} // namespace plankway
