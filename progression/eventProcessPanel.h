#pragma once
// The plank-skin progress panel, shown after each finished race once the next level is built: the icon of
// the skin in progress, a bar and a percentage that counts up by the step this race added. A full bar
// offers the skin at once; the next showing moves on to the skin after it.
// Talks to: PlayerScript, allProductShop; the profile: infoPlayer::idPanelBridge, indexPanelOpen,
//   processPanelNow; stored keys "idPanelBridge", "indexPanelOpen", "processPanelNow".

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/ui/widgets.h"

class eventProcessPanel : public pw::Component {
public:
    pw::Ref<pw::UiImage> imgProcess;
    pw::Ref<pw::UiText> txtProcess;
    pw::Ref<pw::UiImage> imgIconPanel;
    pw::Ref<pw::Object> btnUseNow;
    pw::Ref<pw::Object> txtAllOpen; // shown instead of the progress once the last skin is reached

    float rate = 0;
    bool isRunProcess = false;
    float count = 0;

    void onEnable() override;
    void updateProcess();
    pw::Routine countProcess(float rate);
    void eventUseNow();
    void eventContinue();

    // Round half to even, as the count-up compares and shows percentages.
    [[nodiscard]] static int percent(float fraction);
    // True once the count-up has ended (and "use now" is up if the bar is full).
    [[nodiscard]] bool settled() const {
        auto s = countRoutine_.state.lock();
        return !s || s->done;
    }

private:
    // One count-up at a time: the routines share `count` and `isRunProcess`.
    pw::RoutineHandle countRoutine_;
    void showAllOpen();
    void setFill(float f);
};
