/*
 * Redraws both upgrade offers from the levels and coin balance held in infoPlayer. updateBonus
 * looks up each price and whether the level has reached its limit, and showOffer turns that into
 * text, colour and button state. Nothing here watches the balance, so a purchase shows only once
 * updateBonus runs again.
 */
#include "progression/eventCheckBonus.h"
#include "platform/ui/translated_text.h"

#include "progression/infoPlayer.h"

#include <algorithm>
#include <string>

using namespace pw;

namespace {
// A light red: it must stay readable on the darkened face of a button that cannot be pressed.
const Vec4 kRed(1, 0.5f, 0.45f, 1);
const Vec4 kWhite(1, 1, 1, 1);

void showOffer(const Ref<UiText>& level, int levelNow, const Ref<UiText>& price, const Ref<UiButton>& buy, int cost,
               bool atMax) {
    // Levels count from 0 in the profile and from 1 on screen.
    if (auto* t = level.get()) translate(*t, "upgrade.level", {std::to_string(levelNow + 1)});
    if (atMax) {
        if (auto* t = price.get()) {
            translate(*t, "upgrade.max");
            // An earlier refresh may have left this text red.
            t->color = kWhite;
        }
        if (auto* b = buy.get()) b->interactable = false;
        return;
    }
    const bool affordable = infoPlayer::cointPlayer >= cost;
    if (auto* t = price.get()) {
        untranslate(*t, std::to_string(cost));
        t->color = affordable ? kWhite : kRed;
    }
    if (auto* b = buy.get()) b->interactable = affordable;
}
} // namespace

void eventCheckBonus::start() {
    Intance = Ref<eventCheckBonus>(this);
    updateBonus();
}

void eventCheckBonus::onEnable() { updateBonus(); }

// With 3 rows, levels 0 to 2 have a price and level 3 is the last, unless kMaxBonusPanel is lower.
int eventCheckBonus::lastPanelLevel() const {
    return std::min(static_cast<int>(bonusPanel.size()), infoPlayer::kMaxBonusPanel);
}
bool eventCheckBonus::timeAtMax() const { return infoPlayer::levelBonusTimeSpeed >= lastTimeLevel(); }
bool eventCheckBonus::panelAtMax() const { return infoPlayer::levelBonusPanel >= lastPanelLevel(); }

void eventCheckBonus::updateBonus() {
    showOffer(txtLevelBonusTime, infoPlayer::levelBonusTimeSpeed, txtCointBonusTime, btnBonusTime,
              timeRow(infoPlayer::levelBonusTimeSpeed).price, timeAtMax());
    showOffer(txtLevelBonusPanel, infoPlayer::levelBonusPanel, txtCointBonusPanel, btnBonusPanel,
              panelRow(infoPlayer::levelBonusPanel).price, panelAtMax());
}
