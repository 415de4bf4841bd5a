#pragma once
// How a plank looks on a racer's back and once laid, for every racer alike. On the back it is narrower,
// thinner and a little askew, so a stack reads as planks and the racer shows past it; the planks above the
// shoulders are see-through, as they stand between the racer and the chase camera. Laid, it is full size.
//
// Talks to: playGame (the laid planks' parent); no profile field.

#include "platform/core/object.h"

#include <optional>
#include <string>

// Puts a new plank from `plankTemplate` on top of a racer's stack, collider off, worn on the back; the
// racer's own bookkeeping goes in and out: where the last plank sits, the spacing (measured from the first
// plank once, while `measureSpacing` is set). Null when the template cannot be built.
pw::Object* stackPlank(pw::Transform& stack, const std::string& plankTemplate, pw::Vec3& posPreWoodPanel,
                       float& sizeYWoodPanel, bool& measureSpacing);

// Lays the top plank of a racer's stack (there is one) as a bridge step at `at`, the racer's build point:
// full size, solid, on the laid planks' layer, under the course's laid planks. `posPreWoodPanel` follows
// the new top of the stack, from a stack of two as well, so the next plank collected sits on the one left
// without a gap.
void layPlank(pw::Transform& stack, const pw::Transform* at, pw::Vec3& posPreWoodPanel);

// The planks on a racer's back fly off along `forward` and stay children of the stack: each is let go
// (gravity on, a trigger, so it passes through what it meets) and pushed by 15 to 20. With `up` (a win step)
// each is freed on every axis and pushed up along it by 10 as well.
void throwStack(pw::Transform& stack, pw::Vec3 forward, std::optional<pw::Vec3> up = std::nullopt);

// The plank a racer lays next; null for an empty stack.
pw::Transform* topPlank(pw::Transform& stack);

// `place`: the plank's index in the stack, from the bottom.
void wearOnBack(pw::Transform& plank, int place);
void layFullSize(pw::Transform& plank);
