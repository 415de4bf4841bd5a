#pragma once
// Pausing a race on the desktop: the pause key (P, a gamepad's Start) opens and closes the pause menu,
// Escape opens it when no panel or prompt took the key to close itself, and the window going away (focus
// lost, minimised: the application pause) opens it so the race never runs on unseen. Only while the race
// panel is up, as with the pause button; coming back leaves the menu open for the player to resume.

#include "platform/core/engine.h"

class desktopPause : public pw::Component {
public:
    void update() override;
    void onApplicationPause(bool paused) override;

private:
    static bool racePanelShown();
    static bool panelOverPause(); // the settings panel open over the pause menu
};
