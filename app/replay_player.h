#pragma once
// Plays a replay (app/replay.h) on a fresh engine: builds its level from where the random source stood, lets
// the lobby run as long as it ran, puts the clock back where the race began and feeds the race its input,
// frame by frame. Headless it prints the race line the race printed; a replay made by another build or with
// other assets is refused before it starts, and one that goes its own way is stopped where it does.

#include "app/race_runner.h"
#include "app/replay.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace plankway {

// The profile a replay's race is played on: its values, in memory (the player's own is left alone).
std::unique_ptr<pw::Prefs> replayProfile(const Replay& r);

class ReplayPlayer {
public:
    ReplayPlayer(pw::Engine& e, Replay r);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // How a frame of dt seconds is made; false ends the replay (the window closed). Default: one engine step.
    void setFrame(std::function<bool(float dt)> frame) { frame_ = std::move(frame); }
    // After each of the race's frames (the tests read the racers there).
    std::function<void()> afterRaceFrame;

    // Why the replay cannot be played here (empty: it can): another version, other assets.
    [[nodiscard]] std::string refusal() const;
    // Plays it; true with the race's result, or false and *error (the replay went its own way).
    bool play(RaceResult& result, std::string* error);
    // The race as it now stands: the frames played so far, and how many there are.
    [[nodiscard]] int frame() const { return frame_index_; }
    [[nodiscard]] int frames() const { return static_cast<int>(replay_.frames.size()); }
    // The lobby is behind: the race's own frames are being played.
    [[nodiscard]] bool started() const { return started_; }

private:
    bool step(float dt);
    bool reachStart(std::string* error);
    pw::Engine& engine_;
    Replay replay_;
    std::function<bool(float)> frame_;
    pw::InputBackend::Sample next_;
    bool built_ = false;
    int lobbyFrames_ = 0;
    int frame_index_ = 0;
    bool started_ = false;
};

} // namespace plankway
