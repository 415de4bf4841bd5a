#pragma once
// The player's racer: runs forward once the race is on, turns under the finger, probes the surface below,
// carries planks as a stack and lays them as a bridge one per frame, climbs island edges or falls, and runs
// the finish sequences. One component on the racer object, reused for every race.
//
// Files: PlayerScript.cpp (start-up, per-frame step, movement, probe, reset),
//        PlayerScript_planks.cpp (stack and bridge), PlayerScript_terrain.cpp (climb, fall, contacts),
//        PlayerScript_finish.cpp (win run and the loser's walk),
//        PlayerScript_items.cpp (pickups, the speed boost, knocking opponents out).

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"

#include <string>

class PlayerScript : public pw::Component {
public:
    static inline pw::Ref<PlayerScript> Instance;

    pw::Ref<pw::Rigidbody> rb;
    pw::Ref<pw::Animator> playerAnim;
    float speed = 0;
    int speedNormal = 6;
    int speedFast = 9;
    float rotationCameraSpeed = 2;
    bool startGame = false;
    bool isStartGame = false;
    bool endGameWin = false;
    pw::Ref<pw::Transform> rayPos;
    float timer = 0;
    bool isDie = false;
    pw::Ref<pw::ParticleSystem> fallWater;
    pw::Ref<pw::Transform> parentWoodPanel;
    pw::Ref<pw::Transform> posBuildBridge;
    pw::Ref<pw::Object> woodPanels;
    bool isGetSizeYWoodPanel = false;
    float sizeYWoodPanel = 0;
    pw::Vec3 posPreWoodPanel{0};
    bool isBulding = false;
    bool waitBuiding = false;
    int countPanelBuild = 0;
    pw::Ref<pw::Transform> vectorPlayer;
    pw::Ref<pw::Transform> posEndWin;
    pw::Ref<pw::Transform> vectorStep;
    bool isAccfore = false;
    bool isReductionSpeed = false;
    pw::Ref<pw::Object> character;
    pw::Ref<pw::Transform> posRotatePlayerToCam;
    pw::Ref<pw::CapsuleCollider> capsulerPlayer;
    bool isFinish = false;
    pw::Ref<pw::Object> crown;
    pw::Ref<pw::Transform> rotateCameraWin;
    pw::Ref<pw::ParticleSystem> jump;
    pw::Ref<pw::ParticleSystem> runfast;
    bool isRunningFast = false;
    bool inGround = false;
    bool inBridge = false;
    bool isJump = false;
    bool isJumpWin = false;
    bool isClimb = false;
    bool isItemSpeed = false;
    bool isItemBoxing = false;
    float countDowntTimeSpeed = 0;
    float countDowntTimeBoxing = 0;
    pw::Ref<pw::Animator> cameraAnim;
    pw::Ref<pw::TextLabel3D> txtNamePlayer;
    pw::Ref<pw::Transform> cameraPlayer;
    pw::Ref<pw::Transform> posCameraPlay;
    bool isPlayerWin = true;
    bool isStepWin = false;
    bool isCollisionBoxEnemy = false;
    std::string nameCharacter;
    int idFlag = 0;
    int cointWin = 0;
    // Figures of the current race for the race log, cleared by the reset: pickups taken (speed and gloves)
    // and opponents knocked out.
    int pickupsTaken = 0;
    int knockedOut = 0;

    // Engine callbacks.
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(pw::Collider& other) override;
    void onCollisionEnter(const pw::Collision& c) override;
    void onCollisionExit(const pw::Collision& c) override;

    // Running.
    void MoveCharacter();
    void Rotation();
    void rayMethod();
    void aniOnGround();
    void runFast();
    void resetPlayer();

    // Planks and bridges.
    void carryWoodPanels();
    void buildBridge();
    void buildBridgeUp();
    void destroyPanel();
    void resetPanelBonus();
    pw::Routine waitResetpanel();
    void bonusPanel();

    // Terrain.
    void climb();
    void finishClimb();
    pw::Routine hideParticle(pw::Ref<pw::Object> objParticle, float timeHide);

    // Pickups and boosts.
    void eventItem(int idItem);
    pw::Routine hideShowItem(pw::Ref<pw::Object> item);

    // Finish.
    void movePosEndWin();
    void moveposEndLose(pw::Vec3 posEnd, pw::Vec3 peopleWin);
    void jumpLast();
    pw::Routine reductionSpeed();
    void moveToCenter(pw::Vec3 cubeWin);
    void setStatePlayerWin();
    void winPluscoint(bool isWinStep, int step);
    void setRank();
    void loser();

    [[nodiscard]] int plankCount() const;

private:
    void itemContact(pw::Object& o);
    void touchOpponent(pw::Object& hit);
    void fallIntoWater();
    void winRunStep();
    void landOnWinStep(pw::Object& step, int number);
    void finishWithoutStep();
    void scatterStack(bool fromWinStep);
    float lastWinRunSpeedCheck_ = 0;
};
