// The start-up of the outside services: the ads, the analytics client and the surviving ads shortcut.
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "race/AdsManager.h"
#include "race/init.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace pw;
using namespace pw::test;
namespace fs = std::filesystem;

namespace {

// Each test gets its own world and a folder named after the process id, wiped before and after so
// that no events file carries over.
struct StartUp : ::testing::Test {
    WorldFixture w;
    fs::path dir = fs::temp_directory_path() / ("plankway-startup-" + std::to_string(::getpid()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Starts `init` and steps until the analytics check has answered (bounded).
    void start(const fs::path& folder) {
        auto& client = w.engine.subsystem<AnalyticsClient>();
        // The folder is set before init exists, because init's start-up check depends on it.
        client.setFolder(folder);
        w.create("Init").addComponent<init>();
        // Sleeps a real millisecond per frame, since stepping alone may outrun the check. After
        // 1000 rounds it gives up quietly, and the tests' own collectionEnabled checks report the
        // failure.
        for (int i = 0; i < 1000 && !client.collectionEnabled(); ++i) {
            w.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(StartUp, InitStartsTheAdsAndTheAnalytics) {
    start(dir);
    EXPECT_NE(Ads::screenObject(), nullptr);
    EXPECT_TRUE(w.engine.subsystem<AnalyticsClient>().collectionEnabled());
    EXPECT_FALSE(w.loggedError());
    // SetUp removed the folder, so finding the file shows that start-up created both.
    EXPECT_TRUE(fs::exists(dir / AnalyticsClient::kFileName));
}

TEST_F(StartUp, AFailedCheckIsLoggedAsAnErrorAndCollectionStillGoesOn) {
    fs::create_directories(dir);
    // A regular file in the middle of the path makes it impossible to create the profile folder
    // beneath it.
    std::ofstream(dir / "file") << "x";
    start(dir / "file" / "profile");
    EXPECT_TRUE(w.engine.subsystem<AnalyticsClient>().collectionEnabled());
    EXPECT_TRUE(w.engine.log().contains("Could not resolve all analytics dependencies: UnavailablePermission",
                                        LogLevel::Error));
}

TEST_F(StartUp, AdsManagerSurvivesOnceAndShowsAnInterstitial) {
    Object& first = w.create("Services");
    first.addComponent<AdsManager>();
    Object& second = w.create("Services");
    second.addComponent<AdsManager>();
    w.step();
    // Both objects begin as "Services". The first keeps Instance and is renamed, so a root still
    // called "Services" could only be the second.
    EXPECT_EQ(AdsManager::Instance.get(), first.getComponent<AdsManager>());
    EXPECT_EQ(first.name(), "AdsManager");
    EXPECT_EQ(w.engine.findRoot("Services"), nullptr) << "the second copy is gone";

    AdsManager::Instance->ShowInterside();
    EXPECT_EQ(Ads::shownScreen(), Ads::Screen::Interstitial);
    // Calls the close handler directly, so its log line is checked without closing the ad screen.
    AdsManager::Instance->InterstitialClosed("house");
    EXPECT_TRUE(w.logged("Interstitial closed from: house -> Resume Game "));
}

} // namespace
