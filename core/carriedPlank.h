#pragma once
// How a plank looks on a racer's back and once laid, for every racer alike. On the back it is narrower,
// thinner and a little askew, so a stack reads as planks and the racer shows past it; the planks above the
// shoulders are see-through, as they stand between the racer and the chase camera. Laid, it is full size.
//
// Talks to: nothing; the plank's own MeshRenderer.

#include "platform/core/object.h"

// `place`: the plank's index in the stack, from the bottom.
void wearOnBack(pw::Transform& plank, int place);
void layFullSize(pw::Transform& plank);
