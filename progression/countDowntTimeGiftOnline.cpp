/*
 * Runs a once-a-second countdown in timeRemaining and, when the time is used up, marks the gift as
 * ready in the profile and tells eventGifOnline. The stored isGiveGif flag gates the work: while
 * it is set, loading starts no countdown and saveRemaining writes nothing. resetTimeOnline clears
 * the flag and begins the next wait from its full length.
 */
#include "progression/countDowntTimeGiftOnline.h"

#include "platform/storage/prefs.h"
#include "progression/eventGifOnline.h"
#include "progression/profile_keys.h"
#include "progression/profile_read.h"

#include <cmath>
#include <cstdio>

using namespace pw;

void countDowntTimeGiftOnline::awake() {
    Instance = Ref<countDowntTimeGiftOnline>(this);
    if (profile::storedFlag(key::isGiveGif, 0) == 0) startCountDown();
}

void countDowntTimeGiftOnline::startCountDown() {
    // The stored time is outside input: no gift waits longer than the full wait, and a value that is no
    // number at all starts the full wait.
    timeRemaining = profile::storedFloat(key::timeRemaining, countTimeOnline, 0, countTimeOnline);
    cancelInvoke("countDownTimeOnline");
    countDownTimeOnline();
    // With a stored time of 0 the direct tick above has already set the flag, and its cancelInvoke
    // ran before this point, so a repeat scheduled regardless would tick on after the gift is
    // ready.
    if (profile::storedFlag(key::isGiveGif, 0) == 0)
        invokeRepeating("countDownTimeOnline", 1, 1, [this] { countDownTimeOnline(); });
}

void countDowntTimeGiftOnline::countDownTimeOnline() {
    if (timeRemaining > 0) {
        timeRemaining -= 1 + Time::deltaTime();
        DisplayTime(timeRemaining);
        return;
    }
    Preferences::setInt(key::isGiveGif, 1);
    if (auto* box = eventGifOnline::Instance.get()) box->checkGiftOnline();
    cancelInvoke("countDownTimeOnline");
}

std::string countDowntTimeGiftOnline::timeText(float t) {
    // One second is added before rounding down: 59.5 seconds left becomes 60.5 and reads "01:00".
    const float shown = t + 1;
    const int minutes = static_cast<int>(std::floor(shown / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(shown, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

void countDowntTimeGiftOnline::DisplayTime(float timeToDisplay) {
    if (auto* box = eventGifOnline::Instance.get()) box->showTimeLeft(timeText(timeToDisplay));
}

void countDowntTimeGiftOnline::saveRemaining() {
    if (profile::storedFlag(key::isGiveGif, 0) == 0) Preferences::setFloat(key::timeRemaining, timeRemaining);
}

void countDowntTimeGiftOnline::onApplicationPause(bool paused) {
    if (paused) saveRemaining();
}

void countDowntTimeGiftOnline::onApplicationQuit() { saveRemaining(); }

// The play scene unloads for the shop: the time played so far counts after it.
void countDowntTimeGiftOnline::onDestroy() { saveRemaining(); }

void countDowntTimeGiftOnline::resetTimeOnline() {
    auto together = Preferences::batch();
    // Both values are written before the restart because startCountDown reads them back from the
    // profile.
    Preferences::setFloat(key::timeRemaining, countTimeOnline);
    Preferences::setInt(key::isGiveGif, 0);
    startCountDown();
}
