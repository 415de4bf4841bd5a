/*
 * Adds one step of progress towards the next plank skin at each showing, and moves on to the
 * following skin at the showing after the bar fills. onEnable picks between updateProcess, which
 * saves the new progress and then starts countProcess to animate it, and showAllOpen. The store is
 * written before the animation starts, so the count-up only displays what is already saved.
 * indexPanelOpen is the skin reached so far; the one in progress is at indexPanelOpen + 1.
 */
#include "progression/eventProcessPanel.h"

#include "core/PlayerScript.h"
#include "platform/storage/prefs.h"
#include "progression/allProductShop.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/soundManager.h"

#include <cmath>
#include <string>

using namespace pw;

namespace {
int skinCount() {
    auto* shop = allProductShop::Instance.get();
    return shop ? static_cast<int>(shop->allPanelWoods.size()) : 0;
}
int openLevelCount() {
    auto* shop = allProductShop::Instance.get();
    return shop ? static_cast<int>(shop->levelOpenPanel.size()) : 0;
}
// Gives 0 outside the table, so updateProcess can subtract two levels before it has checked its
// index.
int openLevel(int k) {
    auto* shop = allProductShop::Instance.get();
    if (!shop || k < 0 || k >= static_cast<int>(shop->levelOpenPanel.size())) return 0;
    return shop->levelOpenPanel[static_cast<std::size_t>(k)];
}
} // namespace

// Under the default rounding mode 0.125 gives 12 and 0.375 gives 38.
int eventProcessPanel::percent(float fraction) { return static_cast<int>(std::nearbyint(fraction * 100)); }

void eventProcessPanel::setFill(float f) {
    if (auto* bar = imgProcess.get()) bar->fillAmount = f;
}

void eventProcessPanel::onEnable() {
    if (Object* all = txtAllOpen.get()) all->setActive(false);
    // A full bar left with "continue" must not offer the next skin before it is reached.
    if (Object* b = btnUseNow.get()) b->setActive(false);
    if (infoPlayer::indexPanelOpen < skinCount()) updateProcess();
    else showAllOpen();
}

void eventProcessPanel::updateProcess() {
    // The opened skin and the first step towards the next are stored in one commit.
    auto together = Preferences::batch();
    // A stored progress that is no fraction (damaged profile) starts the skin over.
    if (!(infoPlayer::processPanelNow >= 0)) infoPlayer::processPanelNow = 0;
    // The limit is below 1 because the steps are summed as floats and can end just short of it.
    // countProcess shows the button at the same limit, so a bar that offered its skin moves on
    // here.
    if (infoPlayer::processPanelNow >= 0.99f) {
        Preferences::setFloat(key::processPanelNow, 0);
        infoPlayer::processPanelNow = 0;
        Preferences::setInt(key::indexPanelOpen, infoPlayer::indexPanelOpen + 1);
        infoPlayer::indexPanelOpen = infoPlayer::indexPanelOpen + 1;
    }
    const int k = infoPlayer::indexPanelOpen;
    // Past the last skin there is no next icon or opening level to read: every skin is open.
    const int steps = openLevel(k + 1) - openLevel(k);
    if (k < 0 || k + 1 >= skinCount() || k + 1 >= openLevelCount() || steps <= 0) {
        showAllOpen();
        return;
    }
    // The shop needs no null test: without one skinCount() is 0 and the check above has returned.
    if (auto* icon = imgIconPanel.get())
        icon->sprite = allProductShop::Instance->allPanelWoods[static_cast<std::size_t>(k + 1)].iconItemPanel;
    // With opening levels 3 and 8 there are 5 steps: each showing adds 0.2 and the fifth fills the
    // bar.
    rate = 1.0f / static_cast<float>(steps);
    infoPlayer::processPanelNow += rate;
    Preferences::setFloat(key::processPanelNow, infoPlayer::processPanelNow);
    setFill(infoPlayer::processPanelNow - rate);
    stopRoutine(countRoutine_);
    countRoutine_ = startRoutine(countProcess(rate));
}

Routine eventProcessPanel::countProcess(float step) {
    isRunProcess = true;
    count = 0;
    if (auto* bar = imgProcess.get(); bar && bar->fillAmount == 0) bar->fillAmount = infoPlayer::processPanelNow - step;
    while (isRunProcess) {
        co_await waitSeconds(0.02f);
        // Whole percents are compared so that float error in count cannot add a pass. A step of
        // 0.2 takes twenty passes of 0.01, and one more that ends the loop after drawing the final
        // value.
        if (percent(count) < percent(step)) count += 0.01f;
        else isRunProcess = false;
        const float shown = infoPlayer::processPanelNow - step + count;
        setFill(shown);
        if (auto* t = txtProcess.get()) t->text = std::to_string(percent(shown)) + " %";
        co_await nextFrame();
    }
    if (infoPlayer::processPanelNow >= 0.99f)
        if (Object* b = btnUseNow.get()) b->setActive(true);
}

void eventProcessPanel::showAllOpen() {
    // A count-up still running would overwrite the full bar and the text set below.
    stopRoutine(countRoutine_);
    isRunProcess = false;
    setFill(1);
    if (auto* t = txtProcess.get()) t->text = "100 %";
    if (auto* icon = imgIconPanel.get()) {
        auto* shop = allProductShop::Instance.get();
        if (shop && !shop->allPanelWoods.empty()) icon->sprite = shop->allPanelWoods.back().iconItemPanel;
    }
    if (Object* b = btnUseNow.get()) b->setActive(false);
    if (Object* all = txtAllOpen.get()) all->setActive(true);
}

void eventProcessPanel::eventUseNow() {
    playClick();
    // indexPanelOpen moves on only at the next showing, so the skin just filled is still one above
    // it.
    Preferences::setInt(key::idPanelBridge, infoPlayer::indexPanelOpen + 1);
    infoPlayer::idPanelBridge = infoPlayer::indexPanelOpen + 1;
    if (Object* b = btnUseNow.get()) b->setActive(false);
    object().setActive(false);
    if (auto* racer = PlayerScript::Instance.get()) racer->resetPanelBonus();
}

// Leaves the full progress in place, so updateProcess counts the skin as opened next time even if
// it was not put to use.
void eventProcessPanel::eventContinue() {
    playClick();
    object().setActive(false);
}
