#pragma once
// The in-house ads provider: banner, interstitial and rewarded video are full-screen screens of the game's
// own (a countdown and a close button), shown through the retained UI. A rewarded video closed before its
// countdown ends reports "not completed". Completion steps run on the main thread.

#include <functional>
#include <string>

namespace pw {

struct Ads {
    enum class BannerPosition { Top, Bottom };
    static void initialize();
    static void showBanner(BannerPosition where);
    static void hideBanner();
    static void showInterstitial(std::function<void()> onClosed = nullptr);
    // onDone(completed, networkName)
    static void showRewardedVideo(std::function<void(bool, const std::string&)> onDone);
};

} // namespace pw
