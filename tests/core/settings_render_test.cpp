// The settings panel drawn in a real window over the lobby: it dims what is behind it and its card is up.
#include "tests/support/play_scene.h"  // expectNoProfileFolder
#include "tests/support/racer_scene.h" // resetProfileMirror
#include "tests/support/world_fixture.h"

#include "core/playGame.h"
#include "platform/core/resources.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "progression/profile_keys.h"
#include "race/hideShowPanel.h"
#include "race/panelSettings.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pw;

namespace {
// Mean brightness (0..1) of a window-pixel rectangle of a picture.
float brightness(const Image& img, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const unsigned char* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
            sum += (p[0] + p[1] + p[2]) / (3.0 * 255.0);
        }
    return n ? float(sum / n) : 0;
}
} // namespace

TEST(SettingsPanel, OpensOverTheLobbyDimmingItWithItsCardOnTop) {
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.vsync = false;
    o.fixedMode = true;
    std::string err;
    auto window = Window::open(o, &err); // outlives the engine below
    if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
    const auto dir = std::filesystem::path(PLANKWAY_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    {
        test::WorldFixture w;
        test::resetProfileMirror();
        w.engine.setHeadless(false);
        auto& renderer = w.engine.subsystem<Renderer>(); // first: the UI draws over the 3D frame
        renderer.attach(window.get());
        auto& ui = w.engine.subsystem<UiSystem>();
        ui.attach(window.get());
        test::expectNoProfileFolder(w);
        content::registerContent(w.engine);
        w.engine.scenes().loadNow(content::kFirstScene);
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                window->pollEvents();
                w.step();
                window->present();
            }
        };
        frames(150); // past the loading bar, into the lobby
        ASSERT_EQ(hideShowPanel::Instance->shownPanel(), 0);
        ASSERT_TRUE(renderer.screenshot(dir / "lobby_desktop.png"));
        panelSettings::Instance->eventOpen();
        frames(3);
        ASSERT_TRUE(renderer.screenshot(dir / "settings.png"));
        // And over the pause menu of a race.
        panelSettings::Instance->eventClose();
        playGame::Instance->eventPlayGame();
        frames(120);
        playGame::Instance->pauseGame();
        frames(2);
        ASSERT_TRUE(renderer.screenshot(dir / "pause_desktop.png"));
        panelSettings::Instance->eventOpen();
        frames(2);
        ASSERT_TRUE(renderer.screenshot(dir / "settings_paused.png"));
        ui.attach(nullptr);
        renderer.attach(nullptr);
    }
    ImagePtr before = loadPng(dir / "lobby_desktop.png"), after = loadPng(dir / "settings.png");
    ASSERT_TRUE(before && after);
    // Outside the card (left edge strip) the lobby is dimmed; the card in the middle is light.
    EXPECT_LT(brightness(*after, 0, 100, 25, 860), brightness(*before, 0, 100, 25, 860) * 0.8f);
    EXPECT_GT(brightness(*after, 60, 220, 480, 740), 0.6f);
}

// The stored fullscreen setting reaches the window at start; the panel's switch goes from what the window
// shows, so after F11 one press does what the player sees it should.
TEST(SettingsPanel, FullscreenReachesTheWindowAtStartAndTheSwitchFollowsF11) {
    WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.vsync = false;
    std::string err;
    auto window = Window::open(o, &err);
    if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
    {
        test::WorldFixture w;
        test::resetProfileMirror();
        w.engine.prefs().setInt(key::settingsFullscreen, 1);
        w.engine.setHeadless(false);
        auto& renderer = w.engine.subsystem<Renderer>();
        renderer.attach(window.get());
        test::expectNoProfileFolder(w);
        content::registerContent(w.engine);
        w.engine.scenes().loadNow(content::kFirstScene);
        window->pollEvents();
        w.step();
        EXPECT_TRUE(window->fullscreen());
        window->toggleFullscreen(); // F11
        ASSERT_FALSE(window->fullscreen());
        w.step(120);
        auto* panel = panelSettings::Instance.get();
        ASSERT_NE(panel, nullptr);
        panel->eventOpen();
        EXPECT_EQ(panel->txtFullscreen->text, "OFF");
        panel->eventFullscreen();
        EXPECT_TRUE(window->fullscreen());
        EXPECT_EQ(panel->txtFullscreen->text, "ON");
        EXPECT_EQ(w.engine.prefs().getInt(key::settingsFullscreen, 0), 1);
        renderer.attach(nullptr);
    }
}
