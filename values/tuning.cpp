/*
 * Hands every caller one shared read-only Tuning.
 */
#include "values/tuning.h"

namespace content {

const Tuning& tuning() {
    // Built on first call, even during static initialisation.
    static const Tuning t;
    return t;
}

} // namespace content
