/*
 * Undoes the pause first (flag, menu, clock, music), then asks for the level rebuild, switches the
 * panels and covers the change with the reset bar.
 */
#include "race/panelPause.h"

#include "core/playGame.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/loadingGame.h"
#include "race/soundManager.h"

using namespace pw;

void panelPause::eventHome() {
    playClick();
    if (auto* pg = playGame::Instance.get()) {
        pg->isBreakCountDowntPlayGame = true; // a running countdown ends without starting the race
        pg->isPause = false;
        if (Object* menu = pg->panelPause.get()) menu->setActive(false);
    }
    Time::setTimeScale(1);
    if (auto* sm = soundManager::Instance.get()) sm->pauseMusic(false);
    if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    if (auto* panels = hideShowPanel::Instance.get()) {
        panels->showProcess(true);
        panels->eventHideShowPanel(0);
    }
    // With false, the bar hides at the end without opening the plank-skin progress panel.
    if (auto* loading = loadingGame::Instance.get()) loading->loadingResetGame(false);
}
