#pragma once
// Watching a replay in the window: the race again from the race camera, on a game of its own. Space or P
// pauses, 2 (or F) runs it at double speed, a drag orbits the camera around the racer (a click without a
// drag puts it back), Escape leaves; the strip along the bottom says which is on and takes clicks too.

#include "app/replay.h"
#include "platform/window/window.h"

#include <filesystem>
#include <string>

namespace plankway {

struct ReplayWatch {
    enum class End { Watched, Left, Closed, Refused } end = End::Watched;
    std::string error; // why it was refused or stopped
};

// Plays r in the window. With `shot` set, it stops after `shotFrames` of the race's frames, drawn with the
// controls as they then stand (pausing first when `shotPaused`, looking from `shotYaw` degrees round), and
// writes the frame there.
struct ReplayShot {
    std::filesystem::path file;
    int frames = 0;
    bool paused = false, fast = false;
    float yaw = 0;
};
ReplayWatch watchReplay(pw::Window& window, const Replay& r, const ReplayShot* shot = nullptr);

} // namespace plankway
