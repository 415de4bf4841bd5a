/*
 * Runs the play scene's controls around a race: the start countdown, the pause, the name entry and
 * two coin upgrades. eventPlayGame readies the HUD, panels, camera and AI racers, then starts the
 * countDownStart routine, which counts down the shared countDown field and at the end sets
 * GameManager's startGame. The name entry and the upgrades write each change to Preferences and to
 * infoPlayer, so the stored profile and the running one stay in step. Other controllers are looked
 * up through their Instance at each use and checked for null.
 */
#include "core/playGame.h"
#include "platform/core/translations.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "platform/core/text.h"
#include "platform/core/tween.h"
#include "platform/services/analytics.h"
#include "platform/storage/prefs.h"
#include "progression/eventCheckBonus.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/countDownTimeItem.h"
#include "race/eventCamera.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/soundManager.h"

#include <cmath>

using namespace pw;

void playGame::awake() { Instance = Ref<playGame>(this); }

void playGame::start() {
    if (auto* field = mainInputField.get()) field->onEndEdit = [this](const std::string& text) { callBackInput(text); };
    if (auto* lv = loadLevel::Instance.get()) Player = lv->characterPlayer;
    if (auto* sm = soundManager::Instance.get()) sm->checkBtnSound();
}

void playGame::eventPlayGame() {
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioCountDownTime();
    // levelPlayer counts from zero, so the first level, stored as 0, is logged as 1.
    Analytics::logEvent("race_start", {{"level", std::int64_t{infoPlayer::levelPlayer} + 1}});
    if (auto* t = txtRankPlayer.get()) t->object().setActive(false);
    if (Object* hud = hudRace.get()) hud->setActive(true);
    auto* gm = GameManager::Instance.get();
    if (gm) {
        Transform* ais = gm->parentAi.get();
        int n = ais ? ais->childCount() : 0;
        // Shares waitShowAi out over the AI racers: a wait of 2 with four children gives 0.5 each.
        // Without children it is 0, which avoids a division by zero. It is set before eventShowAi
        // runs below.
        gm->time = n > 0 ? gm->waitShowAi / static_cast<float>(n) : 0;
    }
    if (auto* panels = hideShowPanel::Instance.get()) {
        panels->eventHideShowPanel(1);
        panels->showProcess(false);
    }
    if (auto* cam = eventCamera::Instance.get()) cam->eventMoveCameraStartGame();
    // Cleared before the routine starts: countDownStart tests this flag first on each pass and
    // would end without showing a digit.
    isBreakCountDowntPlayGame = false;
    if (gm) gm->eventShowAi();
    countDown = 3;
    stopRoutine(countDownRoutine_);
    countDownRoutine_ = startRoutine(countDownStart());
}

// Shows 3, 2 and 1 for half a second and a frame each, then the go text, so the race opens about a
// second and a half after the start. A break request is seen only at the top of the loop, after
// the current wait has ended.
Routine playGame::countDownStart() {
    while (true) {
        if (countDown < 0 || isBreakCountDowntPlayGame) co_return;
        UiText* text = txtCountDown.get();
        if (countDown >= 1) {
            if (text) {
                Transform& t = text->transform();
                // With reduced motion the digits stand still at their size instead of beating.
                const bool still = engine().tweens().reducedMotion();
                tween::scale(*this, t, Vec3(still ? 1.0f : 1.3f), 0.5f).onComplete([this, still] {
                    // The label is fetched again through its Ref, since half a second has passed
                    // and the earlier pointer may no longer hold.
                    if (auto* tx = txtCountDown.get())
                        tween::scale(*this, tx->transform(), Vec3(still ? 1.0f : 0.8f), 0.5f);
                });
                text->text = std::to_string(static_cast<int>(std::lround(countDown)));
            }
            countDown -= 1;
            co_await waitSeconds(0.5f);
            co_await nextFrame();
        } else {
            if (text) {
                tween::scale(*this, text->transform(), Vec3(1.0f), 0.5f).onComplete([this] {
                    if (auto* tx = txtCountDown.get())
                        tween::scale(*this, tx->transform(), Vec3(0.0f), 0.5f).onComplete([this] {
                            if (auto* r = txtRankPlayer.get()) r->object().setActive(true);
                        });
                });
                text->text = tr("race.go");
            }
            // The race opens at once, while the go text is still growing; the rank label returns
            // only after both half-second tweens are done.
            if (auto* gm = GameManager::Instance.get()) gm->startGame = true;
            Log::info("isStartGame");
            countDown = 3;
            co_return;
        }
    }
}

