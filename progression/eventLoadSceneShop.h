#pragma once
// The lobby's two shop buttons: characters (0) and plank skins (any other id).
// Talks to: loadingGame.

#include "platform/core/engine.h"

class eventLoadSceneShop : public pw::Component {
public:
    void loadShop(int id);
};
