#include "progression/eventOpenCharacter.h"
#include "platform/core/translations.h"

#include "platform/services/ads.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "race/soundManager.h"

#include <algorithm>
#include <vector>

using namespace pw;

void eventOpenCharacter::eventOpenRandom() {
    playClick();
    auto* shop = loadItemShop::Instance.get();
    auto* profile = infoPlayer::Instance.get();
    if (!shop || !profile) return;
    // The button is greyed below the price, but a second click (or a key) can land in the frame of the
    // first unlock, before it is redrawn: every click checks the balance again.
    if (infoPlayer::cointPlayer < shop->priceCharacter) return;
    isRandom = true;
    // Drawn among the characters not owned yet: one draw, whatever the owned list holds, so a list with a
    // repeated or unknown id can never keep the draw going for ever.
    std::vector<int> free;
    const auto& owned = infoPlayer::arlCharacter;
    for (int i = 0; i < profile->allCharacter; ++i)
        if (std::find(owned.begin(), owned.end(), i) == owned.end()) free.push_back(i);
    if (free.empty()) {
        isRandom = false;
        return;
    }
    const int id = free[static_cast<std::size_t>(Random::range(0, static_cast<int>(free.size())))];
    {
        // The character and its price are stored in one commit.
        auto together = Preferences::batch();
        Preferences::setInt(key::Character(id), 1);
        infoPlayer::spendCoins(shop->priceCharacter);
    }
    infoPlayer::arlCharacter.push_back(id);
    isRandom = false;
    shop->updateProductCharacter(id);
    shop->updateCoint();
    shop->updateBtnRandomCharacter();
}

void eventOpenCharacter::getCointVideo() {
    playClick();
    Ref<eventOpenCharacter> self(this);
    auto* shop = loadItemShop::Instance.get();
    const std::string reward = tr("ad.coins_for", {std::to_string(shop ? shop->cointVideo : 0)});
    Ads::showRewardedVideo(reward, [self](bool completed, const std::string& advertiser) {
        if (auto* me = self.get()) me->finishGetCointVideo(completed, advertiser);
    });
}

void eventOpenCharacter::finishGetCointVideo(bool completed, const std::string& advertiser) {
    Log::info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
    if (!completed) {
        Log::info("notFinish");
        return;
    }
    auto* shop = loadItemShop::Instance.get();
    if (!shop) return;
    infoPlayer::payCoins(shop->cointVideo);
    shop->updateCoint();
    shop->updateBtnRandomCharacter();
}
