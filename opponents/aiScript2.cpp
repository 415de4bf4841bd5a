#include "opponents/aiScript2.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/carriedPlank.h"
#include "core/playGame.h"
#include "opponents/eventLoadAi.h"
#include "opponents/flag.h"
#include "platform/core/resources.h"
#include "platform/physics/physics_world.h"
#include "progression/allProductShop.h"
#include "race/PlatformSpawner.h"
#include "race/loadingGame.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"
#include "values/tags.h"

#include <algorithm>
#include <glm/geometric.hpp>

using namespace pw;

namespace {
constexpr float kProbeLength = 0.35f;
} // namespace

// ---------------------------------------------------------------------------------------------------
// Start-up: runs when the lobby reveals the opponent's slot
// ---------------------------------------------------------------------------------------------------

void aiScript2::start() {
    Instance = Ref<aiScript2>(this);
    const auto* shop = allProductShop::Instance.get();
    idPanel = Random::range(0, shop ? static_cast<int>(shop->allPanelWoods.size()) : 1);
    // The reveal is silent while a loading bar covers the screen.
    auto* lg = loadingGame::Instance.get();
    if (!lg || !lg->loadingShown())
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioEnemyShow);
    isGetSizeYWoodPanel = true;
    if (auto* roster = eventLoadAi::Instance.get()) {
        const auto& ids = roster->idAiSetPath;
        isSetPath = std::find(ids.begin(), ids.end(), idAi2) != ids.end();
    }
    if (auto* racer = PlayerScript::Instance.get()) gamePlayer = Ref<Transform>(racer->transform());
    if (auto* gm = GameManager::Instance.get()) pointEndFinish = gm->posTaget;
    isAiScipt2 = isActiveAndEnabled();
    if (auto* f = flag::Instance.get()) f->setFlag(object());
}

// ---------------------------------------------------------------------------------------------------
// The per-frame step
// ---------------------------------------------------------------------------------------------------

void aiScript2::update() {
    if (Time::timeScale() == 0 || !isAiScipt2) return;
    if (!isStartGame)
        if (auto* gm = GameManager::Instance.get()) startGame = gm->startGame;
    if (isDie) {
        letGoOutOfSight();
        return;
    }
    if (!startGame) return;
    if (!isStartGame) {
        isStartGame = true;
        // No speed here: the mover runs at the template's speed until the first surface change.
        if (auto* mover = pathMover.get()) mover->startMove();
    }
    if (auto* a = playerAnim.get()) a->setFloat("RunningSpeed", 10);
    rayMethod();
    showPoint();
    // Armed exactly while running at the fast speed, whatever set it.
    isItemBoxing = moverSpeed() == static_cast<float>(speedFast);
    if (auto* fx = runfast.get()) fx->setEmitting(isItemBoxing);
    if (isBulding && !waitBuiding) {
        waitBuiding = true;
        buildBridge();
    }
}

// ---------------------------------------------------------------------------------------------------
// The ground probe and the speed it selects
// ---------------------------------------------------------------------------------------------------

// Any hit is ground to this kind, another opponent's collider included. No height test: the water
// trigger puts it out.
void aiScript2::rayMethod() {
    Transform* origin = rayPos.get();
    if (!origin) return;
    RaycastHit hit;
    if (!Physics::raycast(origin->position(), Vec3(0, -1, 0), kProbeLength, hit, ~0u, RayTriggers::Skip)) {
        isBulding = true;
        return;
    }
    isBulding = false;
    waitBuiding = false;
    if (auto* body = rb.get()) body->setUseGravity(false);
    countPanelBuild = 0;
    aniOnGround();
    if (inGround && !inBridge) {
        bridgeTest(hit);
    } else if (inBridge && !inGround) {
        groundTest(hit);
    } else {
        groundTest(hit);
        bridgeTest(hit);
    }
}

void aiScript2::groundTest(const RaycastHit& hit) {
    if (hit.tag != tag::Ground) return;
    inGround = true;
    inBridge = isJump = isRunningFast = false;
    if (!isItemSpeed) invoke("runFast", 0.5f, [this] { runFast(); });
}

void aiScript2::bridgeTest(const RaycastHit& hit) {
    if (hit.tag != tag::bridge) return;
    inGround = false;
    inBridge = isRunningFast = true;
    invoke("runFast", 0.5f, [this] { runFast(); });
}

void aiScript2::aniOnGround() {
    if (auto* a = playerAnim.get()) {
        a->setBool("InJump", false);
        a->setFloat("LastDropDelay", 0.3f);
        if (plankCount() == 0) a->setBool("HasPlanks", false);
    }
}

// Reads the surface flag when it runs, not when it was scheduled.
void aiScript2::runFast() { setMoverSpeed(isRunningFast ? speedFast : speedNormal); }

void aiScript2::setMoverSpeed(int unitsPerSecond) {
    if (auto* mover = pathMover.get()) mover->setSpeed(static_cast<float>(unitsPerSecond));
}

float aiScript2::moverSpeed() const {
    const auto* mover = pathMover.get();
    return mover ? mover->speed() : 0.0f;
}

// ---------------------------------------------------------------------------------------------------
// Planks and bridges
// ---------------------------------------------------------------------------------------------------

