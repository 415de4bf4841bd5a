/*
 * Mirrors the stored profile in memory and changes coins and level through the store. awake
 * reloads the fields, the flag lists and the owned characters. spendCoins goes through payCoins,
 * which writes the new balance and reads it back into the mirror, and advanceLevel does the same
 * for the level.
 */
#include "progression/infoPlayer.h"

#include "platform/core/text.h"
#include "platform/storage/prefs.h"
#include "progression/profile_keys.h"

#include <algorithm>
#include <climits>

using pw::Preferences;

void infoPlayer::awake() {
    if (object().dontDestroyOnLoad("infoPlayer")) Instance = pw::Ref<infoPlayer>(this);
    // Every creation refreshes the mirror, the surviving copy's included.
    loadMirror();
    loadFlags();
    stateCharacterShop();
}

void infoPlayer::loadMirror() {
    namePlayer = pw::text::trimmed(pw::text::printable(Preferences::getString(key::namePlayer, ""), kNameLength));
    // A negative level would ask for a level that does not exist and lock the game: it reads as 0.
    levelPlayer = std::max(0, Preferences::getInt(key::levelPlayer, 0));
    idPanelBridge = Preferences::getInt(key::idPanelBridge, 0);
    idCharacterPlayer = Preferences::getInt(key::idCharacterPlayer, 0);
    cointPlayer = Preferences::getInt(key::cointPlayer, 0);
    indexImg7 = Preferences::getInt(key::indexImg7, 0);
    idColorMap = Preferences::getInt(key::idColorMap, 0);
    loadedColorMap = Preferences::getInt(key::loadedColorMap, 0);
    fourStar = Preferences::getInt(key::fourStar, 0);
    fivestar = Preferences::getInt(key::fiveStar, 0);
    muteSound = Preferences::getInt(key::muteSound, 0);
    levelBonusTimeSpeed = Preferences::getInt(key::levelBonusTimeSpeed, 0);
    levelBonusPanel = std::clamp(Preferences::getInt(key::levelBonusPanel, 0), 0, kMaxBonusPanel);
    saveTimeItemSpeed = Preferences::getFloat(key::saveTimeItemSpeed, 0);
    indexPanelOpen = Preferences::getInt(key::indexPanelOpen, 0);
    processPanelNow = Preferences::getFloat(key::processPanelNow, 0);
}

void infoPlayer::loadFlags() {
    // One folder gives both lists, so an id picks the same country as texture and as sprite.
    auto images = engine().resources().images("flag");
    listFlagTexture2d = images;
    listFlagSpriteObj = images;
    listStrFlag.clear();
    for (auto& img : images) listStrFlag.push_back(img->name);
}

void infoPlayer::stateCharacterShop() {
    // Rebuilt from empty, so a repeated wake adds no duplicates. Character 0 counts as owned
    // whatever the store holds.
    arlCharacter.clear();
    for (int i = 0; i < allCharacter; ++i)
        if (i == 0 || Preferences::getInt(key::Character(i), 0) != 0) arlCharacter.push_back(i);
}

void infoPlayer::advanceLevel() {
    // At INT_MAX the level stays where it is, since adding 1 would overflow a signed int.
    Preferences::setInt(key::levelPlayer, levelPlayer < INT_MAX ? std::max(0, levelPlayer) + 1 : INT_MAX);
    levelPlayer = std::max(0, Preferences::getInt(key::levelPlayer, 0));
}

int infoPlayer::addCoins(int balance, int amount) {
    // Adds in 64 bits and clamps afterwards: 2147483600 plus 100 gives 2147483647 instead of
    // overflowing.
    long long sum = static_cast<long long>(balance) + amount;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

bool infoPlayer::spendCoins(int price) {
    // A negative price is refused because payCoins(-price) would then add coins. A price equal to
    // the balance passes and leaves 0; on false nothing has changed.
    if (price < 0 || cointPlayer < price) return false;
    payCoins(-price);
    return true;
}

void infoPlayer::payCoins(int amount) {
    Preferences::setInt(key::cointPlayer, addCoins(cointPlayer, amount));
    cointPlayer = Preferences::getInt(key::cointPlayer, 0);
}
