#include "race/eventItemBoxing.h"

#include "platform/physics/collider.h"
#include "values/tags.h"

using namespace pw;

void eventItemBoxing::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(tag::Player) || other.object().compareTag(tag::ai)) startRoutine(hideShow());
}

// Runs on while the glove is hidden: routines belong to their component, not to its visibility.
Routine eventItemBoxing::hideShow() {
    object().setActive(false);
    co_await waitSeconds(2.0f);
    object().setActive(true);
}
