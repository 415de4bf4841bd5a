#pragma once
// The result panel: shown after every finish, in any place. It may double the race's coins through a
// rewarded video (once), asks for a rating every sixth level, and leads on to the next level.
// Talks to: PlayerScript, eventProcess, hideShowPanel, loadLevel, loadingGame, playGame, soundManager; the
//   profile: infoPlayer::cointWin, fivestar, fourStar, levelPlayer; payCoins(); stored keys "fourStar".

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/ui/widgets.h"

#include <string>

class eventPanelWin : public pw::Component {
public:
    pw::Ref<pw::UiText> txtPlusCoint;
    pw::Ref<pw::UiButton> btnClaimX2;
    pw::Ref<pw::UiButton> btnNext;
    pw::Ref<pw::Object> btnReplay; // shown where the app keeps replays (hideShowPanel::watchAgain)
    pw::Ref<pw::Object> panelRate;

    void onEnable() override;

    void eventNextLevel();
    void adsVideoX2();
    void showRate();
    void finishAdsX2(bool completed, const std::string& advertiser);
    pw::Routine waitNext();

private:
    bool paidX2_ = false; // per showing of the panel
};
