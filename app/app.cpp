#include "app/app.h"

#include "app/autopilot.h"
#include "app/balance.h"
#include "app/ghost.h"
#include "app/race_runner.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "app/replay_viewer.h"
#include "app/run_stats.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/core/translations.h"
#include "platform/level/level_data.h"
#include "platform/render/heap_trim.h"
#include "platform/render/renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/locale_territory.h"
#include "platform/storage/prefs.h"
#include "platform/storage/profile_lock.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "progression/gameSettings.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/hideShowPanel.h"
#include "scenes/content.h"
#include "values/languages.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

Skill skillOf(const Options& opts) { return opts.skill.value_or(Skill::Skilled); }
// The engine's own starting seed when the run names none, so an unseeded run replays too.
std::uint64_t seedOf(const Options& opts) { return opts.seed.value_or(20261222); }

// The session starts at the level asked for; a profile further on keeps its own level, one behind it is
// brought up to it.
void playFrom(pw::Prefs& prefs, int level) {
    infoPlayer::sessionLevel = level;
    if (prefs.getInt(key::levelPlayer, 0) < level) prefs.setInt(key::levelPlayer, level);
}

void prepareEngine(pw::Engine& engine, const Options& opts) {
    if (opts.seed) engine.random().seed(*opts.seed);
    const auto dir = profileDirOf(opts);
    engine.setPrefs(pw::openSqlitePrefs(dir, engine.log()));
    // The game's events stay beside the profile, where the player can read them.
    engine.subsystem<pw::AnalyticsClient>().setFolder(dir);
    if (opts.level > 0) playFrom(engine.prefs(), opts.level - 1);
    gameSettings::languageFlag = opts.language;
    content::registerContent(engine);
    // A throw that stops a frame (a scene builder, a subsystem) costs the player the race, not the game.
    engine.setRecovery([&engine] { content::backToLobby(engine); });
}

// Every race played goes on the profile's shelf of replays; a folder that cannot be written says so once.
void keepReplays(ReplayRecorder& recorder, const Options& opts) {
    recorder.onRace = [shelf = ReplayShelf(profileDirOf(opts)), warned = false](const Replay& r) mutable {
        std::string error;
        if (!shelf.keep(r, &error) && !warned) {
            pw::Log::warning(error);
            warned = true;
        }
    };
}

// --replay FILE headless: the race again, and its line.
int runReplayHeadless(const Options& opts, RunStats& stats) {
    std::string error;
    auto replay = readReplayFile(opts.replay, &error);
    if (!replay) {
        std::cerr << "plankway: " << opts.replay << ": " << error << "\n";
        return 1;
    }
    pw::Engine engine;
    engine.setHeadless(true);
    if (auto missing = missingAssets(engine)) {
        std::cerr << "plankway: " << *missing << "\n";
        return 1;
    }
    ReplayPlayer player(engine, *replay);
    if (auto why = player.refusal(); !why.empty()) {
        std::cerr << "plankway: " << opts.replay << ": cannot be played: " << why << "\n";
        return 1;
    }
    engine.setPrefs(replayProfile(*replay));
    // A race played again is no event of the player's: its analytics go to a folder of its own, let go after.
    std::error_code ec;
    const auto events = std::filesystem::temp_directory_path(ec) / ("plankway-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(events, ec);
    engine.subsystem<pw::AnalyticsClient>().setFolder(events);
    struct RemoveAfter {
        std::filesystem::path dir;
        ~RemoveAfter() {
            std::error_code e;
            std::filesystem::remove_all(dir, e);
        }
    } removeAfter{events};
    content::registerContent(engine);
    engine.setRecovery([&engine] { content::backToLobby(engine); });
    engine.subsystem<pw::UiSystem>().setScreenSize(static_cast<int>(replay->frames.front().sample.windowWidth),
                                                   static_cast<int>(replay->frames.front().sample.windowHeight));
    engine.subsystem<pw::AudioSystem>();
    player.setFrame([&](float dt) {
        const auto t0 = RunStats::Clock::now();
        engine.step(dt);
        stats.frameDone(t0, false);
        return !engine.quitRequested();
    });
    RaceResult result;
    const bool ok = player.play(result, &error);
    engine.quit();
    if (!ok) {
        std::cerr << "plankway: " << opts.replay << ": " << error << "\n";
        return 1;
    }
    printRaceLine(std::cout, replay->race, result);
    return 0;
}

int runHeadless(const Options& opts, RaceLog& raceLog, RunStats& stats) {
    if (!opts.replay.empty()) return runReplayHeadless(opts, stats);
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
    ReplayRecorder recorder(engine);
    keepReplays(recorder, opts);
    auto oneFrame = [&] {
        const auto t0 = RunStats::Clock::now();
        recorder.beforeFrame();
        engine.step(kFixedFrame);
        recorder.afterFrame(kFixedFrame);
        stats.frameDone(t0, lobbyTakesInput(), raceOnScreen());
        return !engine.quitRequested(); // the engine gives up when the game cannot settle after a fault
    };
    if (opts.autoplay && opts.races > 0) {
        RaceRunner runner(engine, std::cout);
        if (raceLog.isOpen()) runner.setRaceLog(&raceLog);
        runner.setSkill(skillOf(opts), seedOf(opts));
        runner.setFrame(oneFrame);
        int rc = runner.run(opts.races);
        engine.quit();
        return rc;
    }
    Autopilot pilot(engine);
    if (opts.autoplay) {
        pilot.install();
        pilot.setSkill(skillOf(opts), seedOf(opts));
        pilot.setSteering(true);
    }
    engine.scenes().loadNow(content::kFirstScene);
    const int frames = opts.frames < 0 ? 600 : opts.frames;
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) oneFrame();
    engine.quit();
    return 0;
}

