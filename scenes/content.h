#pragma once
// The authored content: templates, level templates and scenes, registered with the engine by name.

#include "platform/core/engine.h"
#include "platform/level/level_data.h"
#include "platform/render/material.h"
#include "values/flags.h"
#include "values/names.h"
#include "values/tags.h"
#include "values/tuning.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace content {

// The height of the name over every racer, in world units: readable at a glance from the race camera.
inline constexpr float kNameLabelSize = 0.36f;

// The shared materials the theme changes: island tops, island sides, water.
struct ThemeMaterials {
    pw::MaterialPtr top, side, water;
};
ThemeMaterials& themeMaterials();

void buildLevel(pw::Object& root, const pw::level::LevelData& level);
void buildHammer(pw::Object& parent, const pw::level::Hammer& hammer);
// The shop's plank-skin preview: a small stack of the skin's planks.
void buildShopPlanks(pw::Object& root, int skin);
// Level n (1..kLevelCount) as read from its file, parsed once and kept: rebuilds (retry, home) and the autopilot
// reuse it. Null, with one error line, when the file cannot be read or fails the level check.
std::shared_ptr<const pw::level::LevelData> levelData(int n);
void registerTemplates(pw::Engine& e);
// The shop's product tiles and tick mark.
void registerShopTemplates(pw::Engine& e);
// The opponent templates ("AI/Opponent0", ...), the list the level builder draws from.
void registerOpponentTemplates(pw::Engine& e);
std::vector<std::string> opponentTemplates();
// The level's opponent slots under `slots`, its authored paths, the roster with its naming step, and the
// live standings.
void buildRoster(pw::Object& root, pw::Transform& slots, const pw::level::LevelData& level);
void registerScenes(pw::Engine& e);
// Everything above, and the physics layer matrix. Call once per engine before loading the first scene.
void registerContent(pw::Engine& e);

// After a frame stopped on a throw: the lobby again, built afresh (from the first scene when what that
// scene keeps alive is gone too).
void backToLobby(pw::Engine& e);

// A plain screen with a title and a message, for what keeps the game from starting (its profile in use).
void showNotice(pw::Engine& e, const std::string& title, const std::string& message);

} // namespace content
