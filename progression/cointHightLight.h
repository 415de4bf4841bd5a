#pragma once
// One coin of the coin effect: grows in place, flies to the counter, shrinks away and goes back to its
// place in the group, where it rests at scale 0 until the next run (1.7 s a run). A new run ends the one
// under way and starts from the coin's place.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

class cointHightLight : public pw::Component {
public:
    pw::Ref<pw::Transform> posEnd; // the coin counter

    void hightLightCoint();

private:
    pw::Vec3 home_{0}; // local to the group, which moves to every reward
    bool hasHome_ = false;
};
