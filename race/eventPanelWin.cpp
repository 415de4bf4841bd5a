#include "race/eventPanelWin.h"
#include "platform/core/translations.h"

#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/storage/prefs.h"
#include "progression/eventHightLightCoint.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/eventProcess.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/loadingGame.h"
#include "race/soundManager.h"

using namespace pw;

namespace {
void setUsable(const Ref<UiButton>& b, bool on) {
    if (auto* btn = b.get()) btn->interactable = on;
}
} // namespace

void eventPanelWin::onEnable() {
    hideShowPanel::showWatchAgain(btnReplay.get());
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioWin);
    // The finish has already raised the level number. A four-star answer holds only until a result panel on
    // a level that is no multiple of six; five stars or a close hold for good.
    // The prompt appears only when showRate decides so; one left open from an earlier panel (the panel was
    // hidden under it) must not come back with this one.
    if (Object* rate = panelRate.get()) rate->setActive(false);
    const int level = infoPlayer::levelPlayer;
    if (level % 6 != 0 && infoPlayer::fourStar == 1) {
        Preferences::setInt(key::fourStar, 0);
        infoPlayer::fourStar = 0;
    }
    if (level % 6 == 0 && infoPlayer::fivestar == 0 && infoPlayer::fourStar == 0)
        invoke("showRate", 0.8f, [this] { showRate(); });
    paidX2_ = false;
    setUsable(btnNext, true);
    setUsable(btnClaimX2, true);
}

void eventPanelWin::showRate() {
    if (!object().activeInHierarchy()) return;
    if (Object* rate = panelRate.get()) rate->setActive(true);
}

void eventPanelWin::adsVideoX2() {
    playClick();
    Ref<eventPanelWin> self(this);
    Ads::showRewardedVideo(tr("ad.double_coins"), [self](bool completed, const std::string& advertiser) {
        if (auto* panel = self.get()) panel->finishAdsX2(completed, advertiser);
    });
}

void eventPanelWin::finishAdsX2(bool completed, const std::string& advertiser) {
    Log::info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
    if (!completed) {
        Log::info("notFinish");
        return;
    }
    // The button is unusable after the first payment, but a second video's answer could still be on its
    // way: the race's coins are doubled once, whatever arrives.
    if (paidX2_) return;
    paidX2_ = true;
    infoPlayer::payCoins(infoPlayer::cointWin);
    Analytics::logEvent("reward_claim", {{"reward", "double_coins"}, {"coins", infoPlayer::cointWin}});
    if (auto* lv = loadLevel::Instance.get()) lv->setCointRankPlayer(infoPlayer::cointWin * 2);
    setUsable(btnClaimX2, false);
}

void eventPanelWin::eventNextLevel() {
    playClick();
    if (auto* pg = playGame::Instance.get()) eventHightLightCoint::playFrom(pg->posStartHightLightCoint);
    startRoutine(waitNext());
    setUsable(btnNext, false);
    setUsable(btnClaimX2, false);
}

Routine eventPanelWin::waitNext() {
    co_await waitSeconds(2.0f);
    if (auto* sm = soundManager::Instance.get()) sm->soundPauseGame(true);
    if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    if (auto* panels = hideShowPanel::Instance.get()) {
        panels->showProcess(true);
        panels->eventHideShowPanel(0);
    }
    if (auto* racer = PlayerScript::Instance.get())
        if (auto* anim = racer->playerAnim.get())
            anim->setBool(racer->isPlayerWin ? "newGameWin" : "newGameLose", true);
    if (auto* loading = loadingGame::Instance.get()) loading->loadingResetGame(true);
    Ads::showInterstitial();
    if (auto* bar = eventProcess::Instance.get()) bar->updateProcess();
}
