#pragma once
// The coin effect: a group of coin images pops up where coins were paid, flies to the coin counter and
// vanishes; 1.5 s after the start the coin sound plays and the lobby counter shows the new balance.
// Talks to: playGame, soundManager; the profile: infoPlayer::cointPlayer.

#include "platform/core/engine.h"
#include "platform/core/routine.h"

class eventHightLightCoint : public pw::Component {
public:
    static inline pw::Ref<eventHightLightCoint> Instance;

    void start() override;
    // Starts every coin's flight and the delayed counter update.
    void hightLightCoint();

    // What every payer does: place playGame's effect group at `from` and start it. Nothing without a
    // group or a start point.
    static void playFrom(const pw::Ref<pw::Transform>& from);

private:
    pw::Routine showBalance();
    pw::RoutineHandle balanceRoutine_;
};
