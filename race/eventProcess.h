#pragma once
// The level progress bar: the five level numbers of the current group, a fill that grows one fifth per
// finished level, and the pictures of the current and the next theme at its ends.
// Talks to: changeColorMap; the profile: infoPlayer::levelPlayer.

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/ui/widgets.h"

#include <vector>

class eventProcess : public pw::Component {
public:
    static inline pw::Ref<eventProcess> Instance;

    float processNow = 1;
    float allLevelOneProcess = 5;
    std::vector<pw::Ref<pw::UiText>> txtProcess;
    float levelMaxProcess = 5;
    float levelMinProcess = 1;
    pw::Ref<pw::UiImage> imgFinishProcess;
    float runFillAmount = 0;
    pw::Ref<pw::UiImage> bgProcessFirst, bgProcessLast;

    void awake() override;
    void start() override;
    void updateProcess();
    void updateProcess1();
    // The dot of the level the player races next stands out: gold and a size larger.
    void markLevel(float level);
    pw::Routine loadFillAmount(float fill);
};
