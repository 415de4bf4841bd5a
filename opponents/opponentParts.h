#pragma once
// What both kinds of opponent carry alike: the parts the opponent template wires, what they take from
// others at start, their speeds, the state of their race, and the letting go of the body of one that is
// out. Each kind adds its own (the path-finding kind its agent and target, the spline kind its mover and
// path) and has its own steps.
// Talks to: no other component and no profile field.

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "values/tags.h"
#include "values/tuning.h"

#include <string>

// An opponent that is out of the race lower than this is out of sight: well under the water, whose surface
// lies above the sink height of -1.8.
inline constexpr float kOutOfSightHeight = -12.0f;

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

    // Out of the race, an opponent falls through everything (knocked out) or sinks (fallen). Once it is out
    // of sight its body is let go, so that it does not fall for ever: it stays where it is, where nothing
    // meets it (a racer sinking after it does not land on it), and its outcome and name stay readable.
    void letGoOutOfSight() {
        pw::Rigidbody* body = rb.get();
        if (!isDie || !body || body->isKinematic() || body->transform().position().y > kOutOfSightHeight) return;
        body->setVelocity(pw::Vec3(0));
        body->setUseGravity(false);
        body->setKinematic(true);
        for (pw::Transform* part : body->transform().children()) part->object().setLayer(content::kKnockedOutLayer);
    }
};
