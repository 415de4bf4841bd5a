#pragma once
// The player's racer: runs forward once the race is on, turns under the finger, probes the surface below,
// carries planks as a stack and lays them as a bridge one per frame, climbs island edges or falls, and runs
// the finish sequences. One component on the racer object, reused for every race.
//
// Files: PlayerScript.cpp (start-up, per-frame step, movement, probe, reset),
//        PlayerScript_planks.cpp (stack and bridge; the trigger contacts: planks to collect, pickups),
//        PlayerScript_terrain.cpp (climb, fall; the collision contacts: island edges, hammers, win steps),
//        PlayerScript_finish.cpp (win run and the loser's walk),
//        PlayerScript_items.cpp (pickups, the speed boost, knocking opponents out).
// Talks to: GameManager, allProductShop, countDownTimeItem, eventCamera, eventProcess, hideShowPanel,
//   loadLevel, playGame, poolPaticalWater, soundManager; the profile: infoPlayer::cointWin, idPanelBridge,
//   levelBonusPanel, levelPlayer, listStrFlag, namePlayer; advanceLevel(), payCoins().

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "values/tuning.h"

#include <string>

class PlayerScript : public pw::Component {
public:
    static inline pw::Ref<PlayerScript> Instance;

    // Wiring: set by scenes/ when the racer is built.
    pw::Ref<pw::Rigidbody> rb;
    pw::Ref<pw::CapsuleCollider> capsulerPlayer;
    pw::Ref<pw::Transform> rayPos;
    pw::Ref<pw::Transform> posBuildBridge;
    pw::Ref<pw::Transform> parentWoodPanel;
    pw::Ref<pw::Transform> rotateCameraWin;
    pw::Ref<pw::Transform> posRotatePlayerToCam;
    pw::Ref<pw::ParticleSystem> jump;
    pw::Ref<pw::ParticleSystem> runfast;
    pw::Ref<pw::TextLabel3D> txtNamePlayer;
    pw::Ref<pw::Transform> vectorPlayer; // not used by the racer's own steps

    // Wiring taken from others: the look (loadLevel::eventLoadCharacter), the camera rig (playGame, at
    // creation), the finish marks (GameManager, at each level), the splash (the water pool, at a fall).
    pw::Ref<pw::Animator> playerAnim;
    pw::Ref<pw::Object> character;
    pw::Ref<pw::Object> crown;
    pw::Ref<pw::Animator> cameraAnim;
    pw::Ref<pw::Transform> cameraPlayer;
    pw::Ref<pw::Transform> posCameraPlay;
    pw::Ref<pw::Transform> posEndWin;
    pw::Ref<pw::Transform> vectorStep;
    pw::Ref<pw::ParticleSystem> fallWater;
    std::string nameCharacter; // the player's name at creation
    int idFlag = 0;            // the neutral flag until setFlagCharacter knows the country

    // Tuning: content::Tuning.
    int speedNormal = content::tuning().speedNormal;
    int speedFast = content::tuning().speedFast;
    float rotationCameraSpeed = content::tuning().rotationCameraSpeed;

    // Race state. resetPlayer clears the flags of this block for the next race.
    float speed = 0;
    bool startGame = false;
    bool isStartGame = false;
    bool endGameWin = false;
    bool isDie = false;
    bool isBulding = false;
    bool waitBuiding = false;
    bool isAccfore = false;
    bool isReductionSpeed = false;
    bool isFinish = false;
    bool isRunningFast = false;
    bool inGround = false;
    bool inBridge = false;
    bool isJump = false;
    bool isJumpWin = false;
    bool isClimb = false;
    bool isItemSpeed = false;
    bool isItemBoxing = false;
    bool isPlayerWin = true;
    bool isStepWin = false;
    // Figures of the current race for the race log: pickups taken (speed and gloves) and opponents knocked
    // out.
    int pickupsTaken = 0;
    int knockedOut = 0;

    // Race state kept by its own steps: the stack and bridge (destroyPanel, resetPanelBonus), the contact
    // with a hammer, the pickups' timers, the finish's pay.
    pw::Ref<pw::Object> woodPanels; // the last plank taken
    bool isGetSizeYWoodPanel = false;
    float sizeYWoodPanel = 0;
    pw::Vec3 posPreWoodPanel{0};
    int countPanelBuild = 0;
    float timer = 0;
    bool isCollisionBoxEnemy = false;
    float countDowntTimeSpeed = 0;
    float countDowntTimeBoxing = 0;
    int cointWin = 0;

    // Engine callbacks.
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(pw::Collider& other) override;
    void onCollisionEnter(const pw::Collision& c) override;
    void onCollisionExit(const pw::Collision& c) override;
    void onApplicationQuit() override;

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
    [[nodiscard]] pw::Object* winStepUnder() const;
    void scatterStack(bool fromWinStep);
    void stepUpLip();
    float lastWinRunSpeedCheck_ = 0;
    pw::Vec3 lastRunPosition_{0};
    int blockedFrames_ = 0;
};