// --replay FILE in a window: watched until it ends or the player leaves.
int runReplayWindowed(pw::Window& window, const Options& opts) {
    std::string error;
    auto replay = readReplayFile(opts.replay, &error);
    if (!replay) {
        std::cerr << "plankway: " << opts.replay << ": " << error << "\n";
        return 1;
    }
    ReplayShot shot;
    if (!opts.screenshot.empty()) {
        shot.file = opts.screenshot;
        shot.frames = opts.frames < 0 ? 300 : opts.frames;
        shot.paused = true;
        shot.yaw = 35;
    }
    const ReplayWatch w = watchReplay(window, *replay, opts.screenshot.empty() ? nullptr : &shot);
    if (w.end == ReplayWatch::End::Refused) {
        std::cerr << "plankway: " << opts.replay << ": " << w.error << "\n";
        return 1;
    }
    return 0;
}

// The game in the window until it is closed (nothing in *watch) or the player asks to watch the race just
// run again (the race in *watch); `first` on the session's first game.
int playInWindow(pw::Window& window, const Options& opts, bool locked, const std::string& busy, bool first,
                 RaceLog& raceLog, RunStats& stats, std::optional<Replay>* watch);

int runWindowed(const Options& opts, RaceLog& raceLog, RunStats& stats) {
    std::string error;
    pw::WindowOptions wo;
    wo.width = opts.windowW;
    wo.height = opts.windowH;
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
    {
        pw::Engine probe;
        if (auto missing = missingAssets(probe)) {
            std::cerr << "plankway: " << *missing << "\n";
            return 1;
        }
    }
    if (!opts.replay.empty()) return runReplayWindowed(*window, opts);
    std::string busy;
    auto lock = pw::ProfileLock::acquire(profileDirOf(opts), &busy);
    for (bool first = true;; first = false) {
        std::optional<Replay> watch;
        const int rc = playInWindow(*window, opts, bool(lock), busy, first, raceLog, stats, &watch);
        if (!watch) return rc;
        // Watched, then back to a lobby of a game started afresh (the profile holds where the player is).
        if (watchReplay(*window, *watch).end == ReplayWatch::End::Closed) return 0;
    }
}

