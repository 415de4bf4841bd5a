// stage_shot: plays the real game in a window up to a chosen moment and saves that frame as a PNG, so a
// change to how a race looks can be judged by eye at the moments players see most.
//
//   stage_shot OUT.png STAGE [--size W H] [--name TEXT] [--level L] [--coins C] [--own K]... [--language CODE]
//            [--text-size 100|125|150] [--reduced-motion] [--colour-blind]
//
// Stages: lobby, lobbybare (the lobby with the calendar closed), settings (the settings panel over the lobby), keys
// and keyswait (its keys panel, and that panel waiting for the steer-left key), race,
// countdown (the "3" of the countdown), stackN (the race a second in, with N planks carried: stack0, stack20,
// stack150), winrun (on the staircase), result (the result panel after a win), lose (the lose panel after a fall),
// skinprogress (the plank-skin progress panel), daily (the calendar just after claiming day 1), gift (the gift popup
// while the gift still counts down), ad (the in-house rewarded-video card), shop_characters and shop_planks (the two
// shop pages, opened through the lobby's buttons), shop_spin (the character page with the previews half-way through a
// drag), ghost (a second and a half into the race, the autopilot's run of the level running as a ghost beside the
// racer), replay (a race the autopilot played, watched again: paused half-way, the camera turned round the racer,
// the controls along the bottom).
#include "app/ghost.h"
#include "app/race_runner.h"
#include "app/replay_recorder.h"
#include "app/replay_viewer.h"
#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/render/renderer.h"
#include "platform/services/ads.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "progression/eventDaily.h"
#include "progression/eventGifOnline.h"
#include "progression/eventLoadSceneShop.h"
#include "progression/gameSettings.h"
#include "progression/loadItemShop.h"
#include "race/countDownTimeItem.h"
#include "race/finalWin.h"
#include "race/hideShowPanel.h"
#include "race/loadingGame.h"
#include "race/panelKeys.h"
#include "race/panelSettings.h"
#include "scenes/content.h"
#include "values/languages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace pw;

