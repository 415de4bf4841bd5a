/*
 * Plays the game's sounds on sources with fixed roles, so a caller picks a role and, for
 * one-shots, a clip. The music is steered separately: update sets its volume each frame, and two
 * hold flags decide whether it is paused. The mute switch lives in the profile, and checkBtnSound
 * carries it to the button pictures and the sources.
 */
#include "race/soundManager.h"

#include "core/playGame.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"

using namespace pw;

void playClick() {
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioClick);
}

void soundManager::awake() { Instance = Ref<soundManager>(this); }

void soundManager::start() {
    Instance = Ref<soundManager>(this);
    if (auto* pg = playGame::Instance.get()) {
        imgBtnSound = pg->imgBtnSound;
        imgBtnSoundPauseGame = pg->imgBtnSoundPauseGame;
    }
    // Must follow the lines above: the button images come from playGame, and this call gives them
    // their picture.
    checkBtnSound();
    if (auto* music = audioSourceMusic.get()) {
        music->loop = true;
        music->volume = musicVolume;
        music->play();
    }
}

void soundManager::update() {
    AudioSource* music = audioSourceMusic.get();
    if (!music) return;
    const AudioSource* all = audioSourceAll.get();
    // The clip stays set on the source after it ends, so isPlaying is needed too. While the jingle
    // runs the music drops to 0.55 * 0.3 = 0.165.
    const bool jingle = all && audioWin && all->clip == audioWin && all->isPlaying();
    music->volume = jingle ? musicVolume * musicDucked : musicVolume;
}

void soundManager::onApplicationPause(bool paused) {
    windowAway_ = paused;
    applyMusicHold();
}

void soundManager::pauseMusic(bool isPause) {
    musicHeld_ = isPause;
    applyMusicHold();
}

void soundManager::applyMusicHold() {
    if (auto* music = audioSourceMusic.get()) {
        // Either reason is enough to hold the music, and both must be gone before it goes on:
        // returning to the window with the pause menu still open leaves it paused.
        if (musicHeld_ || windowAway_) music->pause();
        else music->unPause();
    }
}

void soundManager::eventAudioAll(const AudioClipPtr& audioClip) {
    // One source for every one-shot: a new clip cuts the one playing.
    if (auto* src = audioSourceAll.get()) {
        src->clip = audioClip;
        src->play();
    }
}

void soundManager::eventAudioRun(int idRun) {
    AudioSource* src = audioSourceRun.get();
    if (!src) return;
    // Any id other than 0, 1 or 2 leaves the source as it is.
    if (idRun == 1) {
        src->clip = audioRunNormal;
        src->play();
    } else if (idRun == 2) {
        src->clip = audioRunBidge;
        src->play();
    } else if (idRun == 0) {
        src->stop();
    }
}

void soundManager::eventAudioRunBridge(bool isRunBridge) {
    if (auto* src = audioSourceRunBridge.get()) {
        if (isRunBridge) src->play();
        else src->stop();
    }
}

void soundManager::eventAudioCountDownTime() {
    if (auto* src = audioSourceCountTime.get()) src->play();
}

void soundManager::soundPauseGame(bool isPause) {
    // The music is not in the list below, since pauseMusic holds it.
    if (!isPause) return;
    for (auto* ref : {&audioSourceRun, &audioSourceAll, &audioSourceRunBridge, &audioSourceCountTime})
        if (auto* src = ref->get()) src->pause();
}

void soundManager::eventMuteSound() {
    eventAudioAll(audioClick);
    int muted = infoPlayer::muteSound == 0 ? 1 : 0;
    Preferences::setInt(key::muteSound, muted);
    // The stored value and the profile field change together, and checkBtnSound reads the field,
    // so it has to come last.
    infoPlayer::muteSound = muted;
    checkBtnSound();
}

void soundManager::checkBtnSound() {
    const bool muted = infoPlayer::muteSound != 0;
    for (auto* img : {imgBtnSound.get(), imgBtnSoundPauseGame.get()})
        if (img) img->sprite = muted ? sprSoundOff : sprSoundOn;
    for (auto* ref :
         {&audioSourceRun, &audioSourceAll, &audioSourceRunBridge, &audioSourceCountTime, &audioSourceMusic})
        if (auto* src = ref->get()) src->mute = muted;
}
