#pragma once
// What both kinds of opponent carry alike: the parts the opponent template wires, what they take from
// others at start, their speeds and the state of their race. Each kind adds its own (the path-finding
// kind its agent and target, the spline kind its mover and path) and has its own steps.
// Talks to: no other component and no profile field.

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "values/tuning.h"

#include <string>

// Authored on every opponent; nothing depends on it.
enum class selectTypeAi { Normal = 0, CheckPositionPlayer = 1, CheckItem = 2, FollowPlayer = 3 };

struct opponentParts {
    // Wiring: set by scenes/ when the opponent template is built.
    pw::Ref<pw::Rigidbody> rb;
    pw::Ref<pw::SphereCollider> coliderAi;
    pw::Ref<pw::Animator> playerAnim;
    pw::Ref<pw::Transform> parentWoodPanel;
    pw::Ref<pw::Transform> rayPos;
    pw::Ref<pw::Transform> posBuildBridge;
    pw::Ref<pw::ParticleSystem> jump;
    pw::Ref<pw::ParticleSystem> runfast;
    pw::Ref<pw::Object> crown;
    pw::Ref<pw::TextLabel3D> txtName;
    pw::Ref<pw::Object> meshAi;
    // Not wired by the game's templates.
    selectTypeAi typeAi = selectTypeAi::Normal;
    std::string prbWoodPanels;

    // Taken from others at start: the plank skin (allProductShop), the name (selectNameAi) and flag (flag),
    // the splash (the water pool).
    int idPanel = 0;
    int idFlag = 0;
    std::string nameCharacter;
    pw::Ref<pw::ParticleSystem> fallWater;

    // Tuning: content::Tuning, replaced per look by the opponent templates.
    int speedNormal = content::tuning().speedNormal;
    int speedFast = content::tuning().speedFast;

    // Race state: one race per opponent (a level build makes new ones).
    bool startGame = false;
    bool isStartGame = false;
    bool isBulding = false;
    bool waitBuiding = false;
    int countPanelBuild = 0;
    bool inGround = false;
    bool inBridge = false;
    bool isJump = false;
    bool isRunningFast = false;
    pw::Ref<pw::Object> woodPanels; // the last plank taken
    bool isGetSizeYWoodPanel = false;
    float sizeYWoodPanel = 0;
    pw::Vec3 posPreWoodPanel{0};
    bool isFinish = false;
    bool isDie = false;
    bool isFailWater = false;
    bool isItemSpeed = false;
    bool isItemBoxing = false;
    float countDowntTimeSpeed = 0;
    float countDowntTimeBoxing = 0;
    int cointCharacter = 0;
    // The racer that knocked it out, for the race log; the game never reads it.
    pw::Ref<pw::Transform> knockedBy;
};
