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

#include "opponents/opponentParts.h"
#include "platform/core/routine.h"
#include "platform/nav/nav_agent.h"

#include <string>

class aiScript : public pw::NavAgent, public opponentParts {
public:
    static inline pw::Ref<aiScript> Instance;

    // Not wired by the game's templates.
    bool isBefore = false;
    pw::Ref<pw::Transform> gamePlayer, pointEndFinish;  // the spline kind's; unused here
    float distancePlayerToEnd = 0, distanceAiToEnd = 0; // the spline kind's; unused here

    // Wiring taken from others at start: the finish target (GameManager) and the player's racer.
    pw::Ref<pw::Transform> taget;
    pw::Ref<pw::NavAgent> navAgent;
    pw::Ref<pw::Transform> characterDistance;

    // Race state of this kind.
    bool isAiScipt = false;
    bool isClimb = false;
    float distanceThis = 0;
    float distanceCharacter = 0;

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
