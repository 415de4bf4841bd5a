#pragma once
// An island edge: a jumping player's racer that hits it from the side climbs up onto the island.
// Talks to: PlayerScript.

#include "platform/core/engine.h"
#include "platform/physics/collider.h"

class outer : public pw::Component {
public:
    pw::Vec3 posClimb{0};
    pw::Vec3 posLayerCollision{0};

    void onCollisionEnter(const pw::Collision& c) override;
};

// Where a climb ends: the contact point moved `step` units into the edge object along the contact normal's
// horizontal signs, just above the surface.
pw::Vec3 climbTarget(const pw::Vec3& point, const pw::Vec3& normal, float step);

class PlayerScript;
// The climb both kinds of edge start: records the two climb points and tweens the racer's body through them.
void liftOntoEdge(PlayerScript& racer, const pw::Collision& c, float step, pw::Vec3& posLayerCollision,
                  pw::Vec3& posClimb);
