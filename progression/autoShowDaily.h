#pragma once
// Opens the daily calendar by itself whenever the lobby loads on a date whose reward is still to take.
// Talks to: the profile: stored keys "timeDailySave".

#include "platform/core/engine.h"

class autoShowDaily : public pw::Component {
public:
    pw::Ref<pw::Object> panelDaily;

    void awake() override;
};
