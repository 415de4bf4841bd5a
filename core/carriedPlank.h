#pragma once
// How a plank looks on a racer's back and once laid, for every racer alike. On the back it is narrower,
// thinner and a little askew, so a stack reads as planks and the racer shows past it; the planks above the
// shoulders are see-through, as they stand between the racer and the chase camera. Laid, it is full size.
//
// Talks to: no other component and no profile field.

#include "platform/core/object.h"

#include <string>

// Puts a new plank from `plankTemplate` on top of a racer's stack, collider off, worn on the back; the
// racer's own bookkeeping goes in and out: where the last plank sits, the spacing (measured from the first
// plank once, while `measureSpacing` is set). Null when the template cannot be built.
pw::Object* stackPlank(pw::Transform& stack, const std::string& plankTemplate, pw::Vec3& posPreWoodPanel,
                       float& sizeYWoodPanel, bool& measureSpacing);

// `place`: the plank's index in the stack, from the bottom.
void wearOnBack(pw::Transform& plank, int place);
void layFullSize(pw::Transform& plank);
