// The game on a desktop: settings kept in the profile and applied, keys and a gamepad standing in for the
// finger, the window going away pausing the race, and the music under the effects.

#include "tests/support/play_scene.h"

#include "platform/audio/audio.h"
#include "platform/core/translations.h"
#include "platform/core/tween.h"
#include "platform/services/locale_territory.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui_system.h"
#include "progression/gameSettings.h"
#include "progression/profile_keys.h"
#include "race/eventPanelWin.h"
#include "race/panelKeys.h"
#include "race/panelSettings.h"
#include "race/soundManager.h"
#include "scenes/content.h"
#include "values/languages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace pw;
using namespace pw::test;

namespace {

using Key = ScriptedInput::Key;
constexpr int kJ = 13, kK = 14; // keys by their place (platform/core/keyboard.h)

float yawDegrees(const Transform& t) {
    Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// A game whose race has just started ("GO!").
struct RacingGame : PlayScene {
    explicit RacingGame(const std::function<void(Prefs&)>& seed = {}) : PlayScene(seed) {
        if (!lobbyReady) return;
        play();
        racing = stepUntil([&] { return level()->startGame; }, 300);
    }
    bool racing = false;
};

std::string playLabel(Engine& e) {
    Transform* label = e.findRoot("PlayUi")->transform().find("PanelLobby/Play/Label");
    return label ? label->object().getComponent<UiText>()->text : "";
}

float musicVolume(Engine& e) {
    return e.subsystem<AudioSystem>().effectiveVolume(*soundManager::Instance->audioSourceMusic);
}

std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("plankway-desktop-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

} // namespace

TEST(Settings, ChangesAreStoredReadBackAfterARestartAndApplied) {
    const auto dir = freshDir("settings");
    {
        WorldFixture w;
        resetProfileMirror();
        w.engine.setPrefs(openSqlitePrefs(dir, w.engine.log()));
        expectNoProfileFolder(w);
        content::registerContent(w.engine);
        w.engine.scenes().loadNow(content::kFirstScene);
        w.step(120);
        auto* panel = panelSettings::Instance.get();
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < 3; ++i) panel->eventEffectsVolume(-1);
        for (int i = 0; i < 4; ++i) panel->eventMusicVolume(-1);
        for (int i = 0; i < 5; ++i) panel->eventSteering(1);
        panel->eventFullscreen();
        panel->eventVsync();
        panel->eventGhosts();
        EXPECT_EQ(panel->txtGhosts->text, "OFF");
        EXPECT_EQ(panel->txtMusicVolume->text, "20");
        EXPECT_EQ(panel->txtSteering->text, "150%");
        EXPECT_EQ(panel->txtFullscreen->text, "ON");
        panel->eventOpen();
        panelKeys::Instance->eventOpen();
        panelKeys::Instance->eventBind(int(KeyAction::SteerLeft));
        w.input->keys.key(kJ, true);
        w.step();
        panel->eventClose();
        // The language changes every text at once, the lobby's under the panel too.
        panel->eventTextSize();
        panel->eventTextSize();
        panel->eventReducedMotion();
        panel->eventSteerMode();
        panel->eventColourBlind();
        EXPECT_TRUE(w.engine.input().holdToTurn) << "at once";
        EXPECT_EQ(panel->txtTextSize->text, "150 %");
        EXPECT_FLOAT_EQ(UiText::sizeScale, 1.5f) << "at once";
        EXPECT_TRUE(w.engine.tweens().reducedMotion()) << "at once";
        while (gameSettings::languageNow() != "ja") panel->eventLanguage();
        w.step();
        EXPECT_EQ(panel->txtLanguage->text, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
        EXPECT_EQ(panel->txtFullscreen->text, "\xE3\x82\xAA\xE3\x83\xB3");      // "on"
        EXPECT_EQ(playLabel(w.engine), "\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4"); // "play"
    }
    gameSettings::values = {};
    UiText::sizeScale = 1;
    WorldFixture w;
    resetProfileMirror();
    w.engine.setPrefs(openSqlitePrefs(dir, w.engine.log()));
    for (const char* key :
         {"settings.effectsVolume", "settings.musicVolume", "settings.steering", "settings.fullscreen",
          "settings.vsync", "settings.ghosts", "settings.language", "settings.textSize", "settings.reducedMotion",
          "settings.holdToTurn", "settings.colourBlind", "settings.keySteerLeft", "settings.keySteerRight",
          "settings.keyMain", "settings.keyPause"})
        EXPECT_TRUE(w.engine.prefs().hasKey(key)) << key;
    expectNoProfileFolder(w);
    content::registerContent(w.engine);
    w.engine.scenes().loadNow(content::kFirstScene);
    w.step(120);
    const auto& v = gameSettings::values;
    EXPECT_EQ(v.effectsVolume, 70);
    EXPECT_EQ(v.musicVolume, 20);
    EXPECT_EQ(v.steering, 150);
    EXPECT_TRUE(v.fullscreen);
    EXPECT_FALSE(v.vsync);
    EXPECT_FALSE(v.ghosts);
    EXPECT_EQ(v.language, "ja");
    EXPECT_EQ(v.textSize, 150);
    EXPECT_TRUE(v.reducedMotion);
    EXPECT_TRUE(v.holdToTurn);
    EXPECT_TRUE(v.colourBlind);
    EXPECT_EQ(v.keys.key(KeyAction::SteerLeft), kJ);
    EXPECT_EQ(w.input->keys.bindings, v.keys) << "the keyboard steers by them from the start";
    EXPECT_TRUE(w.engine.input().holdToTurn);
    EXPECT_FLOAT_EQ(UiText::sizeScale, 1.5f);
    EXPECT_TRUE(w.engine.tweens().reducedMotion());
    UiText::sizeScale = 1;
    EXPECT_EQ(w.engine.subsystem<Translations>().code(), "ja");
    EXPECT_EQ(playLabel(w.engine), "\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4");
    auto& audio = w.engine.subsystem<AudioSystem>();
    EXPECT_FLOAT_EQ(audio.groupVolume(AudioSource::Group::Effects), 0.7f);
    EXPECT_FLOAT_EQ(audio.groupVolume(AudioSource::Group::Music), 0.2f);
    ASSERT_NE(soundManager::Instance.get(), nullptr);
    const float master = audio.masterVolume();
    EXPECT_FLOAT_EQ(musicVolume(w.engine), soundManager::Instance->musicVolume * 0.2f * master);
    EXPECT_FLOAT_EQ(audio.effectiveVolume(*soundManager::Instance->audioSourceAll),
                    soundManager::Instance->audioSourceAll->volume * 0.7f * master);
    EXPECT_FLOAT_EQ(w.engine.input().axisScale, content::tuning().axisScale * 1.5f);
    std::filesystem::remove_all(dir);
}

TEST(Settings, StoredValuesOutsideTheirRangesAreHeldToThem) {
    PlayScene g([](Prefs& p) {
        p.setInt(key::settingsEffectsVolume, -40);
        p.setInt(key::settingsMusicVolume, 5000);
        p.setInt(key::settingsSteering, 1);
        p.setString(key::settingsVsync, "yes"); // the wrong type reads as absent
        p.setInt(key::settingsGhosts, 7);       // neither on nor off: as they come
        p.setString(key::settingsLanguage, "../../etc/passwd");
        p.setInt(key::settingsTextSize, 400);
    });
    ASSERT_TRUE(g.lobbyReady);
    const auto& v = gameSettings::values;
    EXPECT_EQ(v.effectsVolume, 0);
    EXPECT_EQ(v.musicVolume, 100);
    EXPECT_EQ(v.steering, gameSettings::kSteeringMin);
    EXPECT_TRUE(v.vsync);
    EXPECT_TRUE(v.ghosts);
    EXPECT_EQ(v.language, content::languageOfLocale(localeName())) << "a language we do not speak follows the locale";
    EXPECT_EQ(v.textSize, 100) << "a text size the panel does not offer";
    // Steps stop at the ends too.
    panelSettings::Instance->eventMusicVolume(1);
    panelSettings::Instance->eventEffectsVolume(-1);
    EXPECT_EQ(v.musicVolume, 100);
    EXPECT_EQ(v.effectsVolume, 0);
}

// Whatever the profile holds, every action has a key, and no key does two: a code no key has, a reserved key
// or a value of the wrong type is the action's default, and keys bound twice are the defaults altogether.
TEST(Settings, StoredKeysThatCannotBeBoundFallBackToTheDefaults) {
    {
        PlayScene g([](Prefs& p) {
            p.setInt(key::settingsKeys[0], 300); // no key has it
            p.setInt(key::settingsKeys[1], keycode::F11);
            p.setString(key::settingsKeys[2], "J");
            p.setInt(key::settingsKeys[3], kJ);
        });
        ASSERT_TRUE(g.lobbyReady);
        const KeyBindings& keys = gameSettings::values.keys;
        EXPECT_EQ(keys.key(KeyAction::SteerLeft), keycode::A);
        EXPECT_EQ(keys.key(KeyAction::SteerRight), keycode::D);
        EXPECT_EQ(keys.key(KeyAction::Main), keycode::Space);
        EXPECT_EQ(keys.key(KeyAction::Pause), kJ);
        EXPECT_EQ(g.w.input->keys.bindings, keys);
    }
    PlayScene g([](Prefs& p) {
        p.setInt(key::settingsKeys[0], kJ);
        p.setInt(key::settingsKeys[2], kJ);
    });
    ASSERT_TRUE(g.lobbyReady);
    EXPECT_EQ(gameSettings::values.keys, KeyBindings{});
}

// The keys panel from the settings panel's KEYS row: a row's button waits for the next key, which is bound,
// stored and used at once; Escape stops waiting with nothing changed; RESET puts the defaults back.
TEST(KeysPanel, ARowWaitsForTheNextKeyWhichBindsAtOnceAndEscapeCancels) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    Transform& ui = g.w.engine.findRoot("PlayUi")->transform();
    auto click = [&](const std::string& path) {
        Transform* t = ui.find(path);
        ASSERT_NE(t, nullptr) << path;
        g.w.press(t->object().getComponent<RectTransform>()->screenRect().center());
        g.w.step();
        g.w.release();
        g.w.step();
    };
    auto type = [&](int code) {
        g.w.input->keys.key(code, true);
        g.w.step();
        g.w.input->keys.key(code, false);
        g.w.step();
    };
    panelKeys& keys = *panelKeys::Instance;
    const std::string rows = "PanelSettings/PanelKeys/Card/";
    auto shown = [&](KeyAction a) { return keys.txtKeys[std::size_t(a)]->text; };
    panelSettings::Instance->eventOpen();
    g.w.step();
    click("PanelSettings/Card/Keys/Switch");
    ASSERT_TRUE(keys.isOpen());
    EXPECT_EQ(shown(KeyAction::Main), "Space");

    click(rows + "SteerLeft/Switch");
    EXPECT_EQ(shown(KeyAction::SteerLeft), "Press a key\u2026");
    type(keycode::F11); // reserved, and 300 no key has: still waiting
    type(300);
    EXPECT_EQ(shown(KeyAction::SteerLeft), "Press a key\u2026");
    type(kJ);
    EXPECT_EQ(shown(KeyAction::SteerLeft), "J");
    EXPECT_EQ(panelSettings::Instance->txtKeys->text, "J / D");
    EXPECT_EQ(g.prefs->getInt(key::settingsKeys[0], 0), kJ) << "stored at once";
    EXPECT_EQ(g.w.input->keys.bindings.key(KeyAction::SteerLeft), kJ) << "used at once";

    const int writes = g.prefs->writesOf(key::settingsKeys[1]);
    click(rows + "SteerRight/Switch");
    type(keycode::Escape);
    EXPECT_EQ(shown(KeyAction::SteerRight), "D");
    EXPECT_EQ(g.prefs->writesOf(key::settingsKeys[1]), writes);
    EXPECT_TRUE(keys.isOpen()) << "Escape cancelled the wait; it closed nothing";
    EXPECT_TRUE(panelSettings::Instance->isOpen());
    EXPECT_FALSE(g.w.input->keys.capturing());

    // A key another action has moves: that action takes the old key, so no key does two things.
    click(rows + "Main/Switch");
    type(kJ);
    EXPECT_EQ(shown(KeyAction::Main), "J");
    EXPECT_EQ(shown(KeyAction::SteerLeft), "Space");
    EXPECT_EQ(g.prefs->getInt(key::settingsKeys[0], 0), keycode::Space);

    // Closing the panel while it waits leaves the keyboard to the game.
    click(rows + "Pause/Switch");
    type(keycode::Escape); // the first Escape cancels...
    type(keycode::Escape); // ...the next closes the panel, as ever
    EXPECT_FALSE(keys.isOpen());
    EXPECT_TRUE(panelSettings::Instance->isOpen());
    keys.eventOpen();
    keys.eventBind(int(KeyAction::Pause));
    keys.eventClose();
    EXPECT_FALSE(g.w.input->keys.capturing());

    keys.eventOpen();
    g.w.step();
    click(rows + "Reset");
    EXPECT_EQ(gameSettings::values.keys, KeyBindings{});
    EXPECT_EQ(g.w.input->keys.bindings, KeyBindings{});
    for (int i = 0; i < kBindableActions; ++i)
        EXPECT_EQ(g.prefs->getInt(key::settingsKeys[i], 0), KeyBindings::kDefaults[std::size_t(i)]);
    EXPECT_EQ(shown(KeyAction::SteerLeft), "A");
}

// With no choice in the profile the game speaks the locale's language; the command line's --language wins
// over both for its run.
TEST(Settings, TheLanguageFollowsTheLocaleUntilChosenAndTheFlagWinsForItsRun) {
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    {
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        EXPECT_EQ(g.w.engine.subsystem<Translations>().code(), "ru");
    }
    gameSettings::languageFlag = "ko";
    {
        PlayScene g([](Prefs& p) { p.setString(key::settingsLanguage, "de"); });
        ASSERT_TRUE(g.lobbyReady);
        EXPECT_EQ(g.w.engine.subsystem<Translations>().code(), "ko");
        EXPECT_EQ(gameSettings::values.language, "de") << "the flag is not saved";
    }
    gameSettings::languageFlag.clear();
    if (old) ::setenv("LC_ALL", saved.c_str(), 1);
    else ::unsetenv("LC_ALL");
}

// A key held for as long as a drag lasts turns the racer as that drag does; the sensitivity scales both.
TEST(Steering, KeysTurnTheRacerAsADragOfTheSameSizeAtTheChosenSensitivity) {
    constexpr int kFrames = 30;
    enum class By { Drag, Keys };
    auto turn = [&](By by, float direction, int steeringPercent) {
        RacingGame g([&](Prefs& p) { p.setInt(key::settingsSteering, steeringPercent); });
        EXPECT_TRUE(g.racing);
        if (!g.racing) return 0.0f;
        const InputState& in = g.w.engine.input();
        const float yaw0 = yawDegrees(g.racer()->transform());
        if (by == By::Drag) {
            // The keys move kFrames steps of keyDragSpeed * frame time, in pixels of a 1080-wide window.
            const float pixels = direction * in.keyDragSpeed * g.w.frameTime * kFrames;
            g.w.input->drag({540, 1200}, {540 + pixels, 1200}, kFrames);
            g.w.input->release();
        } else {
            g.w.input->steerFor(direction, kFrames + 1); // the drag's press frame, then its kFrames moves
        }
        g.w.step(kFrames + 3);
        return yawDegrees(g.racer()->transform()) - yaw0;
    };
    const float dragRight = turn(By::Drag, 1, 100);
    EXPECT_GT(dragRight, 20.0f);
    EXPECT_NEAR(turn(By::Keys, 1, 100), dragRight, 0.01f);
    EXPECT_NEAR(turn(By::Keys, -1, 100), -dragRight, 0.01f);
    EXPECT_NEAR(turn(By::Keys, 0.5f, 100), dragRight * 0.5f, 0.01f); // a half-pushed stick
    EXPECT_NEAR(turn(By::Drag, 1, 150), dragRight * 1.5f, 0.01f);
    EXPECT_NEAR(turn(By::Keys, 1, 150), dragRight * 1.5f, 0.01f);
}

// Hold to turn: the pointer held on the right half turns the racer right as the right key held as long does,
// on the left half left; its drags no longer steer.
TEST(Steering, HoldToTurnSteersBySideOfTheWindowAndIgnoresDrags) {
    constexpr int kFrames = 30;
    auto turn = [&](bool holdMode, const std::function<void(ScriptedInput&)>& act) {
        RacingGame g([&](Prefs& p) { p.setInt(key::settingsHoldToTurn, holdMode ? 1 : 0); });
        EXPECT_TRUE(g.racing);
        if (!g.racing) return 0.0f;
        const float yaw0 = yawDegrees(g.racer()->transform());
        act(*g.w.input);
        g.w.step(kFrames + 3);
        return yawDegrees(g.racer()->transform()) - yaw0;
    };
    auto hold = [](float x) {
        return [x](ScriptedInput& in) {
            for (int i = 0; i <= kFrames; ++i) in.push(true, {x, 1200});
            in.release();
        };
    };
    const float keyRight = turn(false, [](ScriptedInput& in) { in.steerFor(1, kFrames + 1); });
    EXPECT_GT(keyRight, 20.0f);
    EXPECT_NEAR(turn(true, hold(900)), keyRight, 0.01f);
    EXPECT_NEAR(turn(true, hold(180)), -keyRight, 0.01f);
    EXPECT_NEAR(turn(false, hold(900)), 0, 0.01f) << "held still in the drag mode: no turn";
    // A drag leftwards on the right half still turns right: only the side counts.
    EXPECT_NEAR(turn(true,
                     [](ScriptedInput& in) {
                         in.drag({1000, 1200}, {700, 1200}, kFrames);
                         in.release();
                     }),
                keyRight, 0.01f);
}

// A key the player bound to steering turns the racer as the default key did; the default key no longer turns
// it. (The arrows, fixed, still would.)
TEST(Steering, AReboundKeyTurnsTheRacerAndTheOldOneNoLonger) {
    constexpr int kFrames = 30;
    auto turn = [&](int code) { // 0: the steering as the default key gives it
        RacingGame g([](Prefs& p) { p.setInt(key::settingsKeys[0], kJ); });
        EXPECT_TRUE(g.racing);
        if (!g.racing) return 0.0f;
        const float yaw0 = yawDegrees(g.racer()->transform());
        if (code == 0) g.w.input->steerFor(-1, kFrames + 1);
        else g.w.input->keys.key(code, true);
        g.w.step(kFrames + 1);
        g.w.input->keys.key(code, false);
        g.w.step(2);
        return yawDegrees(g.racer()->transform()) - yaw0;
    };
    const float steered = turn(0);
    EXPECT_LT(steered, -20.0f);
    EXPECT_NEAR(turn(kJ), steered, 0.01f);
    EXPECT_NEAR(turn(keycode::A), 0, 0.01f);
}

TEST(MainButtonKey, PressesThePanelsMainButtonOnlyWhereAClickWouldReachIt) {
    { // Lobby: PLAY.
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        g.w.input->pressKey(Key::Main);
        g.w.step();
        EXPECT_EQ(g.panel(), 1);
    }
    { // Lose panel: RETRY rebuilds the level and goes back to the lobby.
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        hideShowPanel::Instance->eventHideShowPanel(3);
        g.w.step();
        const int before = audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "click");
        g.w.input->pressKey(Key::Main);
        g.w.step();
        EXPECT_EQ(g.panel(), 0);
        EXPECT_EQ(audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "click"), before + 1);
    }
    { // Result panel: NEXT, but not while the rate prompt covers it.
        for (bool prompt : {true, false}) {
            SCOPED_TRACE(prompt ? "under the rate prompt" : "shown");
            PlayScene g;
            ASSERT_TRUE(g.lobbyReady);
            hideShowPanel::Instance->eventHideShowPanel(2);
            g.w.step();
            auto* win = g.w.engine.findRoot("PlayUi")->getComponentInChildren<eventPanelWin>();
            ASSERT_NE(win, nullptr);
            if (prompt) win->showRate();
            g.w.step();
            g.w.input->pressKey(Key::Main);
            g.w.step();
            EXPECT_EQ(win->btnNext->interactable, prompt) << "NEXT greys itself once pressed";
        }
    }
    { // Typing the name: Space and Enter belong to the field, PLAY stays where it is.
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        g.w.engine.subsystem<UiSystem>().setFocus(g.start()->mainInputField.get());
        g.w.input->pressKey(Key::Main);
        g.w.step(2);
        EXPECT_EQ(g.panel(), 0);
    }
    { // The settings panel over the lobby covers PLAY.
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        panelSettings::Instance->eventOpen();
        g.w.step();
        g.w.input->pressKey(Key::Main);
        g.w.step(2);
        EXPECT_EQ(g.panel(), 0);
    }
}

