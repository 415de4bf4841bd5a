// The race start, pause and home, name entry, fall, sound switch, fresh profile, bonus planks and the way
// back after a frame that stopped on a throw, in the real play scene.
#include "tests/support/play_scene.h"

#include "platform/audio/audio.h"
#include "platform/core/clock.h"
#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventDaily.h"
#include "progression/eventGifOnline.h"
#include "progression/gameSettings.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/loadLevel.h"
#include "race/panelPause.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <variant>
#include <vector>

using namespace pw;
using pw::test::audioCount;
using pw::test::PlayScene;

namespace {

struct Shown {
    std::string text;
    int frame;
};

// Steps until "GO!" (or the frame limit), noting every new countdown text with its frame since play.
std::vector<Shown> runCountdown(PlayScene& g, int maxFrames, const std::function<void(int)>& eachFrame = {}) {
    std::vector<Shown> shown{{g.countdownText(), 0}};
    for (int f = 1; f <= maxFrames && shown.back().text != "GO!"; ++f) {
        g.w.step();
        if (g.countdownText() != shown.back().text) shown.push_back({g.countdownText(), f});
        if (eachFrame) eachFrame(f);
    }
    return shown;
}

// A subsystem that throws from the next frame's start once armed (a device that failed).
struct Fragile : Subsystem {
    explicit Fragile(Engine&) {}
    bool armed = false;
    void beginFrame() override {
        if (!armed) return;
        armed = false;
        throw std::runtime_error("device lost");
    }
};

} // namespace

TEST(RaceStart, CountdownShowsThreeTwoOneGoHalfASecondAndAFrameApart) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    const Vec3 standing = g.racer()->transform().position();
    g.play();
    EXPECT_EQ(g.panel(), 1);
    EXPECT_EQ(audioCount(g.w.engine, AudioEvent::Kind::Play, "CountTime"), 1);
    auto shown = runCountdown(g, 200, [&](int) {
        if (g.countdownText() == "GO!") return;
        EXPECT_FALSE(g.level()->startGame);
        EXPECT_LT(glm::distance(g.racer()->transform().position(), standing), 1e-4f) << "moved before GO!";
    });
    ASSERT_EQ(shown.size(), 4u);
    const char* expected[] = {"3", "2", "1", "GO!"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shown[i].text, expected[i]);
    for (int i = 1; i < 4; ++i) {
        const int gap = shown[i].frame - shown[i - 1].frame;
        EXPECT_GE(gap, 31) << "0.5 s and one frame at 60 frames a second";
        EXPECT_LE(gap, 32);
    }
    EXPECT_TRUE(g.level()->startGame);
    EXPECT_EQ(g.start()->countDown, 3);
    g.w.step(10);
    EXPECT_GT(g.racer()->transform().position().z, standing.z + 0.5f);
}

TEST(RaceStart, OpponentsAreRevealedEvenlyOverTheRevealTime) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    Transform* ais = g.level()->parentAi.get();
    ASSERT_NE(ais, nullptr);
    // Stand-ins for the roster, hidden as the roster leaves its opponents.
    for (int i = ais->childCount(); i < 4; ++i) g.w.create("Opponent", &*ais);
    const int n = ais->childCount();
    for (int i = 0; i < n; ++i) ais->child(i)->object().setActive(false);
    g.level()->waitShowAi = 2;
    g.play();
    std::vector<int> shownAt(static_cast<std::size_t>(n), -1);
    for (int f = 0; f <= 150; ++f) {
        for (int i = 0; i < n; ++i)
            if (shownAt[static_cast<std::size_t>(i)] < 0 && ais->child(i)->object().activeSelf())
                shownAt[static_cast<std::size_t>(i)] = f;
        g.w.step();
    }
    for (int i = 0; i < n; ++i) {
        const float expected = 60.0f * 2.0f * static_cast<float>(i) / static_cast<float>(n);
        EXPECT_NEAR(shownAt[static_cast<std::size_t>(i)], expected, 1.0f) << "opponent " << i;
    }
}

