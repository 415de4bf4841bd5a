#include "race/AdsManager.h"

#include "platform/services/ads.h"

using namespace pw;

void AdsManager::awake() {
    // A second copy, made when the first scene is entered again, goes at once.
    if (Instance) {
        object().destroy();
        return;
    }
    object().dontDestroyOnLoad("AdsManager");
    Instance = Ref<AdsManager>(this);
}

void AdsManager::start() { object().setName("AdsManager"); }

void AdsManager::ShowInterside() { Ads::showInterstitial(); }

void AdsManager::InterstitialClosed(const std::string& advertiser) {
    Log::info("Interstitial closed from: " + advertiser + " -> Resume Game ");
}
