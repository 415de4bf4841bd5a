#include "progression/eventDaily.h"
#include "platform/core/translations.h"

#include "platform/core/random.h"
#include "platform/services/ads.h"
#include "platform/storage/prefs.h"
#include "progression/allProductShop.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventHightLightCoint.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "progression/profile_read.h"
#include "progression/scrDayDaily.h"
#include "race/soundManager.h"

#include <algorithm>
#include <cstdio>

using namespace pw;

namespace {
void show(const Ref<Object>& o, bool on) {
    if (Object* p = o.get()) p->setActive(on);
}

// Null means there is no picture for this id; the callers then keep the sprite already shown.
ImagePtr characterIcon(int id) {
    auto* shop = allProductShop::Instance.get();
    if (!shop || id < 0 || id >= static_cast<int>(shop->allCharacterShop.size())) return nullptr;
    return shop->allCharacterShop[static_cast<std::size_t>(id)].iconItemCharacter;
}

int datePart(const char* key, int max) {
    const int v = Preferences::getInt(key, 0);
    return v >= 1 && v <= max ? v : 0;
}

void redrawUpgrades() {
    if (auto* bonus = eventCheckBonus::Intance.get()) bonus->updateBonus();
}
} // namespace

std::string eventDaily::dateText(const DateTime& t) {
    char buf[32];
    // Stored text is compared with this for equality, so a change of format would make a day
    // already claimed look open.
    std::snprintf(buf, sizeof buf, "%04d:%02d:%02d", t.year, t.month, t.day);
    return buf;
}

int eventDaily::rewardOfDay(int day) const {
    // Days count from 1, so day 1 reads index 0; a day outside the table pays nothing.
    if (day < 1 || day > static_cast<int>(rewardCointDaily.size())) return 0;
    return rewardCointDaily[static_cast<std::size_t>(day - 1)];
}

UiImage* eventDaily::tileImage(int k) const {
    Transform* days = parentDay.get();
    Transform* tile = days ? days->child(k) : nullptr;
    return tile ? tile->object().getComponent<UiImage>() : nullptr;
}

// --- The opening check -----------------------------------------------------------------------------

void eventDaily::onEnable() {
    auto together = Preferences::batch();
    isFinishWaitTimeDaily = profile::storedFlag(key::isFinishWaitTimeDaily, 0);
    countDayDaily = Preferences::getInt(key::countDayDaily, 0);
    // A count the cycle cannot reach (an edited or damaged profile) would index past the tables: the cycle
    // starts again instead.
    if (countDayDaily < 0 || countDayDaily > countDay) resetDaily();
    if (countDayDaily != 0) limitTime();
    checkFinishTimeDaily();
}

DateTime eventDaily::claimDate() {
    DateTime saved;
    // A part no calendar holds (an edited or damaged profile) reads as 0: a date long past, so the cycle
    // starts again rather than waiting for a day that never comes.
    saved.year = datePart(key::yearSave, 9999);
    saved.month = datePart(key::monthSave, 12);
    saved.day = datePart(key::daySave, 31);
    return saved;
}

void eventDaily::limitTime() {
    // Whole days since the claim date's midnight: a claim on D opened on D + 1 at any hour is 1.
    const std::int64_t days = (Clock::now().secondsSinceEpoch() - claimDate().secondsSinceEpoch()) / 86400;
    if (days > 1) resetDaily();
}

void eventDaily::checkFinishTimeDaily() {
    const DateTime today = Clock::now();
    // A claim dated after today (the clock was set back) is not a new day: nothing opens until the clock
    // passes it, or moving the clock back and forth would pay every time.
    const bool claimAhead = Preferences::hasKey(key::timeDailySave) && claimDate().dayNumber() > today.dayNumber();
    if (claimAhead) {
        isFinishWaitTimeDaily = 1;
    } else if (Preferences::getString(key::timeDailySave, "") != dateText(today)) {
        Preferences::setInt(key::isFinishWaitTimeDaily, 0);
        isFinishWaitTimeDaily = 0;
        if (countDayDaily == 7) resetDaily();
    }
    showClaims();
    updateDaily();
}

// A claimed day carries its tick, and a claimed today tells the player when the next one opens, so the
// emptied button row never reads as a fault.
void eventDaily::showClaims() {
    const bool waiting = isFinishWaitTimeDaily == 1;
    show(allBtnGive, !waiting);
    show(txtComeBack, waiting);
    Transform* days = parentDay.get();
    if (!days) return;
    // A count of 2 ticks tiles 0 and 1; a tile without a Tick child is passed over.
    for (int k = 0; k < days->childCount(); ++k)
        if (Transform* tick = days->child(k)->find("Tick")) tick->object().setActive(k < countDayDaily);
}

void eventDaily::resetDaily() {
    auto together = Preferences::batch();
    Preferences::setInt(key::countDayDaily, 0);
    countDayDaily = 0;
    Preferences::setInt(key::indexImg7, 0);
    infoPlayer::indexImg7 = 0;
    if (Transform* days = parentDay.get())
        for (int k = 0; k < days->childCount(); ++k)
            if (UiImage* bg = tileImage(k)) bg->sprite = k == 0 ? bgDaySelect : bgDayNormal;
    if (Transform* days = parentDay.get(); days && days->childCount() > 0)
        posStartHightLightCoint = Ref<Transform>(days->child(0));
    if (auto* icon = imgIconDay7.get()) icon->sprite = sprNomalImageIconDay7;
    show(btnClaimX2, true);
}

