#pragma once
// The lobby's gift box: shows the time left while the gift counts down, glows and wobbles when it is
// ready, and its popup collects the coins, which starts the full wait again.
// Talks to: countDowntTimeGiftOnline; the profile: payCoins(); stored keys "isGiveGif".

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "values/tuning.h"

class eventGifOnline : public pw::Component {
public:
    static inline pw::Ref<eventGifOnline> Instance;

    // Declared for the scene; the countdown and the ready flag live in countDowntTimeGiftOnline and the
    // store.
    float countTimeOnline = content::tuning().giftWait;
    float timeRemaining = 0;
    int isGiveGif = 0;
    pw::Ref<pw::UiText> txtTimeOnline;
    pw::Ref<pw::UiText> txtCointGive;
    pw::Ref<pw::UiText> txtTimePopup; // the time left, inside the popup that covers the box
    pw::Ref<pw::Object> imgBox;
    pw::Ref<pw::Object> light;
    pw::ImagePtr sprOpenBox, sprCloseBox;
    pw::Ref<pw::UiButton> btnGifOnline;
    pw::Ref<pw::UiButton> btnGiveGif;
    pw::Ref<pw::Object> popupGiftOnline; // its first child is the part that scales
    int cointGiveGift = content::tuning().giftCoins;
    pw::Ref<pw::Transform> posStartHightLightCoint;

    void start() override;
    void checkGiftOnline();
    void eventOpenBoxGift();
    void eventGiveGiftOnline();

    void showTimeLeft(const std::string& time);

    [[nodiscard]] static bool ready();

private:
    void restLook();
};
