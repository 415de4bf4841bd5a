#pragma once
// One knock-out, whoever gives it: the opponent is thrown out from the knocker's position, and the knocker
// is remembered on it for the race log. Used by the player's racer and by both kinds of opponent.

#include "platform/core/object.h"

// True when this knock put the opponent out (it was not out already).
template <class Opponent> bool knockOut(Opponent& them, pw::Transform& by) {
    const bool wasOut = them.isDie;
    them.eventBoxing(by.position());
    if (wasOut || !them.isDie) return false;
    them.knockedBy = pw::Ref<pw::Transform>(&by);
    return true;
}
