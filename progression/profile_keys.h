#pragma once
// The keys of the saved profile, named once and spelled as the profile has always stored them
// ("cointPlayer", "fiveStar"): a renamed key is a player's progress silently read as zero.

#include <string>

namespace key {
// The player (mirrored by infoPlayer).
inline constexpr const char* namePlayer = "namePlayer";
inline constexpr const char* levelPlayer = "levelPlayer";
inline constexpr const char* idPanelBridge = "idPanelBridge";
inline constexpr const char* idCharacterPlayer = "idCharacterPlayer";
inline constexpr const char* cointPlayer = "cointPlayer";
inline constexpr const char* indexImg7 = "indexImg7";
inline constexpr const char* idColorMap = "idColorMap";
inline constexpr const char* loadedColorMap = "loadedColorMap";
inline constexpr const char* fourStar = "fourStar";
inline constexpr const char* fiveStar = "fiveStar"; // mirrored as infoPlayer::fivestar
inline constexpr const char* muteSound = "muteSound";
inline constexpr const char* levelBonusTimeSpeed = "levelBonusTimeSpeed";
inline constexpr const char* levelBonusPanel = "levelBonusPanel";
inline constexpr const char* saveTimeItemSpeed = "saveTimeItemSpeed";
inline constexpr const char* indexPanelOpen = "indexPanelOpen";
inline constexpr const char* processPanelNow = "processPanelNow";
// "Character<n>" is 1 once character n is unlocked.
inline std::string Character(int n) { return "Character" + std::to_string(n); }

// The daily calendar.
inline constexpr const char* countDayDaily = "countDayDaily";
inline constexpr const char* isFinishWaitTimeDaily = "isFinishWaitTimeDaily";
inline constexpr const char* timeDailySave = "timeDailySave";
inline constexpr const char* yearSave = "yearSave";
inline constexpr const char* monthSave = "monthSave";
inline constexpr const char* daySave = "daySave";

// The online gift.
inline constexpr const char* isGiveGif = "isGiveGif";
inline constexpr const char* timeRemaining = "timeRemaining";

// The settings panel.
inline constexpr const char* settingsEffectsVolume = "settings.effectsVolume";
inline constexpr const char* settingsMusicVolume = "settings.musicVolume";
inline constexpr const char* settingsFullscreen = "settings.fullscreen";
inline constexpr const char* settingsVsync = "settings.vsync";
inline constexpr const char* settingsSteering = "settings.steering";
inline constexpr const char* settingsGhosts = "settings.ghosts";     // 1: a ghost runs the best run of a finished level
inline constexpr const char* settingsLanguage = "settings.language"; // a code of values/languages.h
inline constexpr const char* settingsTextSize = "settings.textSize"; // percent: 100, 125 or 150
inline constexpr const char* settingsReducedMotion = "settings.reducedMotion";
inline constexpr const char* settingsHoldToTurn = "settings.holdToTurn";   // 1: hold the pointer to turn
inline constexpr const char* settingsColourBlind = "settings.colourBlind"; // 1: the colour-blind-safe look
// The physical key (a USB HID usage id, platform/core/keyboard.h) of each rebindable action, in the order of
// pw::KeyAction: steer left, steer right, the main button, pause.
inline constexpr const char* settingsKeys[] = {"settings.keySteerLeft", "settings.keySteerRight", "settings.keyMain",
                                               "settings.keyPause"};
} // namespace key
