#pragma once
// On every character look of the player's racer: the crown shown over the racer that leads the race,
// handed to the racer when this look is chosen.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

class artCharacter : public pw::Component {
public:
    static inline pw::Ref<artCharacter> Instance;

    pw::Ref<pw::Object> crown;

    void awake() override;
};
