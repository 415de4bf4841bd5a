/*
 * Sets the fills, rims, rings and frames afresh from the setting in each late update. No earlier
 * state is kept, so a change of setting or of row shows without any notice.
 */
#include "race/colourBlindLook.h"

#include "progression/gameSettings.h"

using namespace pw;

namespace {
void show(Object* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
} // namespace

void colourBlindLook::lateUpdate() {
    const bool on = gameSettings::values.colourBlind;
    if (auto* f = fillSpeed.get()) f->color = on ? safeSpeed : colorSpeed;
    if (auto* f = fillBoxing.get()) f->color = on ? safeBoxing : colorBoxing;
    for (auto& o : outlines) show(o.get(), on);
    // The current dot is the one drawn larger (eventProcess).
    for (auto& [ring, dot] : dotRings) show(ring.get(), on && dot && dot->localScale().x > 1.1f);
    // A tile's sprite tells whose row it is, so the frame follows the player between rows.
    for (auto& [frame, tile] : rowFrames) {
        const UiImage* t = tile.get();
        show(frame.get(), on && t && t->object().activeSelf() && t->sprite == sprPlayerRow);
    }
}
