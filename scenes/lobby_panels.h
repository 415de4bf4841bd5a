#pragma once
// The lobby's economy: the upgrade cards, the calendar and gift buttons with their popups, the plank-skin
// progress panel and the coin effect group. Part of the play scene.

#include "platform/core/engine.h"

class playGame;

namespace content {

// `lobby` is the lobby panel (cards and buttons go there); `root` is the play scene's canvas, which takes
// the popups, the progress panel and the coin group on top of every panel.
void buildLobbyEconomy(pw::Object& root, pw::Object& lobby, playGame& pg);

} // namespace content
