/*
 * Leaves Instance unchanged when dontDestroyOnLoad returns false for this copy.
 */
#include "progression/linkShop.h"

void linkShop::awake() {
    if (!object().dontDestroyOnLoad("linkShop")) return;
    Instance = pw::Ref<linkShop>(this);
}
