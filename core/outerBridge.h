#pragma once
// A bridge edge: any side contact of the player's racer lifts it half a unit onto the surface above.
// Talks to: PlayerScript.

#include "platform/core/engine.h"
#include "platform/physics/collider.h"

class outerBridge : public pw::Component {
public:
    pw::Vec3 posClimb{0};
    pw::Vec3 posLayerCollision{0};

    void onCollisionEnter(const pw::Collision& c) override;
};
