/*
 * Polls the pause and back keys and sends them to playGame::pauseGame, but only while panel 1 is
 * shown and settings are closed.
 */
#include "race/desktopPause.h"

#include "core/playGame.h"
#include "race/hideShowPanel.h"
#include "race/panelSettings.h"

using namespace pw;

bool desktopPause::racePanelShown() {
    auto* panels = hideShowPanel::Instance.get();
    return panels && panels->shownPanel() == 1;
}

bool desktopPause::panelOverPause() {
    auto* settings = panelSettings::Instance.get();
    return settings && settings->isOpen();
}

void desktopPause::update() {
    auto* pg = playGame::Instance.get();
    if (!pg || !racePanelShown() || panelOverPause()) return;
    // The pause key gets through whether or not isPause is set; back needs it false, so back never
    // resumes from here.
    if (Input::pausePressed()) pg->pauseGame();
    else if (Input::backPressed() && !pg->isPause) pg->pauseGame();
}

void desktopPause::onApplicationPause(bool paused) {
    auto* pg = playGame::Instance.get();
    if (paused && pg && !pg->isPause && racePanelShown()) pg->pauseGame();
}
