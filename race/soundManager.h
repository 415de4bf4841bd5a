#pragma once
// Every sound of the game goes through here: four sources with fixed roles (the run loop, the one-shot
// source, the bridge loop, the countdown) and the player's sound switch, which mutes all four.

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

class soundManager : public pw::Component {
public:
    static inline pw::Ref<soundManager> Instance;

    pw::AudioClipPtr audioEnemyShow, audioClick, audioRunNormal, audioRunBidge, audioJump, audioBrick,
        audioBuildBidge, audioFailWater, audioClimb, audioCollisionEnemy, audioStepWin, audioWin, audioSpeed,
        audioCoint;
    pw::Ref<pw::AudioSource> audioSourceRun, audioSourceAll, audioSourceRunBridge, audioSourceCountTime;
    pw::Ref<pw::UiImage> imgBtnSound, imgBtnSoundPauseGame;
    pw::ImagePtr sprSoundOn, sprSoundOff;

    void awake() override;
    void start() override;

    void eventAudioAll(const pw::AudioClipPtr& audioClip);
    void eventAudioRun(int idRun);
    void eventAudioRunBridge(bool isRunBridge);
    void eventAudioCountDownTime();
    void soundPauseGame(bool isPause);
    void eventMuteSound();
    void checkBtnSound();
};

// The click every button plays first; silent when no sound manager is in the scene.
void playClick();
