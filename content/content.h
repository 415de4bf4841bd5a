#pragma once
// The authored content: templates, level templates and scenes, registered with the engine by name.

#include "platform/core/engine.h"
#include "platform/level/level_data.h"
#include "platform/render/material.h"
#include "progression/eventCheckBonus.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace content {

// Racers have a layer of their own: islands and win steps stay on the default layer, so planks thrown on
// the win run land on the staircase while racers still pass through every laid and carried plank.
inline constexpr int kRacerLayer = 10;
inline constexpr int kCarriedPlankLayer = 8;
inline constexpr int kLaidPlankLayer = 9;
inline constexpr int kKnockedOutLayer = 13; // the parts of a knocked-out opponent fall through everything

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
    float timeSpeedNormal = 4;        // a speed pickup: about 36 units at the fast speed before upgrades
    float timeItemBoxing = 5;         // the glove bar's drain
    // The shop. A race pays 40 to 70 coins: a random character every three or four races, and a video
    // worth about half a race.
    int priceCharacter = 200;
    int cointVideo = 30;
    // Running and bridge speeds of the opponent templates, one per look: most of the field is a little
    // slower than the player on the ground, so a clean run wins, and a few match it, so a big field is a
    // contest.
    std::array<int, 8> opponentSpeedNormal{5, 5, 5, 5, 6, 5, 5, 5};
    std::array<int, 8> opponentSpeedFast{8, 9, 8, 9, 9, 8, 9, 8};
    // The location service of the player's flag. Empty: the flag follows the system's locale and nobody
    // is asked where the player is. PLANKWAY_LOCATION_URL replaces it.
    const char* locationUrl = "";
    // Headroom of the whole mix: the loudest layers that can sound at once (a one-shot, the countdown, the
    // run loop and the music, every setting at full) add up to just under full scale, so nothing clips.
    float masterVolume = 0.63f;

    // The economy. An early win pays 40 to 70 coins and the first day's reward 50, so the first upgrade is
    // in reach after two or three races; later rows grow faster than a race pays, so upgrades stay a goal.
    // Speed rows: the seconds the purchase reaching that level adds to the speed boost, and the price at
    // that level (row 0's seconds are never added: a purchase always reaches level 1 or more).
    std::vector<priceBonusTimeSpeed> bonusTime{{0, 180}, {1.0f, 350}, {0.75f, 550}, {0.5f, 850}, {0.5f, 1250}};
    std::vector<priceBonusPanel> bonusPanel{{140}, {300}, {500}, {800}, {1200}, {1700}};
    // Days 1 to 6 of the calendar; day 7 is a character.
    std::vector<int> rewardCointDaily{50, 75, 100, 150, 200, 300};
    float giftWait = 180;  // seconds of play until the online gift
    int giftCoins = 120;
};
const Tuning& tuning();

// The address the player's flag asks: PLANKWAY_LOCATION_URL when set, else the tuning's.
std::string locationUrl();
// Our flag image name for each locale territory we have a flag for ("GB" -> "united kingdom").
const std::map<std::string, std::string>& territoryFlags();

void buildLevel(pw::Object& root, const pw::level::LevelData& level);
void buildHammer(pw::Object& parent, const pw::level::Hammer& hammer);
// The shop's plank-skin preview: a small stack of the skin's planks.
void buildShopPlanks(pw::Object& root, int skin);
// Level n (1..50) as read from its file, parsed once and kept: rebuilds (retry, home) and the autopilot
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

// A plain screen with a title and a message, for what keeps the game from starting (its profile in use).
void showNotice(pw::Engine& e, const std::string& title, const std::string& message);

// Scene names.
inline constexpr const char* kFirstScene = "Start";
inline constexpr const char* kPlayScene = "SampleScene";
inline constexpr const char* kShopScene = "ShopScene";

} // namespace content