TEST(Pause, FreezesTheCountdownTheRevealsAndTheRacer) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    Transform* ais = g.level()->parentAi.get();
    for (int i = ais->childCount(); i < 4; ++i) g.w.create("Opponent", &*ais);
    for (Transform* t : ais->children()) t->object().setActive(false);
    g.level()->waitShowAi = 2;
    g.play();
    g.w.step(40); // "2" is up, two opponents shown
    const std::string text = g.countdownText();
    const int revealed = g.level()->countAi;
    ASSERT_EQ(text, "2");

    g.start()->pauseGame();
    EXPECT_TRUE(g.start()->isPause);
    EXPECT_TRUE(g.start()->panelPause->activeSelf());
    EXPECT_EQ(audioCount(g.w.engine, AudioEvent::Kind::Pause, "CountTime"), 1);
    g.w.step(180);
    EXPECT_EQ(g.countdownText(), text);
    EXPECT_EQ(g.level()->countAi, revealed);
    EXPECT_FALSE(g.level()->startGame);

    g.start()->pauseGame();
    EXPECT_FALSE(g.start()->panelPause->activeSelf());
    // The countdown goes on where it stood: "1" and "GO!" follow at their usual pace.
    auto shown = runCountdown(g, 200);
    ASSERT_EQ(shown.back().text, "GO!");
    EXPECT_LE(shown.back().frame, 70);
    EXPECT_EQ(g.level()->countAi, 4);

    // During the race, a pause stops the racer where it is.
    g.w.step(30);
    g.start()->pauseGame();
    const Vec3 at = g.racer()->transform().position();
    g.w.step(60);
    EXPECT_LT(glm::distance(g.racer()->transform().position(), at), 1e-4f);
    g.start()->pauseGame();
    g.w.step(10);
    EXPECT_GT(g.racer()->transform().position().z, at.z + 0.3f);
}

TEST(NameEntry, OnlyANewNonEmptyNameIsStoredCutToSixteenCharacters) {
    struct Case {
        const char* what;
        const char* stored; // nullptr: a new player
        const char* typed;
        const char* label; // shown above the racer afterwards
        int writes;
    };
    const Case cases[] = {
        {"a long new name", nullptr, "Marguerite-Antoinette", "Marguerite-Antoi", 1},
        {"an empty name", nullptr, "", "Player", 0},
        {"the stored name again", "Ann", "Ann", "Ann", 0},
        {"a changed name", "Ann", "Annabel", "Annabel", 1},
        {"blanks alone", nullptr, "   ", "Player", 0},
        {"blanks around a name", "Ann", "  Bo ", "Bo", 1},
    };
    for (const Case& c : cases) {
        PlayScene g([&](Prefs& p) {
            if (c.stored) p.setString(key::namePlayer, c.stored);
        });
        ASSERT_TRUE(g.lobbyReady) << c.what;
        UiInputField* field = g.start()->mainInputField.get();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->characterLimit, 16);
        field->setText("");
        field->typeText(c.typed);
        field->submit();
        EXPECT_EQ(g.prefs->writesOf(key::namePlayer), c.writes) << c.what;
        EXPECT_EQ(g.level()->txtNamePlayer->text, c.label) << c.what;
        if (c.writes) {
            EXPECT_EQ(Preferences::getString(key::namePlayer), c.label);
            EXPECT_EQ(infoPlayer::namePlayer, c.label);
            EXPECT_EQ(g.racer()->nameCharacter, c.label);
        }
    }
}

// Turned round at the start, the racer runs off the island's back with no planks, jumps and sinks.
TEST(Fall, RunningOffTheIslandEmptyHandedEndsOnTheLosePanel) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.play();
    ASSERT_TRUE(g.stepUntil([&] { return g.level()->startGame; }, 200));
    g.racer()->transform().setEuler(Vec3(0, 180, 0));
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 3; }, 300));
    PlayerScript* r = g.racer();
    EXPECT_TRUE(r->isDie);
    EXPECT_LT(r->transform().position().y, -1.8f);
    EXPECT_EQ(r->plankCount(), 0);
    EXPECT_EQ(audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "jump"), 1);
    EXPECT_EQ(audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "fall_water"), 1);
    auto* pool = poolPaticalWater::Instance.get();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->poolObjects.size(), 1u);
    Object* splash = pool->poolObjects[0].get();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_LT(glm::distance(splash->transform().position(), r->transform().position()), 0.2f);
    const Vec3 at = r->transform().position();
    g.w.step(60);
    EXPECT_NEAR(r->transform().position().x, at.x, 1e-3f);
    EXPECT_NEAR(r->transform().position().z, at.z, 1e-3f);
    EXPECT_EQ(r->playerAnim->getFloat("RunningSpeed"), 0);
    EXPECT_EQ(g.panel(), 3);
}

