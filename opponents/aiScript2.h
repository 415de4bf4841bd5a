#pragma once
// The spline-path opponent: carried along an authored path of waypoints by the spline mover on its
// object, with at most one switch to another authored path per race, taken at a switch waypoint while the
// player is nearer the finish. Every opponent template carries it beside `aiScript`; the roster enables
// the kind its level asks for, and for this one the mover, its path and its spline index.
//
// Where it differs from the path-finding kind: speed is the mover's (the authored one until the first
// surface change); an "ai" collider under the probe counts as ground; it never changes its body's
// constraints (the template leaves height free, so its jump and its knock-out fly); it sinks through the
// water trigger rather than below a height; out of planks it stops its mover, hops and gets one push along
// +Z; a glove does not arm it; its finish sequences are not gated.
//
// Files: aiScript2.cpp (start-up, per-frame step, probe, planks, water, contacts, path switches),
//        aiScript2_race.cpp (pickups, knock-outs, the two finish sequences).
// Talks to: GameManager, PlayerScript, allProductShop, eventLoadAi, flag, loadLevel, loadingGame, playGame,
//   poolPaticalWater, soundManager.

#include "opponents/opponentParts.h"
#include "platform/core/routine.h"
#include "platform/nav/spline_mover.h"

#include <string>

class aiScript2 : public pw::Component, public opponentParts {
public:
    static inline pw::Ref<aiScript2> Instance;

    // Wiring: set by scenes/ when the opponent template is built.
    pw::Ref<pw::SplineMover> pathMover;

    // Wiring taken from others: the spline index (eventLoadAi), the player's racer and the finish target
    // at start.
    int idAi2 = 0;
    pw::Ref<pw::Transform> gamePlayer;
    pw::Ref<pw::Transform> pointEndFinish;

    // Race state of this kind.
    bool isAiScipt2 = false;
    bool isSetPath = false;
    float distancePlayerToEnd = 0;
    float distanceAiToEnd = 0;

    // Engine callbacks.
    void start() override;
    void update() override;
    void onTriggerEnter(pw::Collider& other) override;

    // Running, planks, water and path switches (aiScript2.cpp).
    void rayMethod();
    void buildBridge();
    void carryWoodPanels();
    void aniOnGround();
    void runFast();
    pw::Routine hideParticle(pw::Ref<pw::Object> objParticle, float timeHide);
    void showPoint();
    void changePath(int indexChange);

    // Pickups, knock-outs and the finish (aiScript2_race.cpp).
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
    void setMoverSpeed(int unitsPerSecond);
    [[nodiscard]] float moverSpeed() const;
    pw::RoutineHandle speedCountdown_; // at most one; a new speed pickup replaces it
};