void eventDaily::updateDaily() {
    Transform* days = parentDay.get();
    if (!days) return;
    const bool waiting = isFinishWaitTimeDaily == 1;
    for (int k = 0; k < days->childCount(); ++k) {
        Transform* tile = days->child(k);
        // While waiting, only claimed tiles light up; otherwise the tile to claim now joins them.
        // With a count of 2, that is tiles 0 and 1, or 0 to 2.
        const bool highlighted = waiting ? k < countDayDaily : k <= countDayDaily;
        UiImage* bg = tileImage(k);
        if (k >= countDay - 1) {
            if (bg) bg->sprite = highlighted ? bgDay7Select : bgDay7Normal;
            if (infoPlayer::indexImg7 != 0)
                if (auto* icon = imgIconDay7.get())
                    if (ImagePtr picture = characterIcon(infoPlayer::indexImg7)) icon->sprite = picture;
        } else {
            if (bg) bg->sprite = highlighted ? bgDaySelect : bgDayNormal;
            if (auto* label = tile->object().getComponent<scrDayDaily>())
                if (auto* t = label->txtPlusCoint.get()) t->text = "+" + std::to_string(rewardOfDay(k + 1));
            // Each highlighted tile replaces the one before, so the coins end up flying from the
            // latest one.
            if (highlighted) posStartHightLightCoint = Ref<Transform>(tile);
        }
        if (!waiting && highlighted) {
            // The glow moves along in the same way and comes to rest on the tile to claim now.
            if (Object* glow = light.get()) {
                glow->setActive(true);
                if (Transform* spot = tile->child(0)) {
                    glow->transform().setParent(spot, false);
                    glow->transform().setLocalPosition(Vec3(0));
                }
            }
            // The last day gives a character, and eventGif does not look at isX2 there, so
            // doubling is not offered.
            if (countDay == countDayDaily + 1) show(btnClaimX2, false);
        }
    }
}

// --- Claims ----------------------------------------------------------------------------------------

void eventDaily::openPanelDaily() {
    playClick();
    if (Object* p = panelDaily.get()) p->setActive(!p->activeSelf());
}

void eventDaily::eventGif(bool isX2) {
    // The claim buttons hide with the claim, but a key press can reach a second claim in the same frame.
    if (isFinishWaitTimeDaily != 0) return;
    // The claimed day and its reward are stored in one commit.
    auto together = Preferences::batch();
    if (countDayDaily + 1 < countDay) {
        if (isX2) {
            Ref<eventDaily> self(this);
            Ads::showRewardedVideo(tr("ad.double_daily"), [self](bool completed, const std::string& advertiser) {
                if (auto* d = self.get()) d->finishClaimX2(completed, advertiser);
            });
            return;
        }
        eventHightLightCoint::playFrom(posStartHightLightCoint);
        giveGif();
        payCoins(rewardOfDay(countDayDaily));
        return;
    }
    // The last day: a character not owned yet.
    std::vector<int> notOwned;
    const int all = infoPlayer::Instance ? infoPlayer::Instance->allCharacter : 0;
    for (int id = 0; id < all; ++id)
        if (std::find(infoPlayer::arlCharacter.begin(), infoPlayer::arlCharacter.end(), id) ==
            infoPlayer::arlCharacter.end())
            notOwned.push_back(id);
    if (notOwned.empty()) {
        // Every character is owned already: nothing is left to draw, so the day pays coins instead.
        eventHightLightCoint::playFrom(posStartHightLightCoint);
        giveGif();
        payCoins(rewardAllOwned());
        return;
    }
    int a = Random::range(0, all);
    while (std::find(notOwned.begin(), notOwned.end(), a) == notOwned.end()) a = Random::range(0, all);
    if (auto* icon = imgIconDay7.get())
        if (ImagePtr picture = characterIcon(a)) icon->sprite = picture;
    Preferences::setInt(key::Character(a), 1);
    Preferences::setInt(key::indexImg7, a);
    infoPlayer::indexImg7 = Preferences::getInt(key::indexImg7, 0);
    infoPlayer::arlCharacter.push_back(a);
    giveGif();
}

void eventDaily::finishClaimX2(bool completed, const std::string& advertiser) {
    Log::info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
    if (!completed) {
        Log::info("notFinish");
        return;
    }
    if (isFinishWaitTimeDaily != 0) return; // claimed some other way while the video ran
    auto together = Preferences::batch();
    eventHightLightCoint::playFrom(posStartHightLightCoint);
    giveGif();
    payCoins(2 * rewardOfDay(countDayDaily));
}

void eventDaily::payCoins(int amount) {
    infoPlayer::payCoins(amount);
    // The new balance may cover an upgrade it did not cover before, so colours and buttons are
    // refreshed.
    redrawUpgrades();
}

void eventDaily::giveGif() {
    playClick();
    // The clock is read once, so a claim at midnight cannot store two different dates. The numbers
    // serve limitTime's day count, the text serves the same-day check.
    const DateTime today = Clock::now();
    Preferences::setInt(key::yearSave, today.year);
    Preferences::setInt(key::monthSave, today.month);
    Preferences::setInt(key::daySave, today.day);
    Preferences::setString(key::timeDailySave, dateText(today));
    Preferences::setInt(key::isFinishWaitTimeDaily, 1);
    isFinishWaitTimeDaily = 1;
    // The stored count and the member change together; payCoins callers rely on the member being
    // raised here.
    Preferences::setInt(key::countDayDaily, countDayDaily + 1);
    countDayDaily = countDayDaily + 1;
    show(light, false);
    // Tile backgrounds need no redraw: k <= 2 before the claim and k < 3 after it light the same
    // tiles.
    showClaims();
}
