#pragma once
// Spins a shop preview under the pointer: one pixel of horizontal drag turns it one degree about the
// world's vertical axis. A press that lands on the shop's buttons or tile list is the UI's and spins nothing.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

class rotateDetailShop : public pw::Component {
public:
    pw::Vec3 posLastFrame{0};

    void update() override;
};
