#pragma once
// Writes down every race the game plays as a replay (app/replay.h), whoever steers: the player in the window
// or the autopilot. The app calls it around each engine step; it keeps the profile folder's replays/: the
// last 20 races and the best finished race of each level.

#include "app/replay.h"
#include "platform/core/engine.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plankway {

// Where the engine stands between frames, and putting it back there.
ReplayMoment captureMoment(pw::Engine& e);
void restoreMoment(pw::Engine& e, const ReplayMoment& m);
// How the player's racer is held by physics (Replay::racerBody), and holding it so again.
void captureRacer(Replay& r);
void restoreRacer(const Replay& r);
// The profile values a race reads, in the order a replay keeps them.
std::vector<ReplayValue> captureProfile();
// The level file (and its navigation) and the catalogue of looks, skins and themes, as the engine finds them.
std::uint64_t levelIdentity(pw::Engine& e, int level);
std::uint64_t catalogueIdentity(pw::Engine& e);
// The course under the level anchor (0: none built).
int builtLevel();
// The panel shown: 0 lobby, 1 race, 2 result, 3 lost race (-1: none).
int shownPanel();

// The replays of one profile folder.
class ReplayShelf {
public:
    static constexpr int kKeepRaces = 20;
    explicit ReplayShelf(std::filesystem::path profileDir) : dir_(std::move(profileDir) / "replays") {}
    // Keeps the race among the last ones (the oldest past kKeepRaces go), and as its level's best when it is.
    // False (and *error) when the folder cannot be written.
    bool keep(const Replay& r, std::string* error);
    [[nodiscard]] std::filesystem::path bestOf(int level) const;
    [[nodiscard]] const std::filesystem::path& folder() const { return dir_; }
    // The newest race kept (empty: none).
    [[nodiscard]] std::filesystem::path newest() const;

private:
    [[nodiscard]] std::vector<std::filesystem::path> races() const;
    std::filesystem::path dir_;
};

std::optional<Replay> readReplayFile(const std::filesystem::path& p, std::string* error);

class ReplayRecorder {
public:
    explicit ReplayRecorder(pw::Engine& e);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    // Each race as it ends (the result or the lose panel shown).
    std::function<void(const Replay&)> onRace;

    void beforeFrame();
    void afterFrame(float dt);

private:
    void levelBuilt();
    void raceStarted();
    void raceEnded(int panel);
    [[nodiscard]] std::uint32_t check() const;
    pw::Engine& engine_;
    enum class Phase { Waiting, Lobby, Race } phase_ = Phase::Waiting;
    int lastPanel_ = -1;
    int races_ = 0;
    Replay replay_;
    std::vector<float> lobbyTimes_; // the frame times since the level was built
    int sinceStart_ = 0;            // race frames since the start signal
    // The lobby's last frames since the pointer was up: a press on PLAY and its release are the race's
    // first frames, and the race starts from where the engine stood before the press.
    ReplayMoment pendingStart_;
    std::size_t pendingLobbyFrames_ = 0;
    pw::InputState pendingInput_;
    std::vector<ReplayFrame> pending_;
};

// The positions of every racer, player first, folded into one number (the replay's checks).
std::uint32_t racersCheck();
// Every racer's position, player first (the tests compare them frame by frame).
std::vector<pw::Vec3> racerPositions();

} // namespace plankway