TEST(Sound, TheSwitchMutesEverySourceAndPressingItTwiceRestoresAll) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    soundManager* sm = soundManager::Instance.get();
    ASSERT_NE(sm, nullptr);
    auto check = [&](bool muted) {
        EXPECT_EQ(infoPlayer::muteSound, muted ? 1 : 0);
        EXPECT_EQ(Preferences::getInt(key::muteSound, 0), muted ? 1 : 0);
        for (auto* img : {sm->imgBtnSound.get(), sm->imgBtnSoundPauseGame.get()}) {
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->sprite, muted ? sm->sprSoundOff : sm->sprSoundOn);
        }
        for (auto* src : {sm->audioSourceRun.get(), sm->audioSourceAll.get(), sm->audioSourceRunBridge.get(),
                          sm->audioSourceCountTime.get(), sm->audioSourceMusic.get()})
            EXPECT_EQ(src->mute, muted);
    };
    check(false);
    sm->eventMuteSound();
    check(true);
    // Muted sounds are still asked for, so they are in step when the sound comes back.
    const int before = audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "jump");
    sm->eventAudioAll(sm->audioJump);
    EXPECT_EQ(audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "jump"), before + 1);
    sm->eventMuteSound();
    check(false);
    EXPECT_EQ(g.prefs->writesOf(key::muteSound), 2);
}

TEST(Sound, AStoredMuteIsAppliedAtStart) {
    PlayScene g([](Prefs& p) { p.setInt(key::muteSound, 1); });
    ASSERT_TRUE(g.lobbyReady);
    soundManager* sm = soundManager::Instance.get();
    EXPECT_EQ(sm->imgBtnSound->sprite, sm->sprSoundOff);
    EXPECT_EQ(sm->imgBtnSoundPauseGame->sprite, sm->sprSoundOff);
    EXPECT_TRUE(sm->audioSourceAll->mute);
    EXPECT_TRUE(sm->audioSourceRun->mute);
}

TEST(Sound, TwoOneShotsInOneFrameLeaveOnlyTheSecondPlaying) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    soundManager* sm = soundManager::Instance.get();
    auto& audio = g.w.engine.subsystem<AudioSystem>();
    const int voices = audio.activeVoices();
    sm->eventAudioAll(sm->audioBrick);
    sm->eventAudioAll(sm->audioJump);
    EXPECT_EQ(sm->audioSourceAll->clip, sm->audioJump);
    EXPECT_TRUE(sm->audioSourceAll->isPlaying());
    EXPECT_EQ(audio.activeVoices(), voices + 1);
    g.w.step();
    EXPECT_EQ(audio.activeVoices(), voices + 1);
}

TEST(Profile, AFirstStartBeginsFromNothing) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    EXPECT_EQ(infoPlayer::levelPlayer, 0);
    EXPECT_EQ(infoPlayer::cointPlayer, 0);
    EXPECT_EQ(infoPlayer::idCharacterPlayer, 0);
    EXPECT_EQ(infoPlayer::idPanelBridge, 0);
    EXPECT_EQ(infoPlayer::arlCharacter, std::vector<int>{0});
    EXPECT_EQ(infoPlayer::levelBonusPanel, 0);
    EXPECT_EQ(infoPlayer::levelBonusTimeSpeed, 0);
    EXPECT_EQ(infoPlayer::saveTimeItemSpeed, 0);
    EXPECT_EQ(infoPlayer::muteSound, 0);
    EXPECT_EQ(infoPlayer::fourStar, 0);
    EXPECT_EQ(infoPlayer::fivestar, 0);
    EXPECT_EQ(infoPlayer::namePlayer, "");
    EXPECT_EQ(g.level()->txtNamePlayer->text, "Player");
    EXPECT_EQ(g.racer()->nameCharacter, "Player");
    EXPECT_EQ(g.racer()->plankCount(), 0);
    EXPECT_EQ(loadingGame::Instance->isloadingFirst, false);
    // Level 1 is the one built for a first start.
    Transform* anchor = g.start()->transform().child(0);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->object().name(), "Level1");
}

