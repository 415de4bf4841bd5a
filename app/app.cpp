#include "app/app.h"

#include "app/autopilot.h"
#include "app/race_runner.h"
#include "app/run_stats.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/core/translations.h"
#include "platform/level/level_data.h"
#include "platform/render/renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/locale_territory.h"
#include "platform/storage/prefs.h"
#include "platform/storage/profile_lock.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "progression/gameSettings.h"
#include "progression/profile_keys.h"
#include "scenes/content.h"
#include "values/languages.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <iostream>
#include <optional>

namespace plankway {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;

std::filesystem::path profileDirOf(const Options& opts) {
    return opts.profileDir.empty() ? pw::defaultProfileDir() : std::filesystem::path(opts.profileDir);
}

// The data folder the engine found, when it holds no levels: one line naming it, instead of a warning
// for every file the game then fails to find.
std::optional<std::string> missingAssets(pw::Engine& engine) {
    const std::filesystem::path dir = engine.resources().file("").parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(engine.resources().file("levels"), ec)) return std::nullopt;
    return "the game's data folder " + dir.string() +
           (std::filesystem::is_directory(dir, ec) ? " has no levels" : " is missing") +
           "; set PLANKWAY_ASSETS to the folder that holds levels/, ui/ and sounds/";
}

void prepareEngine(pw::Engine& engine, const Options& opts) {
    if (opts.seed) engine.random().seed(*opts.seed);
    const auto dir = profileDirOf(opts);
    engine.setPrefs(pw::openSqlitePrefs(dir, engine.log()));
    // The game's events stay beside the profile, where the player can read them.
    engine.subsystem<pw::AnalyticsClient>().setFolder(dir);
    if (opts.level > 0) engine.prefs().setInt(key::levelPlayer, opts.level - 1);
    gameSettings::languageFlag = opts.language;
    content::registerContent(engine);
    // A throw that stops a frame (a scene builder, a subsystem) costs the player the race, not the game.
    engine.setRecovery([&engine] { content::backToLobby(engine); });
}

int runHeadless(const Options& opts, RaceLog& raceLog, RunStats& stats) {
    pw::Engine engine;
    engine.setHeadless(true);
    if (auto missing = missingAssets(engine)) {
        std::cerr << "plankway: " << *missing << "\n";
        return 1;
    }
    std::string busy;
    auto lock = pw::ProfileLock::acquire(profileDirOf(opts), &busy);
    if (!lock) {
        std::cerr << "plankway: " << busy << "\n";
        return 1;
    }
    prepareEngine(engine, opts);
    engine.subsystem<pw::UiSystem>().setScreenSize(1080, 1920);
    engine.subsystem<pw::AudioSystem>();
    auto oneFrame = [&] {
        const auto t0 = RunStats::Clock::now();
        engine.step(kFixedFrame);
        stats.frameDone(t0, lobbyTakesInput());
        return !engine.quitRequested(); // the engine gives up when the game cannot settle after a fault
    };
    if (opts.autoplay && opts.races > 0) {
        RaceRunner runner(engine, std::cout);
        if (raceLog.isOpen()) runner.setRaceLog(&raceLog);
        runner.setFrame(oneFrame);
        int rc = runner.run(opts.races);
        engine.quit();
        return rc;
    }
    Autopilot pilot(engine);
    if (opts.autoplay) {
        pilot.install();
        pilot.setSteering(true);
    }
    engine.scenes().loadNow(content::kFirstScene);
    const int frames = opts.frames < 0 ? 600 : opts.frames;
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) oneFrame();
    engine.quit();
    return 0;
}

