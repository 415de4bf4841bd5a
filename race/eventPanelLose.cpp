#include "race/eventPanelLose.h"

#include "platform/services/ads.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/loadingGame.h"
#include "race/soundManager.h"

using namespace pw;

void eventPanelLose::eventReloadLevel() {
    playClick();
    if (auto* sm = soundManager::Instance.get()) sm->soundPauseGame(true);
    // The level number was kept at the fall, so below level 50 the same course returns.
    if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    if (auto* panels = hideShowPanel::Instance.get()) {
        panels->showProcess(true);
        panels->eventHideShowPanel(0);
    }
    if (auto* loading = loadingGame::Instance.get()) loading->loadingResetGame(false);
    Ads::showInterstitial();
}
