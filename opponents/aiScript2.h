#pragma once
// The spline-path opponent: carried along an authored path of waypoints by the spline mover on its
// object, with at most one switch to another authored path per race. Every opponent template carries it
// beside `aiScript`; the roster enables the kind its level asks for. Its fields are here so the roster,
// the naming step, the flags, the standings and the finish line can reach it; its race behaviour is
// not built yet, so an enabled one stands at its slot.

#include "platform/core/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/spline_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "opponents/aiScript.h"

#include <string>

class aiScript2 : public pw::Component {
public:
    static inline pw::Ref<aiScript2> Instance;

    selectTypeAi typeAi = selectTypeAi::Normal;
    pw::Ref<pw::Rigidbody> rb;
    pw::Ref<pw::SphereCollider> coliderAi;
    pw::Ref<pw::SplineMover> pathMover;
    bool startGame = false;
    bool isStartGame = false;
    pw::Ref<pw::Animator> playerAnim;
    pw::Ref<pw::Transform> parentWoodPanel;
    std::string prbWoodPanels;
    int speedNormal = 6;
    int speedFast = 9;
    pw::Ref<pw::Transform> rayPos;
    bool isBulding = false;
    bool waitBuiding = false;
    int countPanelBuild = 0;
    bool inGround = false;
    bool inBridge = false;
    bool isJump = false;
    bool isRunningFast = false;
    pw::Ref<pw::Object> woodPanels;
    bool isGetSizeYWoodPanel = false;
    float sizeYWoodPanel = 0;
    pw::Vec3 posPreWoodPanel{0};
    pw::Ref<pw::Transform> posBuildBridge;
    pw::Ref<pw::ParticleSystem> jump;
    pw::Ref<pw::ParticleSystem> runfast;
    bool isFinish = false;
    pw::Ref<pw::Object> crown;
    pw::Ref<pw::ParticleSystem> fallWater;
    bool isDie = false;
    bool isItemSpeed = false;
    bool isItemBoxing = false;
    float countDowntTimeSpeed = 0;
    float countDowntTimeBoxing = 0;
    pw::Ref<pw::TextLabel3D> txtName;
    pw::Ref<pw::Object> meshAi;
    bool isFailWater = false;
    int idPanel = 0;
    pw::Ref<pw::Transform> gamePlayer;
    pw::Ref<pw::Transform> pointEndFinish;
    float distancePlayerToEnd = 0;
    float distanceAiToEnd = 0;
    int idAi2 = 0;
    bool isSetPath = false;
    bool isAiScipt2 = false;
    int idFlag = 0;
    std::string nameCharacter;
    int cointCharacter = 0;
};
