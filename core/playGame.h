#pragma once
// The race start controller of the play scene: the name field, the play button's countdown, the pause
// menu, and the container under which every laid plank stays until the next level build.
// Talks to: GameManager, PlayerScript, countDownTimeItem, eventCamera, hideShowPanel, loadLevel, soundManager;
//   the profile: infoPlayer::cointPlayer, levelBonusPanel, levelBonusTimeSpeed, levelPlayer, namePlayer,
//   saveTimeItemSpeed; spendCoins(); stored keys "levelBonusPanel", "levelBonusTimeSpeed", "namePlayer",
//   "saveTimeItemSpeed".

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"
#include "values/tuning.h"

class playGame : public pw::Component {
public:
    static inline pw::Ref<playGame> Instance;

    // Wiring: set by scenes/ when the play scene is built.
    pw::Ref<pw::UiInputField> mainInputField;
    pw::Ref<pw::UiText> txtSetName;
    pw::Ref<pw::UiText> txtCountDown;
    pw::Ref<pw::UiText> txtRankPlayer;
    pw::Ref<pw::Object> hudRace; // the rank and the boost bars, shown from the countdown to the finish
    pw::Ref<pw::UiText> txtRankExtraPlayer;
    pw::Ref<pw::UiText> txtCoint;
    pw::Ref<pw::Transform> parentPanelWoodsBuild;
    pw::Ref<pw::Animator> cameraAnim;
    pw::Ref<pw::Transform> cameraPlayer;
    pw::Ref<pw::Object> panelPause;
    pw::Ref<pw::Object> btnPause; // hidden from the player's finish until the next level build
    pw::Ref<pw::UiImage> imgBtnSound, imgBtnSoundPauseGame;
    pw::Ref<pw::Object> cointHightLight;
    pw::Ref<pw::Object> processPanel;
    // Not wired by the game's scenes; read where they are set.
    pw::Ref<pw::TextLabel3D> txtNamePlayer;
    pw::Ref<pw::Object> panelLobby, panelLose;
    pw::Ref<pw::Object> Player;
    pw::Ref<pw::Transform> posCameraPlay;

    // Wiring taken from others: where the coins' flight starts (the player's rank row, loadLevel).
    pw::Ref<pw::Transform> posStartHightLightCoint;

    // Tuning: content::Tuning.
    int cointWinStep = content::tuning().cointWinStep;

    // Race state: the countdown and the pause.
    float countDown = 3;
    bool isPause = false;
    bool isBreakCountDowntPlayGame = false;

    void awake() override;
    void start() override;

    void eventPlayGame();
    void pauseGame();
    void callBackInput(const std::string& input);
    pw::Routine countDownStart();
    void destroyPanelWood();
    void eventBonusTimeSpeed();
    void eventBonusPanel();

private:
    // A countdown stopped by Home may still sleep in its wait when play is pressed again; it is ended
    // outright so two never share `countDown`.
    pw::RoutineHandle countDownRoutine_;
};