// The profile as earlier versions of the game wrote it, under the names spelled out here and never through
// key:: (which a rename would carry along): every key comes back where the game shows it. Each number key
// holds a value no other key holds, so a misspelled or swapped key shows; a renamed "cointPlayer" would be
// every returning player's balance read as 0.
TEST(Profile, AReturningPlayerGetsBackEveryValueItStored) {
    const DateTime today = EngineClock{}.now(); // the world's clock follows the system's
    const std::vector<std::pair<const char*, std::variant<int, float, std::string>>> stored = {
        {"namePlayer", std::string("Ada")},
        {"levelPlayer", 4},
        {"idPanelBridge", 2},
        {"idCharacterPlayer", 3},
        {"cointPlayer", 1234},
        {"indexImg7", 5},
        {"idColorMap", 3},
        {"loadedColorMap", 10},
        {"fourStar", 1},
        {"fiveStar", 1}, // flags, 0 or 1: both set, so either name misspelled reads as 0
        {"muteSound", 1},
        {"levelBonusTimeSpeed", 6},
        {"levelBonusPanel", 7},
        {"saveTimeItemSpeed", 2.5f},
        {"indexPanelOpen", 2},
        {"processPanelNow", 0.75f},
        {"Character3", 1},
        // Day 2 claimed today: the count survives the opening check only if the claim date is read, and
        // the wait only if the claim's text is.
        {"countDayDaily", 2},
        {"isFinishWaitTimeDaily", 1},
        {"timeDailySave", eventDaily::dateText(today)},
        {"yearSave", today.year},
        {"monthSave", today.month},
        {"daySave", today.day},
        {"isGiveGif", 0},
        {"timeRemaining", 100.0f},
        {"settings.effectsVolume", 40},
        {"settings.musicVolume", 30},
        {"settings.fullscreen", 1},
        {"settings.vsync", 0},
        {"settings.steering", 150},
    };
    auto seed = [&](Prefs& p) {
        for (const auto& [name, value] : stored) {
            if (const int* i = std::get_if<int>(&value)) p.setInt(name, *i);
            else if (const float* f = std::get_if<float>(&value)) p.setFloat(name, *f);
            else p.setString(name, std::get<std::string>(value));
        }
    };
    PlayScene g(seed);
    ASSERT_TRUE(g.lobbyReady);
    EXPECT_EQ(infoPlayer::namePlayer, "Ada");
    EXPECT_EQ(infoPlayer::levelPlayer, 4);
    EXPECT_EQ(infoPlayer::idPanelBridge, 2);
    EXPECT_EQ(infoPlayer::idCharacterPlayer, 3);
    EXPECT_EQ(g.racer()->character->name(), "Character3");
    EXPECT_EQ(infoPlayer::cointPlayer, 1234);
    EXPECT_EQ(infoPlayer::indexImg7, 5);
    EXPECT_EQ(infoPlayer::idColorMap, 3);
    EXPECT_EQ(infoPlayer::fourStar, 1);
    EXPECT_EQ(infoPlayer::fivestar, 1);
    EXPECT_EQ(infoPlayer::loadedColorMap, 10);
    EXPECT_EQ(infoPlayer::muteSound, 1);
    EXPECT_EQ(infoPlayer::levelBonusTimeSpeed, 6);
    EXPECT_EQ(infoPlayer::levelBonusPanel, 7);
    EXPECT_FLOAT_EQ(infoPlayer::saveTimeItemSpeed, 2.5f);
    EXPECT_EQ(infoPlayer::indexPanelOpen, 2);
    EXPECT_FLOAT_EQ(infoPlayer::processPanelNow, 0.75f);
    // Owned: the first character always, then each one whose "Character" + id is set; ids past the
    // looks are never owned.
    EXPECT_EQ(infoPlayer::arlCharacter, (std::vector<int>{0, 3}));
    EXPECT_EQ(g.level()->txtNamePlayer->text, "Ada");
    EXPECT_EQ(g.start()->transform().child(0)->object().name(), "Level5");
    ASSERT_TRUE(countDowntTimeGiftOnline::Instance);
    EXPECT_GT(countDowntTimeGiftOnline::Instance->timeRemaining, 90.0f) << "the stored wait, not the full one";
    EXPECT_LE(countDowntTimeGiftOnline::Instance->timeRemaining, 100.0f);
    EXPECT_EQ(gameSettings::values.effectsVolume, 40);
    EXPECT_EQ(gameSettings::values.musicVolume, 30);
    EXPECT_TRUE(gameSettings::values.fullscreen);
    EXPECT_FALSE(gameSettings::values.vsync);
    EXPECT_EQ(gameSettings::values.steering, 150);
    Transform* calendar = g.w.engine.findRoot("PlayUi")->transform().find("PanelDaily");
    ASSERT_NE(calendar, nullptr);
    calendar->object().setActive(true); // its opening check runs when it is shown
    g.w.step();
    auto* daily = calendar->object().getComponent<eventDaily>();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->countDayDaily, 2);
    EXPECT_EQ(daily->isFinishWaitTimeDaily, 1);
    g.closeDaily();

    // A second copy of the profile (the next scene's) refreshes the mirror from the store.
    g.prefs->setInt(key::cointPlayer, 99);
    g.prefs->setInt("Character1", 1);
    g.w.engine.scenes().loadNow(content::kFirstScene);
    g.w.step(3);
    EXPECT_EQ(infoPlayer::cointPlayer, 99);
    EXPECT_EQ(infoPlayer::arlCharacter, (std::vector<int>{0, 1, 3}));

    // A gift left ready is read as ready.
    PlayScene ready([](Prefs& p) { p.setInt("isGiveGif", 1); });
    ASSERT_TRUE(ready.lobbyReady);
    EXPECT_TRUE(eventGifOnline::ready());
}