namespace {

struct Shot {
    Engine& engine;
    Window& window;
    bool step() {
        if (!window.pollEvents()) return false;
        engine.step(1.0f / 60);
        window.present();
        return true;
    }
    bool until(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (!step()) return false;
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
};

template <class T> T* findInScene(Engine& engine) {
    for (Object* root : engine.roots())
        if (T* c = root->getComponentInChildren<T>(true)) return c;
    return nullptr;
}

int panelShown() {
    auto* p = hideShowPanel::Instance.get();
    return p ? p->shownPanel() : -1;
}

} // namespace

// A race of the autopilot on this level, played headless and kept as a replay.
std::optional<plankway::Replay> autopilotRace(int level) {
    std::optional<plankway::Replay> race;
    {
        Engine engine;
        engine.setHeadless(true);
        engine.log().echo = false;
        engine.random().seed(7);
        engine.setPrefs(makeMemoryPrefs());
        engine.prefs().setInt("levelPlayer", level - 1);
        content::registerContent(engine);
        engine.subsystem<UiSystem>().setScreenSize(1080, 1920);
        plankway::ReplayRecorder recorder(engine);
        recorder.onRace = [&](const plankway::Replay& r) { race = r; };
        std::ostringstream lines;
        plankway::RaceRunner runner(engine, lines);
        runner.setFrame([&] {
            recorder.beforeFrame();
            engine.step(1.0f / 60);
            recorder.afterFrame(1.0f / 60);
            return true;
        });
        runner.run(1);
        engine.quit();
    }
    return race;
}

// A race of the autopilot, watched again in the window and taken half-way.
int replayShot(Window& window, const std::string& out, int level) {
    auto race = autopilotRace(level);
    if (!race) {
        std::fprintf(stderr, "stage_shot: the race left no replay\n");
        return 1;
    }
    plankway::ReplayShot shot;
    shot.file = out;
    shot.frames = static_cast<int>(race->frames.size()) * 45 / 100;
    shot.paused = true;
    shot.yaw = 35;
    const auto watched = plankway::watchReplay(window, *race, &shot);
    if (watched.end == plankway::ReplayWatch::End::Refused) {
        std::fprintf(stderr, "stage_shot: %s\n", watched.error.c_str());
        return 1;
    }
    return std::filesystem::exists(out) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: stage_shot OUT.png STAGE [--size W H] [--name TEXT] [--level L]\n");
        return 2;
    }
    const std::string out = argv[1], stage = argv[2];
    int w = 1080, h = 1920, level = 1, coins = 0;
    std::vector<int> own;
    std::string name;
    int textSize = 100;
    bool reducedMotion = false;
    bool colourBlind = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 2 < argc) {
            w = std::atoi(argv[++i]);
            h = std::atoi(argv[++i]);
        } else if (a == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (a == "--level" && i + 1 < argc) {
            level = std::atoi(argv[++i]);
        } else if (a == "--coins" && i + 1 < argc) {
            coins = std::atoi(argv[++i]);
        } else if (a == "--language" && i + 1 < argc) {
            const int known = content::languageIndex(argv[++i]);
            if (known < 0) {
                std::fprintf(stderr, "stage_shot: no language %s\n", argv[i]);
                return 2;
            }
            gameSettings::languageFlag = content::kLanguages[static_cast<std::size_t>(known)].code;
        } else if (a == "--text-size" && i + 1 < argc) {
            textSize = std::atoi(argv[++i]);
        } else if (a == "--reduced-motion") {
            reducedMotion = true;
        } else if (a == "--colour-blind") {
            colourBlind = true;
        } else if (a == "--own" && i + 1 < argc) {
            own.push_back(std::atoi(argv[++i]));
        }
    }
    WindowOptions wo;
    wo.width = w;
    wo.height = h;
    wo.vsync = false;
    std::string err;
    auto window = Window::open(wo, &err);
    if (!window) {
        std::fprintf(stderr, "stage_shot: no window: %s\n", err.c_str());
        return 1;
    }
    if (stage == "replay") return replayShot(*window, out, level);
    std::optional<plankway::Replay> best;
    if (stage == "ghost" && !(best = autopilotRace(level))) {
        std::fprintf(stderr, "stage_shot: the race left no replay\n");
        return 1;
    }
    // The result and the lose panel as the game shows them, where races are kept as replays.
    hideShowPanel::watchAgain = [] {};
    Engine engine;
    engine.setHeadless(false);
    engine.random().seed(7);
    engine.setPrefs(makeMemoryPrefs());
    engine.prefs().setInt("levelPlayer", level - 1);
    if (!name.empty()) engine.prefs().setString("namePlayer", name);
    engine.prefs().setInt("cointPlayer", coins);
    engine.prefs().setInt("settings.textSize", textSize);
    engine.prefs().setInt("settings.reducedMotion", reducedMotion ? 1 : 0);
    engine.prefs().setInt("settings.colourBlind", colourBlind ? 1 : 0);
    for (int k : own) engine.prefs().setInt("Character" + std::to_string(k), 1);
    // The shop's drag comes from a script: the window's pointer is not ours to move.
    auto scripted = std::make_unique<ScriptedInput>();
    ScriptedInput* pointer = scripted.get();
    engine.setInputBackend(std::move(scripted));
    content::registerContent(engine);
    auto& renderer = engine.subsystem<Renderer>();
    renderer.attach(window.get());
    auto& ui = engine.subsystem<UiSystem>();
    ui.attach(window.get());
    engine.subsystem<AudioSystem>();
    engine.scenes().loadNow(content::kFirstScene);

    Shot s{engine, *window};
    bool ok = s.until(
        [] {
            auto* lg = loadingGame::Instance.get();
            return panelShown() == 0 && PlayerScript::Instance && GameManager::Instance && lg &&
                   lg->finishLoadingFirst && lg->finishLoadingReset;
        },
        900);
    auto startRace = [&] {
        playGame::Instance->eventPlayGame();
        return s.until([] { return GameManager::Instance && GameManager::Instance->startGame; }, 600);
    };
    auto carry = [](int n) {
        for (int i = 0; i < n; ++i) PlayerScript::Instance->bonusPanel();
    };
    auto cross = [] { finalWin::Instance->onTriggerEnter(*PlayerScript::Instance->capsulerPlayer); };

    // A fresh profile opens the calendar by itself; past the lobby it would cover the moment asked for.
    if (auto* daily = findInScene<eventDaily>(engine);
        ok && daily && daily->panelDaily && stage != "lobby" && stage != "daily")
        daily->panelDaily->setActive(false);
    if (!ok) {
    } else if (stage == "lobby" || stage == "lobbybare") {
        s.frames(20);
    } else if (stage == "settings") {
        if (auto* p = panelSettings::Instance.get()) p->eventOpen();
        s.frames(20);
    } else if (stage == "keys" || stage == "keyswait") {
        if (auto* p = panelSettings::Instance.get()) p->eventOpen();
        if (auto* k = panelKeys::Instance.get()) {
            k->eventOpen();
            if (stage == "keyswait") k->eventBind(0);
        }
        s.frames(20);
    } else if (stage == "race") {
        ok = startRace();
        s.frames(50);
    } else if (stage == "boosts") {
        ok = startRace();
        s.frames(50);
        if (auto* bars = countDownTimeItem::Instance.get()) {
            bars->eventFilled(0);
            bars->eventFilled(1);
        }
        s.frames(30);
    } else if (stage.rfind("stack", 0) == 0) {
        ok = startRace();
        carry(std::atoi(stage.c_str() + 5));
        s.frames(40);
    } else if (stage == "ghost") {
        // The autopilot's run of this level as the ghost, beside a racer that runs straight on.
        Object* ghost = plankway::spawnGhost(engine, best->track);
        ok = ok && ghost && startRace();
        s.frames(150);
        const Vec3 g = ghost ? ghost->transform().position() : Vec3(0),
                   p = PlayerScript::Instance->transform().position();
        std::fprintf(stderr, "stage_shot: ghost at %.1f %.1f, racer at %.1f %.1f\n", g.x, g.z, p.x, p.z);
    } else if (stage == "countdown") {
        playGame::Instance->eventPlayGame();
        s.frames(75);
    } else if (stage == "winrun" || stage == "result") {
        ok = startRace();
        s.frames(10);
        carry(40);
        cross();
        if (stage == "winrun") {
            ok = ok && s.until([] { return PlayerScript::Instance->endGameWin; }, 400);
            s.frames(15);
        } else {
            ok = ok && s.until([] { return panelShown() == 2; }, 1500);
            s.frames(90);
        }
    } else if (stage == "skinprogress") {
        // The plank-skin progress panel as a finish shows it, part way to the next skin.
        if (Object* panel = playGame::Instance->processPanel.get()) panel->setActive(true);
        s.frames(90);
    } else if (stage == "daily") {
        // A fresh profile opens the calendar by itself; claim day 1 as a new player would.
        auto* daily = findInScene<eventDaily>(engine);
        ok = daily && daily->panelDaily && daily->panelDaily->activeSelf();
        if (ok) daily->eventGif(false);
        s.frames(60);
    } else if (stage == "gift") {
        s.frames(130); // the countdown runs a couple of seconds first
        auto* box = eventGifOnline::Instance.get();
        ok = box != nullptr;
        if (ok) box->eventOpenBoxGift();
        s.frames(90);
    } else if (stage == "ad") {
        Ads::showRewardedVideo("Watch for 30 coins", [](bool, const std::string&) {});
        s.frames(60);
    } else if (stage == "lose") {
        // Straight into the sea beside the start island.
        ok = startRace();
        s.frames(5);
        PlayerScript::Instance->transform().setPosition(PlayerScript::Instance->transform().position() +
                                                        Vec3(30, -2.5f, 0));
        ok = ok && s.until([] { return panelShown() == 3; }, 600);
        s.frames(40);
    } else if (stage == "shop_characters" || stage == "shop_planks" || stage == "shop_spin") {
        Transform* lobby = engine.findRoot("PlayUi")->transform().find("PanelLobby/ShopButtons");
        auto* shopButtons = lobby ? lobby->object().getComponent<eventLoadSceneShop>() : nullptr;
        if (shopButtons) shopButtons->loadShop(stage == "shop_planks" ? 1 : 0);
        ok = shopButtons && s.until(
                                [] {
                                    auto* lg = loadingGame::Instance.get();
                                    return loadItemShop::Instance && lg && lg->finishLoadingFirst;
                                },
                                900);
        s.frames(20);
        if (stage == "shop_spin") {
            // A drag to the right across the stage, stopped part-way.
            for (int i = 0; i <= 12; ++i) pointer->push(true, Vec2(300.0f + 6.0f * i * w / 1080.0f, 0.3f * h));
            s.frames(13);
        }
    } else {
        std::fprintf(stderr, "stage_shot: unknown stage %s\n", stage.c_str());
        return 2;
    }
    if (!ok) std::fprintf(stderr, "stage_shot: %s not reached; the frame is taken anyway\n", stage.c_str());
    engine.step(1.0f / 60);
    const bool written = renderer.screenshot(out);
    engine.quit();
    renderer.attach(nullptr);
    ui.attach(nullptr);
    return written && ok ? 0 : 1;
}
