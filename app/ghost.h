#pragma once
// Ghosts in the window game: on every level the player has finished, a see-through racer runs the best
// finished race of that level (its replay's track) beside them, unless the settings turn ghosts off.

#include "app/replay_recorder.h"
#include "platform/core/engine.h"

namespace plankway {

// A ghost running this track on the level now built (null: no level).
pw::Object* spawnGhost(pw::Engine& e, const std::vector<pw::Vec3>& track);

class GhostKeeper {
public:
    GhostKeeper(pw::Engine& e, ReplayShelf shelf) : engine_(e), shelf_(std::move(shelf)) {}
    // After each frame: a level just built gets its ghost, when it has a best run made by this game.
    void afterFrame();

private:
    pw::Engine& engine_;
    ReplayShelf shelf_;
    pw::Object* builtUnder_ = nullptr; // the level the last look was for
};

} // namespace plankway