int runWindowed(const Options& opts, RaceLog& raceLog, RunStats& stats) {
    std::string error;
    pw::WindowOptions wo;
    if (!opts.screenshot.empty()) {
        wo.vsync = false;
        wo.fixedMode = true;
    }
    auto window = pw::Window::open(wo, &error);
    if (!window) {
        std::cerr << "plankway: cannot open a window: " << error << "\n"
                  << "  (try --headless, or run under a desktop session)\n";
        return 1;
    }
    pw::Engine engine;
    engine.setHeadless(false);
    if (auto missing = missingAssets(engine)) {
        std::cerr << "plankway: " << *missing << "\n";
        return 1;
    }
    std::string busy;
    auto lock = pw::ProfileLock::acquire(profileDirOf(opts), &busy);
    if (lock) {
        prepareEngine(engine, opts);
    } else {
        // The window says why nothing starts; the profile is left alone (this copy never opens it).
        std::cerr << "plankway: " << busy << "\n";
        engine.setPrefs(pw::makeMemoryPrefs());
    }
    auto& renderer = engine.subsystem<pw::Renderer>();
    renderer.attach(window.get());
    auto& ui = engine.subsystem<pw::UiSystem>();
    ui.attach(window.get());
    engine.subsystem<pw::AudioSystem>().openDeviceInBackground();
    const bool shooting = !opts.screenshot.empty();
    // A software rasterizer draws the 3D scene smaller when it cannot keep up; a screenshot stays full size.
    renderer.setAdaptiveScale(!shooting);
    // Focus lost or minimised: the game hears it as the application pausing, and resuming when it is back.
    // Not for the autopilot or a screenshot, which run unattended and must not stop in a pause menu.
    if (!opts.autoplay && !shooting)
        window->setPauseListener([&engine](bool paused) { engine.applicationPause(paused); });
    int frame = 0;
    int rc = 0;
    const int frames = opts.frames < 0 ? (shooting ? 120 : -1) : opts.frames;
    auto last = std::chrono::steady_clock::now();
    // One frame in the window; false once it should end (closed, or the screenshot is taken).
    auto oneFrame = [&](bool fixedStep) {
        const auto frameStart = RunStats::Clock::now();
        if (engine.quitRequested() || !window->pollEvents()) return false;
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // Screenshots and the autopilot step fixed frames, so what they show does not depend on the machine.
        if (fixedStep) dt = kFixedFrame;
        else if (dt > 0.1f) dt = 0.1f;
        engine.step(dt);
        ++frame;
        if (frames >= 0 && frame >= frames) {
            if (shooting && !renderer.screenshot(opts.screenshot)) {
                std::cerr << "plankway: could not write " << opts.screenshot << "\n";
                rc = 1;
            }
            window->present();
            stats.frameDone(frameStart, lobbyTakesInput());
            return false;
        }
        window->present();
        stats.frameDone(frameStart, lobbyTakesInput());
        return true;
    };
    if (!lock) {
        // No profile to read the player's language from: the flag's, else the locale's.
        engine.subsystem<pw::Translations>().use(opts.language.empty() ? content::languageOfLocale(pw::localeName())
                                                                       : opts.language);
        content::showNotice(engine, pw::tr("notice.busy_title"), pw::tr("notice.busy", {profileDirOf(opts).string()}));
        while (oneFrame(shooting)) {}
        rc = rc ? rc : 1;
    } else if (opts.autoplay) {
        // The autopilot plays race after race in the window, through the same runner as the headless mode.
        engine.scenes().loadNow(content::kFirstScene);
        RaceRunner runner(engine, std::cout);
        if (raceLog.isOpen()) runner.setRaceLog(&raceLog);
        runner.setFrame([&] { return oneFrame(true); });
        runner.run(opts.races > 0 ? opts.races : 1000000);
    } else {
        engine.setInputBackend(window->makeInput());
        engine.scenes().loadNow(content::kFirstScene);
        while (oneFrame(shooting)) {}
    }
    engine.quit();
    renderer.attach(nullptr);
    ui.attach(nullptr);
    return rc;
}

} // namespace

int runApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = parseOptions(args, &error);
    if (!opts) {
        std::cerr << "plankway: " << error << "\n";
        printUsage(std::cerr);
        return 2;
    }
    if (opts->help) {
        printUsage(std::cout);
        return 0;
    }
    if (opts->version) {
        pw::Engine engine;
        std::cout << "plankway " << PLANKWAY_VERSION << "\n"
                  << "assets: " << engine.resources().assetDir().string() << "\n";
        return 0;
    }
    if (opts->checkLevels) {
        pw::Engine engine;
        engine.log().echo = false;
        auto dir = opts->checkLevelsDir.empty() ? engine.resources().file("levels")
                                                : std::filesystem::path(opts->checkLevelsDir);
        return pw::level::runLevelCheck(dir, std::cout);
    }
    RaceLog raceLog;
    if (!opts->raceLog.empty() && !raceLog.open(opts->raceLog, &error)) {
        std::cerr << "plankway: " << error << "\n";
        return 1;
    }
    RunStats stats;
    const int rc = opts->headless ? runHeadless(*opts, raceLog, stats) : runWindowed(*opts, raceLog, stats);
    if (opts->stats) stats.print(std::cout);
    return rc;
}

} // namespace plankway