TEST(PauseKeys, EscapeClosesTheTopPanelFirstAndPausesARaceWhenNothingIsOpen) {
    RacingGame g;
    ASSERT_TRUE(g.racing);
    playGame* pg = g.start();
    auto press = [&](Key k) {
        g.w.input->pressKey(k);
        g.w.step();
    };
    press(Key::Back);
    EXPECT_TRUE(pg->isPause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    panelSettings::Instance->eventOpen(); // from the pause menu
    g.w.step();
    press(Key::Pause); // the pause key leaves the menu alone under the settings panel
    EXPECT_TRUE(pg->isPause);
    press(Key::Back); // closes the settings panel, not the pause menu
    EXPECT_FALSE(panelSettings::Instance->isOpen());
    EXPECT_TRUE(pg->isPause);
    press(Key::Back); // the pause menu's resume
    EXPECT_FALSE(pg->isPause);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    press(Key::Pause);
    EXPECT_TRUE(pg->isPause);
    press(Key::Pause);
    EXPECT_FALSE(pg->isPause);
}

TEST(PauseKeys, InTheLobbyNeitherKeyPauses) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    for (Key k : {Key::Back, Key::Pause}) {
        g.w.input->pressKey(k);
        g.w.step();
        EXPECT_FALSE(g.start()->isPause);
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST(ApplicationPause, TheWindowGoingAwayPausesARaceAndTheMusic) {
    RacingGame g;
    ASSERT_TRUE(g.racing);
    soundManager* sm = soundManager::Instance.get();
    ASSERT_TRUE(sm->audioSourceMusic->isPlaying());
    g.w.engine.applicationPause(true);
    g.w.step();
    EXPECT_TRUE(g.start()->isPause);
    EXPECT_TRUE(g.start()->panelPause->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(sm->audioSourceMusic->isPaused());
    // Back in focus, the race waits in the pause menu for the player.
    g.w.engine.applicationPause(false);
    g.w.step();
    EXPECT_TRUE(g.start()->isPause);
    EXPECT_TRUE(sm->audioSourceMusic->isPaused());
    g.start()->pauseGame();
    EXPECT_TRUE(sm->audioSourceMusic->isPlaying());
}

TEST(ApplicationPause, InTheLobbyOnlyTheMusicWaits) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    soundManager* sm = soundManager::Instance.get();
    g.w.engine.applicationPause(true);
    g.w.step();
    EXPECT_FALSE(g.start()->isPause);
    EXPECT_FALSE(g.start()->panelPause->activeSelf());
    EXPECT_TRUE(sm->audioSourceMusic->isPaused());
    g.w.engine.applicationPause(false);
    g.w.step();
    EXPECT_TRUE(sm->audioSourceMusic->isPlaying());
}

TEST(Music, LoopsOnItsOwnSourceAndIsLoweredWhileTheResultJinglePlays) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    soundManager* sm = soundManager::Instance.get();
    AudioSource* music = sm->audioSourceMusic.get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->group, AudioSource::Group::Music);
    const float full = musicVolume(g.w.engine);
    EXPECT_GT(full, 0.0f);
    sm->eventAudioAll(sm->audioWin);
    g.w.step();
    EXPECT_FLOAT_EQ(musicVolume(g.w.engine), full * sm->musicDucked);
    // A one-shot that is not the jingle leaves it alone, and so does the jingle's end.
    g.w.stepSeconds(sm->audioWin->length + 0.1f);
    EXPECT_FLOAT_EQ(musicVolume(g.w.engine), full);
    sm->eventAudioAll(sm->audioCoint);
    g.w.step();
    EXPECT_FLOAT_EQ(musicVolume(g.w.engine), full);
    EXPECT_TRUE(music->isPlaying());
}

