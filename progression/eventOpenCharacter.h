#pragma once
// The character page's two buttons: unlock a random character not owned yet for the shop's price (it is
// selected at once), and watch a video for coins.
// Talks to: loadItemShop; the profile: infoPlayer::arlCharacter, cointPlayer; payCoins(), spendCoins();
//   stored keys "Character<n>".

#include "platform/core/engine.h"

#include <string>

class eventOpenCharacter : public pw::Component {
public:
    bool isRandom = false; // a draw is in progress

    void eventOpenRandom();
    void getCointVideo();
    void finishGetCointVideo(bool completed, const std::string& advertiser);
};