// --- Bonus planks and leaving the countdown ----------------------------------------------------------------

// Every level build empties the stack and refills it with the bonus planks 0.1 s later; none of the old
// race's planks survive. A plank bought in the lobby is on the stack at once, and in every later race.
TEST(BonusPlanks, EveryLevelBuildStartsTheStackWithTheBonusPlanks) {
    PlayScene g([](Prefs& p) {
        p.setInt(key::levelBonusPanel, 3);
        p.setInt(key::cointPlayer, 5000);
    });
    ASSERT_TRUE(g.lobbyReady);
    ASSERT_EQ(infoPlayer::levelBonusPanel, 3);
    PlayerScript* r = g.racer();
    EXPECT_EQ(r->plankCount(), 3);
    g.start()->eventBonusPanel();
    EXPECT_EQ(r->plankCount(), 4);
    EXPECT_EQ(infoPlayer::levelBonusPanel, 4);
    EXPECT_EQ(g.prefs->getInt(key::levelBonusPanel, 0), 4);
    EXPECT_LT(infoPlayer::cointPlayer, 5000);
    for (int i = 0; i < 5; ++i) r->carryWoodPanels();
    std::vector<Ref<Object>> old;
    for (Transform* plank : r->parentWoodPanel->children()) old.emplace_back(plank->object());

    for (int build = 1; build <= 2; ++build) {
        Ref<GameManager> before(*g.level());
        loadLevel::Instance->eventLoadLevel();
        ASSERT_TRUE(g.stepUntil([&] { return !before && g.level(); }, 60)) << "build " << build;
        const double built = g.w.engine.time().time;
        g.stepUntil([&] { return g.w.engine.time().time - built >= 0.1 - 1e-6; }, 20);
        EXPECT_EQ(r->plankCount(), 4) << "build " << build;
        for (auto& p : old) EXPECT_FALSE(p) << "a plank of the previous race is still there";
        g.w.step(30);
        EXPECT_EQ(r->plankCount(), 4) << "build " << build;
        old.clear();
        for (Transform* plank : r->parentWoodPanel->children()) old.emplace_back(plank->object());
    }
}

// A level build after a race puts back what the race changed: the planks it laid, where the racer stands and
// faces, its body, the lobby's coin count; the look follows the selected character.
TEST(LevelBuild, ARebuildPutsBackWhatTheLastRaceChanged) {
    PlayScene g([](Prefs& p) {
        p.setInt(key::idCharacterPlayer, 2);
        p.setInt("Character2", 1);
    });
    ASSERT_TRUE(g.lobbyReady);
    PlayerScript* r = g.racer();
    Transform* looks = loadLevel::Instance->parentArtCharacter.get();
    ASSERT_NE(looks, nullptr);
    for (int i = 0; i < looks->childCount(); ++i)
        EXPECT_EQ(looks->child(i)->object().activeSelf(), i == 2) << "look " << i;
    EXPECT_EQ(r->character.get(), &looks->child(2)->object());

    Transform* laid = g.start()->parentPanelWoodsBuild.get();
    ASSERT_NE(laid, nullptr);
    for (int i = 0; i < 4; ++i) r->carryWoodPanels();
    r->buildBridge();
    r->buildBridge();
    ASSERT_EQ(laid->childCount(), 2);
    r->transform().setPosition(Vec3(3, 1, 40));
    r->transform().setRotation(glm::angleAxis(1.2f, Vec3(0, 1, 0)));
    r->rb->setKinematic(true);
    infoPlayer::payCoins(25);

    Ref<GameManager> before(*g.level());
    loadLevel::Instance->eventLoadLevel();
    ASSERT_TRUE(g.stepUntil([&] { return !before && g.level(); }, 60));
    g.w.step(2);
    EXPECT_EQ(laid->childCount(), 0) << "the last race's bridges are gone";
    EXPECT_LT(glm::distance(r->transform().position(), g.level()->posPlayer->position()), 1e-3f);
    EXPECT_GT(std::abs(glm::dot(r->transform().rotation(), Quat(1, 0, 0, 0))), 1 - 1e-5f) << "faces the course again";
    EXPECT_FALSE(r->rb->isKinematic());
    EXPECT_EQ(g.start()->txtCoint->text, "25");

    // A stray second controller in the new level does not take over from the one that built it.
    GameManager* first = g.level();
    Object& stray = g.w.engine.create("StrayManager");
    stray.addComponent<GameManager>();
    g.w.step();
    EXPECT_EQ(GameManager::Instance.get(), first);
}

