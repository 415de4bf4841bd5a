/*
 * Sets a plank skin's tile up from the player's level, then lets a press select it: the choice is
 * stored and mirrored, the preview follows, and the tick leaves the former tile.
 */
#include "progression/itemProductPanel.h"
#include "platform/ui/translated_text.h"

#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "race/soundManager.h"

using namespace pw;

void itemProductPanel::start() {
    if (auto* t = txtLevel.get()) translate(*t, "shop.level", {std::to_string(levelOpen)});
    // Inclusive: with levelOpen 5, level 4 changes nothing and level 5 unlocks.
    if (infoPlayer::levelPlayer >= levelOpen) {
        if (Object* lock = bgLock.get()) lock->setActive(false);
        if (auto* b = btnPanel.get()) b->interactable = true;
    }
    if (state == 2)
        if (auto* bg = imgBg.get()) bg->sprite = bgSelect;
}

void itemProductPanel::eventSelectPanel() {
    playClick();
    auto* shop = loadItemShop::Instance.get();
    if (!shop || shop->holdsTick(transform())) return;
    Preferences::setInt(key::idPanelBridge, id);
    infoPlayer::idPanelBridge = id;
    shop->loadShowDetailPanel(id);
    if (auto* bg = imgBg.get()) bg->sprite = bgSelect;
    // The former tile is found by the tick it still holds, so moveTick must come last; earlier,
    // this tile would unselect itself.
    if (Transform* holder = shop->tickHolder())
        if (auto* old = holder->object().getComponent<itemProductPanel>()) {
            if (auto* bg = old->imgBg.get()) bg->sprite = bgUnSelect;
            old->state = 0;
        }
    state = 2;
    shop->moveTick(transform(), posTick.get());
}
