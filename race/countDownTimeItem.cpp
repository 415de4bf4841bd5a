#include "race/countDownTimeItem.h"

#include "progression/infoPlayer.h"

#include <algorithm>

using namespace pw;

namespace {
// One step of a draining bar: lowers the fill while it is above 0 and stops the countdown one step after
// it reached 0. A length that is not positive empties the bar at once rather than dividing by it.
void drain(UiImage* bar, bool& counting, float length) {
    if (!counting) return;
    if (!bar) {
        counting = false;
        return;
    }
    if (bar->fillAmount > 0)
        bar->fillAmount = length > 0 ? std::max(0.0f, bar->fillAmount - Time::deltaTime() / length) : 0;
    else counting = false;
}
} // namespace

void countDownTimeItem::awake() { Instance = Ref<countDownTimeItem>(this); }

void countDownTimeItem::start() {
    Instance = Ref<countDownTimeItem>(this);
    timeItemSpeed = timeSpeedNormal + infoPlayer::saveTimeItemSpeed;
}

void countDownTimeItem::fixedUpdate() {
    drain(imgItemSpeed.get(), isCoundownSpeed, timeItemSpeed);
    drain(imgItemBoxing.get(), isCoundownBoxing, timeItemBoxing);
}

void countDownTimeItem::eventFilled(int idItem) {
    if (idItem == 0) {
        if (auto* bar = imgItemSpeed.get()) bar->fillAmount = 1;
        isCoundownSpeed = true;
    } else if (idItem == 1) {
        if (auto* bar = imgItemBoxing.get()) bar->fillAmount = 1;
        isCoundownBoxing = true;
    }
}

void countDownTimeItem::clearBars() {
    for (auto* bar : {imgItemSpeed.get(), imgItemBoxing.get()})
        if (bar) bar->fillAmount = 0;
    isCoundownSpeed = isCoundownBoxing = false;
}
