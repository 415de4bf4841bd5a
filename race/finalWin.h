#pragma once
// The finish line of a level: numbers the racers as they cross, sends the first arrival into the winner's
// sequence and every later one into the loser's sequence, each to its own end place. It lives and dies with
// its level, so the count starts from zero in every new level.
// Talks to: PlayerScript, playGame.

#include "platform/core/engine.h"
#include "platform/physics/collider.h"

#include <vector>

class PlayerScript;

class finalWin : public pw::Component {
public:
    static inline pw::Ref<finalWin> Instance;

    pw::Ref<PlayerScript> playerSc;
    int indexPeople = 0;
    pw::Ref<pw::Transform> posEnd;      // child i is the end place of arrival i
    pw::Ref<pw::Transform> tagetCamera; // a winning opponent turns to face it
    pw::Vec3 peopleWin{0};

    void start() override;
    void onTriggerEnter(pw::Collider& other) override;

    // The end place of an arrival index. With fewer places than racers the last place is shared, and with
    // none the finish line itself is the place: a late racer still ends its race.
    [[nodiscard]] pw::Vec3 endPlace(int index) const;
    // The place (1 = first) in which this racer's object crossed the line, or 0 when it has not.
    [[nodiscard]] int arrivalPlace(const pw::Object& racer) const;

private:
    void arrivePlayer();
    void arriveOpponent(pw::Collider& other);
    std::vector<pw::Ref<pw::Object>> arrivals_; // in arrival order
};
