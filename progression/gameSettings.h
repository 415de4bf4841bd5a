#pragma once
// The player's own settings: the two sound levels, the window, the steering sensitivity, the language, the
// text size, reduced motion (no pulses, pop-ins or coin flights: a reward shows at once) and the steering
// mode (drag, or hold the pointer on a side of the window to turn that way) and the keys bound to steering,
// the main button and pause. They live in the profile store under "settings." keys, which no key of the game
// itself starts with, so they never collide and share the profile's durability. Read when the profile object wakes and
// applied at once; every change is stored and applied in the same step. Talks to: the profile: stored keys
// "settings.effectsVolume", "settings.fullscreen", "settings.musicVolume",
//   "settings.steering", "settings.vsync", "settings.ghosts", "settings.language", "settings.textSize",
//   "settings.reducedMotion", "settings.holdToTurn", "settings.colourBlind", "settings.keySteerLeft",
//   "settings.keySteerRight", "settings.keyMain", "settings.keyPause".
// The language is the stored one when it is one we speak, else the locale's (values/languages.h); the
// --language flag wins over both for its run, until the player picks another.

#include "platform/core/engine.h"

#include <string>

namespace pw {
class Window;
}

struct SettingsValues {
    int effectsVolume = 100; // percent
    int musicVolume = 60;    // percent
    bool fullscreen = false;
    bool vsync = true;
    int steering = 100;          // percent of the authored pointer axis scale
    std::string language = "en"; // a code of content::kLanguages
    int textSize = 100;          // percent, one of kTextSizes
    bool reducedMotion = false;
    bool holdToTurn = false;
    bool colourBlind = false; // shapes and outlines besides colours (race/colourBlindLook)
    bool ghosts = true;       // a ghost of the best run on a level the player has finished
    pw::KeyBindings keys;     // the keyboard's rebindable keys
};

class gameSettings : public pw::Component {
public:
    static inline pw::Ref<gameSettings> Instance;

    using Values = SettingsValues;
    static constexpr int kVolumeStep = 10, kSteeringStep = 10, kSteeringMin = 50, kSteeringMax = 200;
    static constexpr int kTextSizes[] = {100, 125, 150};
    static inline Values values;
    static inline std::string languageFlag; // --language CODE (checked by the command line); empty: none

    void awake() override;

    // From the store, each value held to its range (the file is the player's to edit).
    static Values read();
    // Volumes to the mixer, sensitivity to the pointer axis, fullscreen and vsync to the window if any.
    static void apply();

    // The settings panel's steps; each stores its key and applies at once.
    static void changeEffectsVolume(int delta);
    static void changeMusicVolume(int delta);
    static void changeSteering(int delta);
    static void toggleFullscreen();
    // The window's state when there is one (F11 may have switched it), else the setting.
    [[nodiscard]] static bool fullscreenNow();
    static void toggleVsync();
    static void toggleGhosts();
    // The next (1) or previous (-1) language of content::kLanguages, shown at once.
    static void changeLanguage(int direction);
    // The next text size of kTextSizes (after the largest, the smallest again).
    static void changeTextSize();
    static void toggleReducedMotion();
    static void toggleHoldToTurn();
    static void toggleColourBlind();
    // Binds a key the player pressed to a rebindable action (the action that had it takes the old key). False,
    // changing nothing, for a key that cannot be bound (Escape, F11, a code no key has).
    static bool bindKey(pw::KeyAction action, int code);
    static void resetKeys();
    // A key as the panels show it: its name on the keyboard, or its word in the player's language.
    [[nodiscard]] static std::string keyLabel(int code);
    // The language the game speaks now.
    [[nodiscard]] static std::string languageNow();

private:
    static void applySound();
    static void applySteering();
    static void applyLanguage();
    static void applyLook();
    static void applyKeys();
    static pw::Window* window();
};
