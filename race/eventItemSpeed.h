#pragma once
// The speed pickup: a racer that runs through it takes it, and it is out of play for 2 seconds.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"
#include "platform/core/routine.h"

class eventItemSpeed : public pw::Component {
public:
    void onTriggerEnter(pw::Collider& other) override;
    pw::Routine hideShow();
};
