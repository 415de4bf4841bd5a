/*
 * Animates the rating window and turns each answer into a flag, written both to Preferences and to
 * infoPlayer so that the running game and the stored profile agree. Each accepted answer also
 * deactivates the prompt, which runs onDisable and readies the window for its next showing.
 */
#include "race/eventRateGame.h"

#include "platform/core/tween.h"
#include "platform/services/app_info.h"
#include "platform/services/open_url.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/soundManager.h"

using namespace pw;

std::string eventRateGame::storeAddress() { return std::string("market://details?id=") + kApplicationId; }

void eventRateGame::onEnable() {
    if (Transform* w = popUp.get()) tween::scale(*this, *w, Vec3(1), 1.0f).ease(Ease::OutBack);
}

void eventRateGame::onDisable() {
    Transform* w = popUp.get();
    if (!w) return;
    // A grow-in still running would undo the reset on its next step.
    tween::kill(*w);
    // onEnable sets no starting size, so the next grow-in begins from this half scale.
    w->setLocalScale(Vec3(0.5f));
}

void eventRateGame::event4Star() {
    playClick();
    // With the flag already set, the click sounds but the prompt stays open.
    if (infoPlayer::fourStar != 0) return;
    Preferences::setInt(key::fourStar, 1);
    infoPlayer::fourStar = 1;
    object().setActive(false);
}

void eventRateGame::event5Star() {
    playClick();
    Preferences::setInt(key::fiveStar, 1);
    infoPlayer::fivestar = 1;
    object().setActive(false);
    openUrl(storeAddress());
}

void eventRateGame::eventClose() {
    playClick();
    Preferences::setInt(key::fiveStar, 1);
    infoPlayer::fivestar = 1;
    object().setActive(false);
}
