#pragma once
// Every sound of the game goes through here: four sources with fixed roles (the run loop, the one-shot
// source, the bridge loop, the countdown) and the player's sound switch, which mutes all four and the
// music. The music loops on a source of its own: lowered while the result jingle plays, held while the
// game is paused or the window is away.
// Talks to: playGame; the profile: infoPlayer::muteSound; stored keys "muteSound".

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

class soundManager : public pw::Component {
public:
    static inline pw::Ref<soundManager> Instance;

    pw::AudioClipPtr audioEnemyShow, audioClick, audioRunNormal, audioRunBidge, audioJump, audioBrick, audioBuildBidge,
        audioFailWater, audioClimb, audioCollisionEnemy, audioStepWin, audioWin, audioSpeed, audioCoint;
    pw::Ref<pw::AudioSource> audioSourceRun, audioSourceAll, audioSourceRunBridge, audioSourceCountTime;
    pw::Ref<pw::AudioSource> audioSourceMusic;
    float musicVolume = 0.55f; // the music source's own level under the effects
    float musicDucked = 0.3f;  // share of it left while the result jingle plays
    pw::Ref<pw::UiImage> imgBtnSound, imgBtnSoundPauseGame;
    pw::ImagePtr sprSoundOn, sprSoundOff;

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;

    void eventAudioAll(const pw::AudioClipPtr& audioClip);
    void eventAudioRun(int idRun);
    void eventAudioRunBridge(bool isRunBridge);
    void eventAudioCountDownTime();
    void soundPauseGame(bool isPause);
    void eventMuteSound();
    void checkBtnSound();
    // Holds the music (the pause menu) or lets it go on; held music stays held while the window is away.
    void pauseMusic(bool isPause);

private:
    bool musicHeld_ = false, windowAway_ = false;
    void applyMusicHold();
};

// The click every button plays first; silent when no sound manager is in the scene.
void playClick();