void playGame::pauseGame() {
    playClick();
    // Only the way into the pause tests for a finished racer, so a game already paused can still
    // be resumed.
    if (!isPause) {
        // A finished racer is on its way to the result panel; no other way in to the pause menu either.
        if (auto* racer = PlayerScript::Instance.get(); racer && racer->isFinish) return;
        Time::setTimeScale(0);
        isPause = true;
        if (auto* p = panelPause.get()) p->setActive(true);
        if (auto* sm = soundManager::Instance.get()) {
            sm->soundPauseGame(true);
            sm->pauseMusic(true);
        }
    } else {
        Time::setTimeScale(1);
        isPause = false;
        if (auto* p = panelPause.get()) p->setActive(false);
        if (auto* sm = soundManager::Instance.get()) sm->pauseMusic(false);
    }
}

// The argument is ignored: the name is read from mainInputField itself.
void playGame::callBackInput(const std::string&) {
    // The current level is the first child of this controller's object (the level anchor).
    if (Transform* level = transform().child(0))
        if (auto* gm = level->object().getComponent<GameManager>()) txtNamePlayer = gm->txtNamePlayer;
    // Filtered and cut to kNameLength first, trimmed second, so a space left at the end by the cut
    // goes too.
    const std::string entered = pw::text::trimmed(
        pw::text::printable(mainInputField ? mainInputField->text : std::string(), infoPlayer::kNameLength));
    // A blank entry keeps the old name, and an unchanged one costs no write.
    if (entered == infoPlayer::namePlayer || entered.empty()) return;
    if (auto* label = txtNamePlayer.get()) label->text = entered;
    Preferences::setString(key::namePlayer, entered);
    infoPlayer::namePlayer = entered;
    if (auto* racer = PlayerScript::Instance.get()) racer->nameCharacter = entered;
}

// Planks come under this parent when layPlank lays them, so those still on a racer's back are not
// touched.
void playGame::destroyPanelWood() {
    if (Transform* laid = parentPanelWoodsBuild.get())
        for (Transform* plank : laid->children()) plank->object().destroy();
}

// The buttons are usable only while the balance covers the price, but two presses (or a press and a key)
// can reach a buy in one frame before the panel is redrawn: each buy checks the balance (and the last
// level) itself. The coins and what they bought are stored in one commit.
void playGame::eventBonusTimeSpeed() {
    playClick();
    auto* bonus = eventCheckBonus::Intance.get();
    if (!bonus || bonus->timeAtMax()) return;
    const int level = infoPlayer::levelBonusTimeSpeed;
    // The price comes from the current level's row, the gain from the next: going from level 2 to
    // 3 costs row 2's price and adds row 3's time.
    const int price = bonus->timeRow(level).price;
    // Opened before spendCoins so that the coin write joins the batch, which lasts until the
    // function returns.
    auto together = Preferences::batch();
    if (!infoPlayer::spendCoins(price)) return;
    Preferences::setInt(key::levelBonusTimeSpeed, level + 1);
    infoPlayer::levelBonusTimeSpeed = level + 1;
    // Each row's time is an increment: a saved total of 5 and a row of 2 make 7.
    const float added = bonus->timeRow(level + 1).time;
    infoPlayer::saveTimeItemSpeed += added;
    Preferences::setFloat(key::saveTimeItemSpeed, infoPlayer::saveTimeItemSpeed);
    // The pickup's timer read the total when the play scene started: the next boost lasts the new time.
    if (auto* timers = countDownTimeItem::Instance.get()) timers->timeItemSpeed += added;
    if (auto* t = txtCoint.get()) t->text = std::to_string(infoPlayer::cointPlayer);
    bonus->updateBonus();
}

void playGame::eventBonusPanel() {
    playClick();
    auto* bonus = eventCheckBonus::Intance.get();
    if (!bonus || bonus->panelAtMax()) return;
    const int level = infoPlayer::levelBonusPanel;
    const int price = bonus->panelRow(level).price;
    auto together = Preferences::batch();
    if (!infoPlayer::spendCoins(price)) return;
    Preferences::setInt(key::levelBonusPanel, level + 1);
    infoPlayer::levelBonusPanel = level + 1;
    if (auto* t = txtCoint.get()) t->text = std::to_string(infoPlayer::cointPlayer);
    // Called once levelBonusPanel is raised, so the racer finds the new level in infoPlayer.
    if (auto* racer = PlayerScript::Instance.get()) racer->bonusPanel();
    bonus->updateBonus();
}
