#pragma once
// The per-level controller at the root of every level template: places the player's racer at the start,
// hands the level's marks to the racer and the camera, and reveals the opponents during the countdown. Its
// `startGame` is the signal every racer waits for.
// Talks to: PlayerScript, eventCamera, playGame; the profile: infoPlayer::namePlayer.

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

#include <string>

class GameManager : public pw::Component {
public:
    static inline pw::Ref<GameManager> Instance;

    // Wiring: set by scenes/ when a level is built (the level's marks, its opponents, its reveal time).
    std::string _PlatFormSpawn; // template path of the plank that lies on every plank spot
    pw::Ref<pw::Transform> parentAi;
    float waitShowAi = 2; // the level file's reveal time replaces it
    pw::Ref<pw::Transform> posEndWin, vectorStep;
    pw::Ref<pw::Transform> posCameraLose, posTagetEnd;
    pw::Ref<pw::Transform> posPlayer;
    pw::Ref<pw::Transform> posTaget;
    pw::Ref<pw::Object> scan; // not wired by the game's levels

    // Wiring taken from the player's racer at creation.
    pw::Ref<pw::Animator> cameraAnim;
    pw::Ref<pw::TextLabel3D> txtNamePlayer;
    pw::Ref<pw::Transform> cameraPlayer, posCameraPlay;

    // Race state: one race per level build.
    bool startGame = false;
    bool winer = false;
    float time = 0;
    int countAi = 0;

    void awake() override;
    void eventShowAi();
    pw::Routine showAi();
};
