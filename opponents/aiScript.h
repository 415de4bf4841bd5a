#pragma once
// The path-finding opponent. It is its own steering agent: it asks for one destination, the level's finish
// target, and from "GO!" on the agent runs it there over the navigation mesh. Everything else is a
// reaction to what lies under its feet (ground, bridge, nothing: lay a plank, or jump and fall) and to
// what it touches (planks, pickups, other opponents, path-change boxes, the finish line).
//
// Files: aiScript.cpp (start-up, per-frame step, probe, planks, water fall, contacts, path change),
//        aiScript_race.cpp (pickups, knock-outs, the two finish sequences).
// Talks to: GameManager, PlayerScript, allProductShop, flag, loadLevel, loadingGame, playGame,
//   poolPaticalWater, soundManager.

#include "content/tuning.h"
#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"

#include <string>

// Authored on every opponent; nothing depends on it.
enum class selectTypeAi { Normal = 0, CheckPositionPlayer = 1, CheckItem = 2, FollowPlayer = 3 };

class aiScript : public pw::NavAgent {
public:
    static inline pw::Ref<aiScript> Instance;

    // Wiring: set by content/ when the opponent template is built.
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
    bool isBefore = false;
    pw::Ref<pw::Transform> gamePlayer, pointEndFinish;  // the spline kind's; unused here
    float distancePlayerToEnd = 0, distanceAiToEnd = 0; // the spline kind's; unused here

    // Wiring taken from others at start: the finish target (GameManager), the player's racer, the plank
    // skin (allProductShop), the name (selectNameAi) and flag (flag), the splash (the water pool).
    pw::Ref<pw::Transform> taget;
    pw::Ref<pw::NavAgent> navAgent;
    pw::Ref<pw::Transform> characterDistance;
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
    bool isAiScipt = false;
    bool isBulding = false;
    bool waitBuiding = false;
    int countPanelBuild = 0;
    bool inGround = false;
    bool inBridge = false;
    bool isJump = false;
    bool isRunningFast = false;
    bool isClimb = false;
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
    float distanceThis = 0;
    float distanceCharacter = 0;
    int cointCharacter = 0;
    // The racer that knocked it out, for the race log; the game never reads it.
    pw::Ref<pw::Transform> knockedBy;

    // Engine callbacks.
    void start() override;
    void update() override;
    void onTriggerEnter(pw::Collider& other) override;

    // Running, planks and water (aiScript.cpp).
    void rayMethod();
    void buildBridge();
    void carryWoodPanels();
    void aniOnGround();
    void runFast();
    pw::Routine hideParticle(pw::Ref<pw::Object> objParticle, float timeHide);
    void changePath(pw::Object& box);

    // Pickups, knock-outs and the finish (aiScript_race.cpp).
    void eventItem(int idItem);
    pw::Routine eventCountDowntTimeItemSpeed();
    pw::Routine hideShowItem(pw::Ref<pw::Object> item);
    void eventBoxing(pw::Vec3 posPlayer);
    void moveposEndWin(pw::Vec3 posEnd, pw::Vec3 tagetCamera);
    void moveposEndLose(pw::Vec3 posEnd, pw::Vec3 peopleWin);
    void setRank();
    void loser();

    [[nodiscard]] int plankCount() const;

private:
    void fallIntoWater();
    void groundTest(const pw::RaycastHit& hit);
    void bridgeTest(const pw::RaycastHit& hit);
    void touchOpponent(pw::Collider& other);
    void startSpeedPickup(pw::Object& item);
    void startBoxingPickup(pw::Object& item);
    pw::RoutineHandle speedCountdown_; // at most one; a new speed pickup replaces it
};
