#pragma once
// A surviving shortcut to the ads: an interstitial advert on demand, for binding to a button.

#include "platform/core/engine.h"

#include <string>

class AdsManager : public pw::Component {
public:
    static inline pw::Ref<AdsManager> Instance;

    void awake() override;
    void start() override;
    // An interstitial advert, with no completion step.
    void ShowInterside();
    // The form of the ads' interstitial-closed notice.
    void InterstitialClosed(const std::string& advertiser);
};
