#include "race/init.h"

#include "platform/services/ads.h"
#include "platform/services/analytics.h"

using namespace pw;

void init::start() {
    Ads::initialize();
    Analytics::checkAndFixDependenciesAsync([](DependencyStatus status) {
        // Collection goes on whatever the check found; a folder that cannot be written only loses events.
        Analytics::setAnalyticsCollectionEnabled(true);
        if (status != DependencyStatus::Available)
            Log::error(std::string("Could not resolve all analytics dependencies: ") + toString(status));
    });
}
