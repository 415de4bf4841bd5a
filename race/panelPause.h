#pragma once
// The pause menu's home button: leaves the race (or a start countdown) for the lobby and rebuilds the same
// level. Resuming and the sound switch belong to the race start controller.
// Talks to: hideShowPanel, loadLevel, loadingGame, playGame, soundManager.

#include "platform/core/engine.h"

class panelPause : public pw::Component {
public:
    void eventHome();
};
