#include "progression/infoPlayer.h"

#include "platform/core/text.h"
#include "platform/storage/prefs.h"
#include "progression/profile_keys.h"
#include "progression/profile_read.h"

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

// Every key is held here to what the game can do with it. Ids (a look, a skin, a theme, the seventh day's
// character) are only kept from going negative: their upper end is the catalogue's, and each use of one
// checks it there, a stored id with nothing behind it showing the first entry.
void infoPlayer::loadMirror() {
    using profile::storedFlag;
    using profile::storedFloat;
    using profile::storedInt;
    namePlayer = pw::text::trimmed(pw::text::printable(Preferences::getString(key::namePlayer, ""), kNameLength));
    // A negative level would ask for a level that does not exist and lock the game: it reads as 0.
    levelPlayer = sessionLevel >= 0 ? sessionLevel : storedInt(key::levelPlayer, 0, 0, kMaxLevel);
    idPanelBridge = storedInt(key::idPanelBridge, 0, 0, INT_MAX);
    idCharacterPlayer = storedInt(key::idCharacterPlayer, 0, 0, INT_MAX);
    cointPlayer = storedInt(key::cointPlayer, 0, 0, INT_MAX);
    indexImg7 = storedInt(key::indexImg7, 0, 0, INT_MAX);
    idColorMap = storedInt(key::idColorMap, 0, 0, INT_MAX);
    loadedColorMap = storedInt(key::loadedColorMap, 0, 0, kMaxLevel);
    fourStar = storedFlag(key::fourStar, 0);
    fivestar = storedFlag(key::fiveStar, 0);
    muteSound = storedFlag(key::muteSound, 0);
    levelBonusTimeSpeed = storedInt(key::levelBonusTimeSpeed, 0, 0, kMaxLevel);
    levelBonusPanel = storedInt(key::levelBonusPanel, 0, 0, kMaxBonusPanel);
    saveTimeItemSpeed = storedFloat(key::saveTimeItemSpeed, 0, 0, kMaxExtraBoostSeconds);
    // One skin opened per level at most: no more skins are open than there are levels.
    indexPanelOpen = storedInt(key::indexPanelOpen, 0, 0, kMaxLevel);
    processPanelNow = storedFloat(key::processPanelNow, 0, 0, 1);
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
    const int next = std::clamp(levelPlayer, 0, kMaxLevel - 1) + 1;
    levelPlayer = next;
    if (sessionLevel < 0) {
        Preferences::setInt(key::levelPlayer, next);
        return;
    }
    sessionLevel = next;
    if (next > profile::storedInt(key::levelPlayer, 0, 0, kMaxLevel)) Preferences::setInt(key::levelPlayer, next);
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
