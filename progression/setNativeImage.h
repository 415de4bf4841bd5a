#pragma once
// The race-start countdown image: its animation calls these steps. The last one starts the race.
// Talks to: GameManager.

#include "platform/core/animator.h"
#include "platform/core/engine.h"

class setNativeImage : public pw::Component {
public:
    static inline pw::Ref<setNativeImage> Instance;

    void awake() override;
    void startCountDown();
    // Sizes the image to its sprite's own pixels.
    void setNative();
    void finishAniCount();
};
