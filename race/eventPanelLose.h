#pragma once
// The lose panel, shown after a fall into the water: retry rebuilds the same level behind the reset bar.
// Talks to: hideShowPanel, loadLevel, loadingGame, soundManager.

#include "platform/core/engine.h"

class eventPanelLose : public pw::Component {
public:
    void eventReloadLevel();
};