// Home in the pause menu during the countdown: no "GO!", the race stays unstarted, the racer stays put and
// the game runs at full speed again.
TEST(Pause, HomeDuringTheCountdownLeavesTheRaceUnstarted) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.play();
    g.w.step(40); // "2" is up
    ASSERT_EQ(g.countdownText(), "2");
    g.start()->pauseGame();
    ASSERT_EQ(Time::timeScale(), 0);
    g.start()->panelPause->getComponent<panelPause>()->eventHome();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(g.start()->isPause);
    EXPECT_FALSE(g.start()->panelPause->activeSelf());
    EXPECT_EQ(g.panel(), 0);

    PlayerScript* r = g.racer();
    g.w.step(10); // the level is rebuilt: the racer stands at the start
    const Vec3 standing = r->transform().position();
    for (int f = 0; f < 240; ++f) {
        g.w.step();
        ASSERT_NE(g.countdownText(), "GO!") << "frame " << f;
        ASSERT_FALSE(g.level()->startGame) << "frame " << f;
    }
    EXPECT_FALSE(r->startGame);
    EXPECT_LT(glm::distance(r->transform().position(), standing), 1e-4f);
    EXPECT_EQ(Time::timeScale(), 1);
}

// Play pressed again right after Home, while the stopped countdown still sleeps in its wait: one countdown
// runs, at its own pace of 0.5 s and a frame per number, not two at double speed.
TEST(Pause, PlayRightAfterHomeRunsOneCountdown) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.play();
    g.w.step(10);
    g.start()->pauseGame();
    g.start()->panelPause->getComponent<panelPause>()->eventHome();
    g.w.step(3);
    g.start()->eventPlayGame();
    std::vector<std::string> shown;
    std::vector<int> at;
    for (int f = 0; f < 200 && shown.size() < 4; ++f) {
        const std::string t = g.countdownText();
        if (shown.empty() || shown.back() != t) {
            shown.push_back(t);
            at.push_back(f);
        }
        g.w.step();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 30) << shown[i];
}

// A throw that stops a frame mid-race, while paused, costs the race and not the game: the lobby is built
// afresh and takes input, and the game runs at its usual speed again.
TEST(FrameFault, AThrowInAPausedRaceGoesBackToTheLobby) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.w.expectError("stopped in frame start");
    g.w.engine.setRecovery([&] { content::backToLobby(g.w.engine); });
    auto& fragile = g.w.engine.subsystem<Fragile>();
    g.play();
    ASSERT_TRUE(g.stepUntil([&] { return g.level()->startGame; }));
    g.w.step(30);
    g.start()->pauseGame();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    g.w.create("left in the race"); // goes with the scene the fault stopped
    fragile.armed = true;
    g.w.step();
    EXPECT_TRUE(g.w.logged("back to the lobby"));
    EXPECT_EQ(g.w.engine.scenes().activeScene(), content::kPlayScene);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 0 && g.level() && g.racer() && !g.level()->startGame; }));
    EXPECT_EQ(g.w.engine.findRoot("left in the race"), nullptr);
    EXPECT_FALSE(g.start()->isPause);
    g.play(); // and the next race starts as usual
    EXPECT_TRUE(g.stepUntil([&] { return g.level()->startGame; }));
}