void aiScript2::buildBridge() {
    Transform* stack = parentWoodPanel.get();
    const int count = plankCount();
    if (count == 0) {
        // Out of planks over the water: the mover lets go, and nothing here starts it again. waitBuiding
        // stays set, so nothing more is asked for until the probe meets something again.
        if (auto* mover = pathMover.get()) {
            mover->setSpeed(0);
            mover->stop();
        }
        isJump = true;
        if (auto* fx = jump.get()) fx->play();
        if (auto* body = rb.get()) {
            body->addImpulse(Vec3(0, 12, 0));
            // Along world +Z whatever the heading: the course runs that way.
            body->addForce(Vec3(0, 0, 20));
        }
        if (auto* a = playerAnim.get()) a->setBool("InJump", true);
        if (auto* body = rb.get()) body->setUseGravity(true);
        return;
    }
    if (auto* a = playerAnim.get()) a->setFloat("LastDropDelay", 0);
    waitBuiding = false;
    layPlank(*stack, posBuildBridge.get(), posPreWoodPanel);
    ++countPanelBuild;
}

void aiScript2::carryWoodPanels() {
    if (!isAiScipt2) return;
    Transform* stack = parentWoodPanel.get();
    auto* shop = allProductShop::Instance.get();
    if (!stack || !shop) return;
    if (Object* plank =
            stackPlank(*stack, shop->plankTemplate(idPanel), posPreWoodPanel, sizeYWoodPanel, isGetSizeYWoodPanel))
        woodPanels = Ref<Object>(plank);
}

int aiScript2::plankCount() const {
    Transform* stack = parentWoodPanel.get();
    return stack ? stack->childCount() : 0;
}

// ---------------------------------------------------------------------------------------------------
// The water
// ---------------------------------------------------------------------------------------------------

// Out of the race. The mover is left alone: a racer reaches the water only after its jump or a knock-out
// has stopped it.
void aiScript2::fallIntoWater() {
    isDie = true;
    isFailWater = true;
    // With no splash to hand out the opponent is out all the same, only without the effect.
    if (auto* pool = poolPaticalWater::Instance.get())
        if (const auto splash = pool->splashAt(transform().position()); splash.object) {
            fallWater = Ref<ParticleSystem>(splash.effect);
            startRoutine(hideParticle(Ref<Object>(splash.object), splash.lifetime));
        }
}

Routine aiScript2::hideParticle(Ref<Object> objParticle, float timeHide) {
    co_await waitSeconds(timeHide);
    if (auto* o = objParticle.get()) o->setActive(false);
    if (auto* pool = poolPaticalWater::Instance.get()) --pool->countActiveFalse;
}

// ---------------------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------------------

void aiScript2::onTriggerEnter(Collider& other) {
    if (!isAiScipt2) return;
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
    }
    if (o.compareTag(tag::water) && !isFailWater) fallIntoWater();
    if (o.compareTag(tag::itemSpeed)) startSpeedPickup(o);
    if (o.compareTag(tag::itemBoxing)) startBoxingPickup(o);
    if (o.compareTag(tag::ai)) touchOpponent(other);
}

// ---------------------------------------------------------------------------------------------------
// Path switches
// ---------------------------------------------------------------------------------------------------

// While the mover stays on a switch waypoint this runs every frame, so a player who overtakes there still
// sends the opponent the other way. Every entry is read afresh, also after a switch in the same frame.
void aiScript2::showPoint() {
    if (!isSetPath) return;
    auto* roster = eventLoadAi::Instance.get();
    auto* mover = pathMover.get();
    Transform* target = pointEndFinish.get();
    Transform* player = gamePlayer.get();
    // The level check sees to a switch list for every switcher; a level without one never switches.
    if (!roster || !mover || !target || !player || idAi2 < 0 ||
        idAi2 >= static_cast<int>(roster->selectPathExtra.size()))
        return;
    const auto& entries = roster->selectPathExtra[static_cast<std::size_t>(idAi2)].ingredientChangePathAi;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (mover->currentPoint() != entries[i].pointChangePath) continue;
        distanceAiToEnd = glm::distance(transform().position(), target->position());
        distancePlayerToEnd = glm::distance(player->position(), target->position());
        if (distancePlayerToEnd < distanceAiToEnd) changePath(static_cast<int>(i));
    }
}

void aiScript2::changePath(int indexChange) {
    isSetPath = false; // one switching frame per race
    auto* roster = eventLoadAi::Instance.get();
    auto* mover = pathMover.get();
    if (!roster || !mover || idAi2 < 0 || idAi2 >= static_cast<int>(roster->selectPathExtra.size())) return;
    const auto& entries = roster->selectPathExtra[static_cast<std::size_t>(idAi2)].ingredientChangePathAi;
    if (indexChange < 0 || indexChange >= static_cast<int>(entries.size())) return;
    // A missing path keeps the opponent on the one it runs rather than leaving it without any.
    WaypointPath* extra = entries[static_cast<std::size_t>(indexChange)].pathExtra.get();
    if (!extra) return;
    mover->clearEvents();
    mover->setPath(extra, true);
    Log::info("CHANGE");
}
