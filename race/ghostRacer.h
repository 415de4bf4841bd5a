#pragma once
// A see-through racer that runs the player's best run of this level beside them: it follows the track that
// run left (a point every few frames from the start signal on) at the race's own pace, and stands at the
// start until the signal. It touches nothing and counts for nothing: no body, no collider, no place in the
// field, no contacts.
// Talks to: GameManager (the start signal).

#include "platform/core/animator.h"
#include "platform/core/engine.h"

#include <vector>

class ghostRacer : public pw::Component {
public:
    std::vector<pw::Vec3> track;
    float pointEvery = 0.1f; // seconds of the run between two points
    pw::Ref<pw::Animator> anim;

    void update() override;

private:
    float time_ = 0;
};
