#pragma once
// The two boost bars of the race panel and the current length of a speed boost. A bar is filled when the
// player's racer takes its pickup and drains over the boost's length in physics steps, so it freezes with
// the race when the game is paused.
// Talks to: the profile: infoPlayer::saveTimeItemSpeed.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "values/tuning.h"

class countDownTimeItem : public pw::Component {
public:
    static inline pw::Ref<countDownTimeItem> Instance;

    float timeSpeedNormal = content::tuning().timeSpeedNormal; // base length of a speed boost, seconds
    pw::Ref<pw::UiImage> imgItemSpeed;                         // the speed bar (filled image)
    pw::Ref<pw::UiImage> imgItemBoxing;                        // the boxing glove bar (filled image)
    float timeItemSpeed = 5;                                   // timeSpeedNormal plus the bought extra time
    float timeItemBoxing = content::tuning().timeItemBoxing;   // the glove bar drains in this time, seconds
    bool isCoundownSpeed = false;
    bool isCoundownBoxing = false;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // 0 fills the speed bar, 1 the glove bar; other ids do nothing.
    void eventFilled(int idItem);
    // Empties both bars and stops their countdowns: a new race starts with no boost left over.
    void clearBars();
};
