#pragma once
// The authored content: templates, level templates and scenes, registered with the engine by name.

#include "platform/core/engine.h"
#include "platform/level/level_data.h"
#include "platform/render/material.h"

#include <memory>

namespace content {

inline constexpr int kRacerLayer = 10;
inline constexpr int kCarriedPlankLayer = 8;
inline constexpr int kLaidPlankLayer = 9;

// The shared materials the theme changes: island tops, island sides, water.
struct ThemeMaterials {
    pw::MaterialPtr top, side, water;
};
ThemeMaterials& themeMaterials();

// The game's authored values that the scenes set on their components.
struct Tuning {
    int speedNormal = 6;
    int speedFast = 9;
    float rotationCameraSpeed = 2;
    float axisScale = 45.0f / 540.0f; // a drag over half the window turns the racer about 90 degrees
    float keyDragSpeed = 540;         // a steering key held for a second drags half the window: 90 degrees
    float racerMass = 3;              // the jump's impulse of 12 gives a hop of 4 units per second
    int cointWinStep = 10;
    // Bars take timeLoading / 0.03 physics steps: 0.2 s. They cover a load of a few milliseconds, so any
    // longer is only the player waiting.
    float timeLoading = 0.3f;
    // Headroom of the whole mix: the loudest layers that can sound at once (a one-shot, the countdown, the
    // run loop and the music, every setting at full) add up to just under full scale, so nothing clips.
    float masterVolume = 0.63f;
};
const Tuning& tuning();

void buildLevel(pw::Object& root, const pw::level::LevelData& level);
void buildHammer(pw::Object& parent, const pw::level::Hammer& hammer);
// Level n (1..50) as read from its file, parsed once and kept: rebuilds (retry, home) and the autopilot
// reuse it. Null, with the problems logged as errors, when the file cannot be read.
std::shared_ptr<const pw::level::LevelData> levelData(int n);
void registerTemplates(pw::Engine& e);
void registerScenes(pw::Engine& e);
// Everything above, and the physics layer matrix. Call once per engine before loading the first scene.
void registerContent(pw::Engine& e);

// Scene names.
inline constexpr const char* kFirstScene = "Start";
inline constexpr const char* kPlayScene = "SampleScene";
inline constexpr const char* kShopScene = "ShopScene";

} // namespace content
