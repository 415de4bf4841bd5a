/*
 * Draws a character tile from its state and turns a press into the stored choice. The shop writes
 * id and state, and updateState shows them. A press saves the id, updates the mirror and the
 * preview, then takes the selection from the old tile.
 */
#include "progression/itemProductCharacter.h"

#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "race/soundManager.h"

using namespace pw;

void itemProductCharacter::start() { updateState(); }

void itemProductCharacter::updateState() {
    if (state != 1 && state != 2) return; // locked: as the tile was made
    if (Object* lock = bgLock.get()) lock->setActive(false);
    if (auto* b = btnPanel.get()) b->interactable = true;
    if (state == 2)
        if (auto* bg = imgBg.get()) bg->sprite = bgSelect;
}

void itemProductCharacter::eventSelectCharacter() {
    playClick();
    auto* shop = loadItemShop::Instance.get();
    if (!shop || shop->holdsTick(transform())) return;
    Preferences::setInt(key::idCharacterPlayer, id);
    infoPlayer::idCharacterPlayer = id;
    shop->loadShowDetailCharacter(id);
    if (auto* bg = imgBg.get()) bg->sprite = bgSelect;
    // The tick's parent is how the old selection is found, so it must be read before moveTick
    // changes it.
    if (Transform* holder = shop->tickHolder())
        if (auto* old = holder->object().getComponent<itemProductCharacter>()) {
            if (auto* bg = old->imgBg.get()) bg->sprite = bgUnSelect;
            old->state = 1;
        }
    state = 2;
    shop->moveTick(transform(), posTick.get());
}
