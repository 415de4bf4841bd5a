#pragma once
// The rate prompt: four stars, five stars or close. Five stars opens the game's store page and, like close,
// ends the asking for good; four stars only hides the prompt until a later multiple of six. When it is shown
// is the result panel's decision.
// Talks to: the profile: infoPlayer::fivestar, fourStar; stored keys "fiveStar", "fourStar".

#include "platform/core/engine.h"

#include <string>

class eventRateGame : public pw::Component {
public:
    pw::Ref<pw::Transform> popUp; // the window, which grows in

    void onEnable() override;
    void onDisable() override;

    void event4Star();
    void event5Star();
    void eventClose();

    // "market://details?id=" and the game's identifier.
    [[nodiscard]] static std::string storeAddress();
};
