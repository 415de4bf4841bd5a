#include "opponents/aiScript.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/carriedPlank.h"
#include "core/playGame.h"
#include "opponents/flag.h"
#include "platform/core/resources.h"
#include "platform/physics/physics_world.h"
#include "progression/allProductShop.h"
#include "race/PlatformSpawner.h"
#include "race/loadingGame.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"
#include "values/tags.h"

#include <glm/geometric.hpp>

using namespace pw;

namespace {
constexpr float kSinkHeight = -1.8f;
constexpr float kProbeLength = 0.35f;
} // namespace

// ---------------------------------------------------------------------------------------------------
// Start-up: runs when the lobby reveals the opponent's slot
// ---------------------------------------------------------------------------------------------------

void aiScript::start() {
    Instance = Ref<aiScript>(this);
    const auto* shop = allProductShop::Instance.get();
    idPanel = Random::range(0, shop ? static_cast<int>(shop->allPanelWoods.size()) : 1);
    // The reveal is silent while a loading bar covers the screen.
    auto* lg = loadingGame::Instance.get();
    if (!lg || !lg->loadingShown())
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioEnemyShow);
    navAgent = Ref<NavAgent>(this);
    if (auto* gm = GameManager::Instance.get()) taget = gm->posTaget;
    if (Transform* t = taget.get()) setDestination(t->position());
    isGetSizeYWoodPanel = true;
    if (auto* racer = PlayerScript::Instance.get()) characterDistance = Ref<Transform>(racer->transform());
    isAiScipt = isActiveAndEnabled();
    if (auto* f = flag::Instance.get()) f->setFlag(object());
}

// ---------------------------------------------------------------------------------------------------
// The per-frame step
// ---------------------------------------------------------------------------------------------------

void aiScript::update() {
    if (Time::timeScale() == 0 || !isAiScipt) return;
    if (Transform* player = characterDistance.get())
        if (Transform* t = taget.get()) {
            distanceCharacter = glm::distance(player->position(), t->position());
            distanceThis = glm::distance(transform().position(), t->position());
        }
    if (!isStartGame)
        if (auto* gm = GameManager::Instance.get()) startGame = gm->startGame;
    if (isDie) {
        letGoOutOfSight();
        return;
    }
    if (!startGame) return;
    if (!isStartGame) {
        isStartGame = true;
        setStopped(false);
        setSpeed(static_cast<float>(speedNormal));
    }
    if (auto* a = playerAnim.get()) a->setFloat("RunningSpeed", 10);
    rayMethod();
    // Armed exactly while running at the fast speed, whatever set it.
    isItemBoxing = speed() == static_cast<float>(speedFast);
    if (auto* fx = runfast.get()) fx->setEmitting(isItemBoxing);
    if (isBulding && !waitBuiding) {
        waitBuiding = true;
        buildBridge();
    }
}

// ---------------------------------------------------------------------------------------------------
// The ground probe and the speed it selects
// ---------------------------------------------------------------------------------------------------

void aiScript::rayMethod() {
    Transform* origin = rayPos.get();
    if (!origin) return;
    RaycastHit hit;
    // Trigger volumes are skipped: the water volume is no surface, and neither are planks lying about.
    if (!Physics::raycast(origin->position(), Vec3(0, -1, 0), kProbeLength, hit, ~0u, RayTriggers::Skip)) {
        isBulding = true;
        // With the water volume skipped, a racer sinking after its jump meets nothing on the way down: the
        // sink test cannot wait for a hit.
        if (transform().position().y < kSinkHeight && !isClimb && !isDie) fallIntoWater();
        return;
    }
    if (hit.tag == tag::ai) return;
    isBulding = false;
    waitBuiding = false;
    if (auto* body = rb.get()) body->setUseGravity(false);
    countPanelBuild = 0;
    aniOnGround();
    if (inGround && !inBridge) {
        bridgeTest(hit);
    } else if (inBridge && !inGround) {
        if (transform().position().y < kSinkHeight && !isClimb && !isDie) fallIntoWater();
        groundTest(hit);
    } else {
        groundTest(hit);
        bridgeTest(hit);
    }
}

void aiScript::groundTest(const RaycastHit& hit) {
    if (hit.tag != tag::Ground) return;
    if (auto* body = rb.get()) body->setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
    inGround = true;
    inBridge = isJump = isRunningFast = false;
    if (!isItemSpeed) invoke("runFast", 0.5f, [this] { runFast(); });
}

