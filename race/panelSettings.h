#pragma once
// The settings panel, opened from the lobby's gear and from the pause menu: effects and music volume,
// fullscreen, vertical sync, steering sensitivity and mode, the language, the text size, reduced motion
// and the colour-blind-safe look, and the keys (its KEYS row opens panelKeys). Each press changes the setting
// at once (see gameSettings) and the panel shows the new value. The component sits on the always-shown UI
// root. Talks to: panelKeys, and no profile field.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

class panelSettings : public pw::Component {
public:
    static inline pw::Ref<panelSettings> Instance;

    pw::Ref<pw::Object> panel; // the panel itself, hidden until opened
    pw::Ref<pw::UiText> txtEffectsVolume, txtMusicVolume, txtSteering, txtFullscreen, txtVsync, txtLanguage,
        txtTextSize, txtReducedMotion, txtSteerMode, txtColourBlind, txtGhosts, txtKeys;

    void awake() override;
    [[nodiscard]] bool isOpen() const;

    void eventOpen();
    void eventClose();
    void eventEffectsVolume(int direction);
    void eventMusicVolume(int direction);
    void eventSteering(int direction);
    void eventFullscreen();
    void eventVsync();
    void eventGhosts();
    void eventLanguage();
    void eventTextSize();
    void eventReducedMotion();
    void eventSteerMode();
    void eventColourBlind();
    void eventKeys();
    void refresh();
};
