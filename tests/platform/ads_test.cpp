/*
 * Drives the ad screens and the desktop link opener through their public calls and checks what
 * comes back. The ad tests advance a WorldFixture's frames and watch three things: the answer
 * callback, the screen reported as shown, and the screen's objects in the UI. The opener test runs
 * a small script in place of the real opener and reads back the arguments it received. Failed
 * openings are checked by their return value and by the warning in the engine log, so those calls
 * need a live world.
 */
#include "platform/services/ads.h"
#include "platform/services/open_url.h"
#include "platform/ui/ui.h"

#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

using namespace pw;

TEST(Ads, RewardedVideoIsCompletedOnlyWhenItsCountdownEnds) {
    struct Case {
        float closeAfter; // < 0: never pressed
        bool completed;
    };
    // The rewarded countdown is 5 seconds here, so closing at 1.0 or 4.9 comes too early, while
    // the last case lets it run out.
    for (Case c : {Case{1.0f, false}, Case{4.9f, false}, Case{-1, true}}) {
        test::WorldFixture w;
        Ads::setDurations(3, 5);
        std::vector<std::pair<bool, std::string>> answers;
        Ads::showRewardedVideo("Watch for 30 coins",
                               [&](bool done, const std::string& net) { answers.emplace_back(done, net); });
        EXPECT_EQ(Ads::shownScreen(), Ads::Screen::Rewarded);
        if (c.closeAfter >= 0) {
            w.stepSeconds(c.closeAfter);
            Ads::closeScreen();
        }
        // After an early close this also runs past the point where the countdown would have ended,
        // so a second answer would show up in the count below.
        w.stepSeconds(5.2f);
        ASSERT_EQ(answers.size(), 1u) << "one answer per video";
        EXPECT_EQ(answers[0].first, c.completed);
        EXPECT_EQ(answers[0].second, "house");
        EXPECT_EQ(Ads::shownScreen(), Ads::Screen::None);
    }
}

TEST(Ads, CloseButtonEndsAnInterstitialThroughThePointer) {
    test::WorldFixture w;
    auto& ui = w.engine.subsystem<UiSystem>();
    int closed = 0;
    Ads::showInterstitial([&] { ++closed; });
    w.step();
    // The lookup gives null when the path is absent, so the object is taken only after a check and
    // the assertion below can report it.
    Object* close = Ads::screenObject()->transform().find("Screen/Close")
                        ? &Ads::screenObject()->transform().find("Screen/Close")->object()
                        : nullptr;
    ASSERT_NE(close, nullptr);
    const Vec2 at = close->getComponent<RectTransform>()->screenRect().center();
    EXPECT_EQ(ui.hitTest({540, 960}), &Ads::screenObject()->transform().find("Screen")->object())
        << "the screen takes every press behind it";
    w.press(at);
    w.release();
    w.step(3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Ads::shownScreen(), Ads::Screen::None);
}

TEST(Ads, OneScreenAtATimeAndTheCountdownIgnoresThePause) {
    test::WorldFixture w;
    Ads::setDurations(3, 5);
    int interstitials = 0;
    std::vector<bool> rewarded;
    Ads::showInterstitial([&] { ++interstitials; });
    // The interstitial still holds the screen, so this request is turned down with false and the
    // first one carries on.
    Ads::showRewardedVideo("Watch for 30 coins", [&](bool done, const std::string&) { rewarded.push_back(done); });
    EXPECT_TRUE(rewarded.empty()) << "answered at the next frame, not inside the request";
    w.engine.time().timeScale = 0;
    w.step();
    EXPECT_EQ(rewarded, std::vector<bool>{false});
    // Time scale is still 0. The interstitial's 3 seconds must run out all the same, or a paused
    // game would stay behind the ad.
    w.stepSeconds(3.1f);
    EXPECT_EQ(interstitials, 1);
    w.engine.time().timeScale = 1;
    Ads::showBanner(Ads::BannerPosition::Bottom);
    EXPECT_TRUE(Ads::bannerShown());
    Ads::hideBanner();
    EXPECT_FALSE(Ads::bannerShown());
}

TEST(OpenUrl, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("pw_open_url_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "args";
    {
        // The inner scope closes the stream, so the script is completely written before it is run.
        // It prints its argument count and then each argument, all followed by a bar.
        std::ofstream s(dir / "xdg-open");
        s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    // The address holds a semicolon and a command. Passed as a single argument it is plain text,
    // but a shell would split it and create the file.
    const std::string address = "market://details?id=com.plankway.game; touch " + (dir / "pwned").string();
    // Waiting for the opener to be reaped, not for a while: a shell that ran the address would have run
    // its `touch` before it exits.
    auto exited = std::make_shared<std::promise<int>>();
    // The callback shares ownership of the promise, so it stays valid even if an assertion ends
    // the test before the opener exits.
    auto done = exited->get_future();
    const bool started =
        openUrlOnDesktop(address, (dir / "xdg-open").string(), [exited](int status) { exited->set_value(status); });
    ASSERT_TRUE(started);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the opener never ended";
    EXPECT_EQ(done.get(), 0);
    test::WorldFixture w;
    const bool nothing = openUrlOnDesktop("market://details?id=x", (dir / "missing-opener").string());

    EXPECT_TRUE(started);
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    // The leading 1 is the argument count: spaces and the semicolon did not split the address.
    EXPECT_EQ(got, "1|" + address + "|");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(nothing);
    EXPECT_TRUE(w.engine.log().contains("cannot open market://details?id=x", LogLevel::Warning));
    fs::remove_all(dir);
}

// With no desktop the call must return false and log the address it did not open.
TEST(OpenUrl, HeadlessEngineStartsNothing) {
    test::WorldFixture w;
    EXPECT_FALSE(openUrl("market://details?id=com.plankway.game"));
    EXPECT_TRUE(w.engine.log().contains("no desktop to open market://details?id=com.plankway.game", LogLevel::Warning));
}