void aiScript::bridgeTest(const RaycastHit& hit) {
    if (hit.tag != tag::bridge) return;
    if (auto* body = rb.get()) body->setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
    inGround = false;
    inBridge = isRunningFast = true;
    invoke("runFast", 0.5f, [this] { runFast(); });
}

void aiScript::aniOnGround() {
    if (auto* a = playerAnim.get()) {
        a->setBool("InJump", false);
        a->setFloat("LastDropDelay", 0.3f);
        if (plankCount() == 0) a->setBool("HasPlanks", false);
    }
}

// Reads the surface flag when it runs, not when it was scheduled.
void aiScript::runFast() { setSpeed(static_cast<float>(isRunningFast ? speedFast : speedNormal)); }

// ---------------------------------------------------------------------------------------------------
// Planks and bridges
// ---------------------------------------------------------------------------------------------------

void aiScript::buildBridge() {
    Transform* stack = parentWoodPanel.get();
    const int count = plankCount();
    if (count == 0) {
        // Out of planks over the water: one jump, and the fall. waitBuiding stays set, so nothing more is
        // asked for until the probe meets something again. The agent lets go as the spline kind's mover
        // does: the hop goes up, not on across the gap at the bridge speed onto the island beyond.
        inGround = inBridge = false;
        isJump = true;
        setStopped(true);
        if (auto* fx = jump.get()) fx->play();
        if (auto* body = rb.get()) {
            body->addImpulse(Vec3(0, 12, 0));
            body->setUseGravity(true);
            body->setConstraints(RigidbodyConstraints::FreezeRotation);
        }
        if (auto* a = playerAnim.get()) a->setBool("InJump", true);
        return;
    }
    if (auto* a = playerAnim.get()) a->setFloat("LastDropDelay", 0);
    waitBuiding = false;
    layPlank(*stack, posBuildBridge.get(), posPreWoodPanel);
    ++countPanelBuild;
}

void aiScript::carryWoodPanels() {
    if (!isAiScipt) return;
    Transform* stack = parentWoodPanel.get();
    auto* shop = allProductShop::Instance.get();
    if (!stack || !shop) return;
    if (Object* plank =
            stackPlank(*stack, shop->plankTemplate(idPanel), posPreWoodPanel, sizeYWoodPanel, isGetSizeYWoodPanel))
        woodPanels = Ref<Object>(plank);
}

int aiScript::plankCount() const {
    Transform* stack = parentWoodPanel.get();
    return stack ? stack->childCount() : 0;
}

// ---------------------------------------------------------------------------------------------------
// The water
// ---------------------------------------------------------------------------------------------------

void aiScript::fallIntoWater() {
    isDie = true;
    isFailWater = true;
    setStopped(true);
    // With no splash to hand out the opponent is out all the same, only without the effect.
    if (auto* pool = poolPaticalWater::Instance.get())
        if (const auto splash = pool->splashAt(transform().position()); splash.object) {
            fallWater = Ref<ParticleSystem>(splash.effect);
            startRoutine(hideParticle(Ref<Object>(splash.object), splash.lifetime));
        }
    if (auto* a = playerAnim.get()) a->setFloat("RunningSpeed", 0);
}

Routine aiScript::hideParticle(Ref<Object> objParticle, float timeHide) {
    co_await waitSeconds(timeHide);
    if (auto* o = objParticle.get()) o->setActive(false);
    if (auto* pool = poolPaticalWater::Instance.get()) --pool->countActiveFalse;
}

// ---------------------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------------------

void aiScript::onTriggerEnter(Collider& other) {
    if (!isAiScipt) return;
    Object& o = other.object();
    if (o.compareTag(tag::brick) && !isJump) {
        o.setActive(false);
        carryWoodPanels();
        if (Transform* spot = o.transform().parent())
            if (auto* spawner = spot->object().getComponent<PlatformSpawner>()) spawner->RespawnMethod();
        if (auto* a = playerAnim.get()) {
            a->setBool("HasPlanks", true);
            a->setFloat("LastDropDelay", 0.3f);
        }
        Log::info("BRICK");
    }
    if (o.compareTag(tag::itemSpeed)) startSpeedPickup(o);
    if (o.compareTag(tag::itemBoxing)) startBoxingPickup(o);
    if (o.compareTag(tag::ai)) touchOpponent(other);
    if (o.compareTag(tag::boxChangePath)) changePath(o);
}

// Only a leader gets the shortcut: while the player is nearer the finish the box stays where it is.
void aiScript::changePath(Object& box) {
    if (!(distanceThis < distanceCharacter)) return;
    if (Transform* holder = box.transform().parent()) holder->object().setActive(false);
    setDestination(destination());
}
