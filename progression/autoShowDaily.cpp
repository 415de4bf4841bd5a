/*
 * Compares the stored claim date text with today's and activates the panel when they differ.
 */
#include "progression/autoShowDaily.h"

#include "platform/storage/prefs.h"
#include "progression/eventDaily.h"

using namespace pw;

void autoShowDaily::awake() {
    if (Preferences::getString("timeDailySave", "") == eventDaily::dateText(Clock::now())) return;
    if (Object* p = panelDaily.get()) p->setActive(true);
}