int playInWindow(pw::Window& window, const Options& opts, bool locked, const std::string& busy, bool first,
                 RaceLog& raceLog, RunStats& stats, std::optional<Replay>* watch) {
    auto* windowPtr = &window;
    pw::Engine engine;
    engine.setHeadless(false);
    const bool lock = locked;
    if (lock) {
        Options again = opts;
        if (!first) again.level = 0; // --level starts the session, not every return from a replay
        prepareEngine(engine, again);
    } else {
        // The window says why nothing starts; the profile is left alone (this copy never opens it).
        std::cerr << "plankway: " << busy << "\n";
        engine.setPrefs(pw::makeMemoryPrefs());
    }
    auto& renderer = engine.subsystem<pw::Renderer>();
    renderer.attach(windowPtr);
    auto& ui = engine.subsystem<pw::UiSystem>();
    ui.attach(windowPtr);
    // Under a loading screen the 3D scene is made ready but not shaded.
    renderer.setHiddenTest([&ui] { return ui.coversWindow(); });
    engine.subsystem<pw::AudioSystem>().openDeviceInBackground();
    const bool shooting = !opts.screenshot.empty();
    // A software rasterizer draws the 3D scene smaller when it cannot keep up; a screenshot stays full size.
    renderer.setAdaptiveScale(!shooting);
    // Focus lost or minimised: the game hears it as the application pausing, and resuming when it is back.
    // Not for the autopilot or a screenshot, which run unattended and must not stop in a pause menu.
    if (!opts.autoplay && !shooting)
        windowPtr->setPauseListener([&engine](bool paused) { engine.applicationPause(paused); });
    std::optional<ReplayRecorder> recorder;
    std::optional<Replay> lastRace;
    bool watchAsked = false;
    if (lock) {
        recorder.emplace(engine);
        keepReplays(*recorder, opts);
        recorder->onRace = [keep = recorder->onRace, &lastRace](const Replay& r) {
            keep(r);
            lastRace = r;
        };
        // The panels' REPLAY: this game ends after the frame, the race is watched, and a new game goes on.
        if (!opts.autoplay && !shooting) hideShowPanel::watchAgain = [&] { watchAsked = lastRace.has_value(); };
    }
    // Ghosts for a player, not for the autopilot or a screenshot.
    std::optional<GhostKeeper> ghosts;
    if (lock && !opts.autoplay && !shooting) ghosts.emplace(engine, ReplayShelf(profileDirOf(opts)));
    int frame = 0;
    int rc = 0;
    const int frames = opts.frames < 0 ? (shooting ? 120 : -1) : opts.frames;
    auto last = std::chrono::steady_clock::now();
    bool wasRacing = false;
    // One frame in the window; false once it should end (closed, or the screenshot is taken).
    auto oneFrame = [&](bool fixedStep) {
        const auto frameStart = RunStats::Clock::now();
        if (watchAsked || engine.quitRequested() || !windowPtr->pollEvents()) return false;
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // Screenshots and the autopilot step fixed frames, so what they show does not depend on the machine.
        if (fixedStep) dt = kFixedFrame;
        else if (dt > 0.1f) dt = 0.1f;
        if (recorder) recorder->beforeFrame();
        engine.step(dt);
        if (recorder) recorder->afterFrame(dt);
        if (ghosts) ghosts->afterFrame();
        ++frame;
        if (frames >= 0 && frame >= frames) {
            if (shooting && !renderer.screenshot(opts.screenshot)) {
                std::cerr << "plankway: could not write " << opts.screenshot << "\n";
                rc = 1;
            }
            windowPtr->present();
            stats.frameDone(frameStart, lobbyTakesInput(), raceOnScreen());
            return false;
        }
        windowPtr->present();
        const bool racing = raceOnScreen();
        stats.frameDone(frameStart, lobbyTakesInput(), racing);
        // The driver's frames leave the heap's pages behind (see heap_trim.h): given back as a race begins
        // and as it ends, outside the frames timed as the race's.
        if (racing != wasRacing) pw::releaseFreeHeapPages();
        wasRacing = racing;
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
        runner.setSkill(skillOf(opts), seedOf(opts));
        runner.setFrame([&] { return oneFrame(true); });
        runner.run(opts.races > 0 ? opts.races : 1000000);
    } else {
        engine.setInputBackend(windowPtr->makeInput());
        engine.scenes().loadNow(content::kFirstScene);
        while (oneFrame(shooting)) {}
    }
    stats.setScale(renderer.hasGl() ? renderer.resolutionScale() : -1);
    hideShowPanel::watchAgain = nullptr;
    if (watchAsked) *watch = std::move(lastRace);
    windowPtr->setPauseListener([](bool) {});
    engine.quit();
    renderer.setHiddenTest(nullptr);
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
    if (opts->balance) return runBalance(*opts, std::cout);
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