// At every setting's top the layers that can sound together (the one-shot source, the countdown or the
// bridge loop, the run loop and the music) add up below full scale: the mix never clips.
TEST(Mix, TheLoudestLayersThatCanSoundTogetherStayBelowFullScale) {
    PlayScene g([](Prefs& p) {
        p.setInt(key::settingsEffectsVolume, 100);
        p.setInt(key::settingsMusicVolume, 100);
    });
    ASSERT_TRUE(g.lobbyReady);
    soundManager* sm = soundManager::Instance.get();
    auto& audio = g.w.engine.subsystem<AudioSystem>();
    float loudestOneShot = 0;
    for (const AudioClipPtr& c :
         {sm->audioEnemyShow, sm->audioClick, sm->audioJump, sm->audioBrick, sm->audioFailWater, sm->audioClimb,
          sm->audioCollisionEnemy, sm->audioStepWin, sm->audioWin, sm->audioSpeed, sm->audioCoint}) {
        ASSERT_TRUE(c);
        loudestOneShot = std::max(loudestOneShot, c->peak);
    }
    auto level = [&](const Ref<AudioSource>& s, float clipPeak) { return clipPeak * audio.effectiveVolume(*s); };
    const float oneShot = loudestOneShot * audio.effectiveVolume(*sm->audioSourceAll);
    const float run =
        std::max(sm->audioRunNormal->peak, sm->audioRunBidge->peak) * audio.effectiveVolume(*sm->audioSourceRun);
    const float music = level(sm->audioSourceMusic, sm->audioSourceMusic->clip->peak);
    const float atTheStart =
        oneShot + run + music + level(sm->audioSourceCountTime, sm->audioSourceCountTime->clip->peak);
    const float onABridge =
        oneShot + run + music + level(sm->audioSourceRunBridge, sm->audioSourceRunBridge->clip->peak);
    EXPECT_GT(music, 0.05f);
    EXPECT_LT(music, oneShot) << "the music sits under the effects";
    EXPECT_LE(atTheStart, 1.0f);
    EXPECT_LE(onABridge, 1.0f);
}
