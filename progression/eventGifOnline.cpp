#include "progression/eventGifOnline.h"
#include "platform/ui/translated_text.h"

#include "platform/core/tween.h"
#include "platform/storage/prefs.h"
#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventHightLightCoint.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "progression/profile_read.h"
#include "race/soundManager.h"

#include <string>

using namespace pw;

namespace {
void show(const Ref<Object>& o, bool on) {
    if (Object* p = o.get()) p->setActive(on);
}
void setUsable(const Ref<UiButton>& b, bool on) {
    if (auto* btn = b.get()) btn->interactable = on;
}
Transform* scaledPart(const Ref<Object>& popup) {
    Object* p = popup.get();
    return p ? p->transform().child(0) : nullptr;
}
} // namespace

bool eventGifOnline::ready() { return profile::storedFlag(key::isGiveGif, 0) == 1; }

void eventGifOnline::start() {
    Instance = Ref<eventGifOnline>(this);
    checkGiftOnline();
    // The countdown's first step may have run before the box was there to show it.
    if (auto* timer = countDowntTimeGiftOnline::Instance.get(); timer && !ready())
        timer->DisplayTime(timer->timeRemaining);
}

// The box at rest: upright, its own size, no glow, the time showing.
void eventGifOnline::restLook() {
    if (Object* box = imgBox.get()) {
        tween::rewind(box->transform());
        box->transform().setLocalScale(Vec3(1));
    }
    show(light, false);
    if (auto* t = txtTimeOnline.get()) t->object().setActive(true);
    if (auto* t = txtTimePopup.get()) t->object().setActive(true);
}

void eventGifOnline::showTimeLeft(const std::string& time) {
    if (auto* t = txtTimeOnline.get()) t->text = time;
    if (auto* t = txtTimePopup.get()) translate(*t, "gift.ready_in", {time});
}

void eventGifOnline::checkGiftOnline() {
    if (!ready()) {
        restLook();
        return;
    }
    show(light, true);
    if (Object* box = imgBox.get()) {
        tween::kill(box->transform()); // a second ready call must not stack wobbles
        tween::rotateLocal(*this, box->transform(), Vec3(0, 0, -7), 1).loopsYoyo();
    }
    if (auto* t = txtTimeOnline.get()) t->object().setActive(false);
    if (auto* t = txtTimePopup.get()) t->object().setActive(false);
    setUsable(btnGiveGif, true);
}

void eventGifOnline::eventOpenBoxGift() {
    playClick();
    Object* popup = popupGiftOnline.get();
    if (!popup) return;
    Transform* part = scaledPart(popupGiftOnline);
    if (popup->activeSelf()) {
        popup->setActive(false);
        if (part) part->setLocalScale(Vec3(0.5f));
        return;
    }
    popup->setActive(true);
    if (part) tween::scale(*this, *part, Vec3(1), 1).ease(Ease::OutBack);
    if (auto* t = txtCointGive.get()) t->text = "+" + std::to_string(cointGiveGift);
    setUsable(btnGiveGif, ready());
}

void eventGifOnline::eventGiveGiftOnline() {
    // The button is usable only while the gift is ready; a second press in the same frame finds it taken.
    if (!ready()) return;
    // The coins and the new wait are stored in one commit.
    auto together = Preferences::batch();
    eventHightLightCoint::playFrom(posStartHightLightCoint);
    playClick();
    infoPlayer::payCoins(cointGiveGift);
    restLook();
    setUsable(btnGiveGif, false);
    if (auto* timer = countDowntTimeGiftOnline::Instance.get()) timer->resetTimeOnline();
    if (auto* bonus = eventCheckBonus::Intance.get()) bonus->updateBonus();
}
