#pragma once
// The online gift's countdown: counts the seconds of play left until the gift, once a second, and keeps
// them across restarts and scene loads (stored when the application pauses or quits, when its scene
// unloads, and when the gift is collected).
// Talks to: eventGifOnline; the profile: stored keys "isGiveGif", "timeRemaining".

#include "platform/core/engine.h"
#include "values/tuning.h"

#include <string>

class countDowntTimeGiftOnline : public pw::Component {
public:
    static inline pw::Ref<countDowntTimeGiftOnline> Instance;

    float timeRemaining = 0;
    float countTimeOnline = content::tuning().giftWait; // the full wait, seconds

    void awake() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
    void onDestroy() override;

    void startCountDown();
    void countDownTimeOnline();
    void DisplayTime(float timeToDisplay);
    void resetTimeOnline();

    // "mm:ss" of the time shown for t seconds left.
    [[nodiscard]] static std::string timeText(float t);

private:
    void saveRemaining();
};
