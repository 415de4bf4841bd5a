#pragma once
// The lose panel, shown after a fall into the water: the standings of the race so far (who finished and in
// which place, who still runs, who fell or was knocked out), and retry, which rebuilds the same level behind
// the reset bar. The field races on behind the panel, and the board follows it.
// Talks to: eventLoadAi, finalWin, hideShowPanel, loadLevel, loadingGame, PlayerScript, soundManager; the
// profile: infoPlayer::listFlagSpriteObj.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

#include <vector>

class eventPanelLose : public pw::Component {
public:
    // One row of the standings board. Wiring: set by scenes/ when the play scene is built.
    struct standingRow {
        pw::Ref<pw::UiImage> bg, flag;
        pw::Ref<pw::UiText> place, name, state;
    };
    std::vector<standingRow> rowsStanding;
    pw::ImagePtr sprBgRankPlayer, sprBgRankAi;
    pw::Ref<pw::Object> btnReplay; // shown where the app keeps replays (hideShowPanel::watchAgain)

    void onEnable() override;
    void update() override;
    void eventReloadLevel();
    // Fills the board from the field as it stands now.
    void showStandings();

private:
    float sinceShown_ = 0;
};
