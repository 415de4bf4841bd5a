#pragma once
// The in-house ads provider: banner, interstitial and rewarded video are full-screen screens of the game's
// own (a countdown and a close button), shown through the retained UI. A rewarded video closed before its
// countdown ends reports "not completed". Completion steps run on the main thread.
//
// The screens live on one surviving UI object of the current engine, created on first use, drawn above
// every other canvas. Both screens close by themselves when their countdown runs out (a rewarded video then
// reports completed); the close button ends them early. The countdown runs on unscaled time, so a paused
// game does not hold an advert on screen.
//
// One screen at a time: a request made while a screen is up is answered at the next frame as if it had been
// closed at once (an interstitial's step runs, a rewarded video reports not completed).

#include <functional>
#include <string>

namespace pw {

class Object;

struct Ads {
    enum class BannerPosition { Top, Bottom };
    enum class Screen { None, Interstitial, Rewarded };

    static constexpr const char* kNetworkName = "house";

    static void initialize();
    static void showBanner(BannerPosition where);
    static void hideBanner();
    static void showInterstitial(std::function<void()> onClosed = nullptr);
    // `reward` says what the video pays, as its card's title ("Watch for 30 coins").
    // onDone(completed, networkName)
    static void showRewardedVideo(const std::string& reward, std::function<void(bool, const std::string&)> onDone);

    // --- What is on screen (tests, the autopilot, screenshots).
    [[nodiscard]] static Screen shownScreen();
    [[nodiscard]] static bool bannerShown();
    [[nodiscard]] static float secondsLeft();      // of the screen's countdown; 0 when none is up
    [[nodiscard]] static std::string shownTitle(); // the card's title; empty when none is up
    // The close button, as a person would press it.
    static void closeScreen();
    // Lets the countdown of the screen run out now.
    static void finishScreen();
    // Countdown lengths in seconds (defaults: interstitial 3, rewarded video 5).
    static void setDurations(float interstitialSeconds, float rewardedSeconds);
    // The provider's UI object in the current engine, or null before first use.
    [[nodiscard]] static Object* screenObject();
};

} // namespace pw
