#pragma once
// One coin of the coin effect: grows in place, flies to the counter, shrinks away and goes back to its
// place in the group, where it rests at scale 0 until the next run (1.7 s a run).
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

class cointHightLight : public pw::Component {
public:
    pw::Ref<pw::Transform> posEnd; // the coin counter

    void hightLightCoint();

private:
    pw::Vec3 posStart_{0};
};
