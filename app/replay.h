#pragma once
// A replay: everything a race depends on, written down so that the race can be played again frame for
// frame. Where the random source and the frame clock stood when the level was built and when the race
// began, what the race reads from the profile, and the input and frame time of every frame from the press
// on PLAY to the result or the lose panel. Every second of the race also leaves a check of where the racers
// stood, so a replay that goes its own way (another build) is stopped and named, never shown wrong.
//
// The file is outside input: decode() checks every field against its range and the whole against its
// checksum, and says in one line what is wrong.

#include "platform/core/input.h"
#include "platform/core/random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plankway {

// Where the frame clock and the random source stand between two frames.
struct ReplayMoment {
    pw::RandomSource::State random;
    double time = 0, unscaledTime = 0;
    std::uint64_t frameCount = 0;
    float timeScale = 1;
    double fixedAccumulator = 0;
    float deltaTime = 0, unscaledDeltaTime = 0; // of the frame under way
};

struct ReplayFrame {
    pw::InputBackend::Sample sample;
    float dt = 0;
};

// A profile value the race reads, by its key.
struct ReplayValue {
    std::string key;
    double value = 0;
};

struct Replay {
    static constexpr int kFormat = 1;
    static constexpr int kCheckEvery = 60;   // frames between two position checks
    static constexpr int kMaxFrames = 40000; // past the runner's ten-minute limit
    static constexpr int kMaxLobbyFrames = 100000;

    std::string version;             // the game's version that made it
    std::uint64_t levelHash = 0;     // the level file raced
    std::uint64_t catalogueHash = 0; // the looks, skins and themes
    int level = 1;                   // the course, 1..50
    int race = 1;                    // the race's number in its session, as its race line said
    std::string name;                // the player's name
    std::vector<ReplayValue> profile;
    ReplayMoment atBuild; // just before the level was chosen and built
    // The player's racer as the last race left it (a new level does not reset all of it): how physics held
    // it (bits 0-1 its constraints, 2 gravity, 3 kinematic) and its leftover figures, in the order
    // captureRacer() lists them.
    int racerBody = 2;
    static constexpr int kRacerFigures = 10;
    float racerFigures[kRacerFigures] = {};
    // The frame time of every frame from the one that built the level to the race's first (the first of
    // them is the rest of the building frame: its time is put back with the build's moment).
    std::vector<float> lobbyFrames;
    ReplayMoment atStart; // before the race's first frame
    // The pointer as the engine held it before the first frame.
    bool held = false, claimedByUi = false;
    glm::vec2 position{0, 0};
    float steer = 0;
    // How the race ended: 0 finished, 1 fell; the place (0: none) and the coins; frames == frames.size().
    int outcome = 0, place = 0, coins = 0;
    std::vector<ReplayFrame> frames;
    std::vector<std::uint32_t> checks; // after every kCheckEvery-th frame (0: not checked)
    // Where the player's racer ran, every kTrackEvery frames from the start signal on, to the centimetre:
    // what a ghost of this run follows.
    static constexpr int kTrackEvery = 6;
    std::vector<glm::vec3> track;

    [[nodiscard]] bool finished() const { return outcome == 0; }
    // Better than another finished race of the same level: a higher place, then fewer frames.
    [[nodiscard]] bool betterThan(const Replay& o) const;
};

std::string encodeReplay(const Replay& r);
// Nothing and one line in *error for a file that is not a replay, is damaged or holds a value out of range.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string* error);

// FNV-1a over some bytes, going on from h.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = 14695981039346656037ull);

} // namespace plankway
