#pragma once
// A small hand-built race for the racer's tests: the player's racer on a body with a capsule, its probe,
// build point and stack container, a known plank template, the race start controller with its laid-plank
// container, the level controller, the four panels, a sound manager with named clips on the recording
// backend, the camera rig and the splash pool. Islands and bridge pieces are added per test, so the numbers
// stay exact.
//
//   RacerScene s;
//   s.island({0, 0, 0}, {10, 10});     // a "Ground" top at height 0 centred on (0, 0) of 10 x 10
//   s.racer->carryWoodPanels();
//   s.go();                            // "GO!": the next frame races

#include "tests/support/profile_mirror.h"
#include "tests/support/world_fixture.h"
#include "values/tags.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/audio/audio.h"
#include "platform/core/animator.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles.h"
#include "progression/allProductShop.h"
#include "progression/infoPlayer.h"
#include "race/eventCamera.h"
#include "race/hideShowPanel.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"

#include <string>
#include <vector>

namespace pw::test {

// Carried plank: 0.5 high, so the stack's spacing is 0.6 x 0.5 = 0.3; it starts 0.1 above the container.
inline constexpr float kTestPlankHeight = 0.5f;
inline constexpr float kTestPlankSpacing = 0.3f;
inline constexpr float kTestPlankBaseY = 0.1f;

// The profile mirror is class-wide and outlives an engine; every scene starts from a fresh profile.

// Counts the events of one kind that one source asked for with one clip ("" = any clip).
inline int audioCount(Engine& e, AudioEvent::Kind kind, const std::string& source, const std::string& clip = "") {
    int n = 0;
    for (auto& ev : e.subsystem<AudioSystem>().events())
        if (ev.kind == kind && ev.source == source && (clip.empty() || ev.clip == clip)) ++n;
    return n;
}

struct RacerScene {
    WorldFixture w;
    PlayerScript* racer = nullptr;
    Rigidbody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    playGame* start = nullptr;
    GameManager* level = nullptr;
    soundManager* sound = nullptr;
    eventCamera* camera = nullptr;
    poolPaticalWater* pool = nullptr;
    hideShowPanel* panels = nullptr;
    Animator* anim = nullptr;
    Transform* laid = nullptr;
    Transform* stack = nullptr;

    explicit RacerScene(Vec3 racerAt = Vec3(0), bool splashPoolCanGrow = true) {
        resetProfileMirror();
        Engine& e = w.engine;
        e.resources().registerTemplate("Test/Plank", [](Object& root) {
            root.setTag(tag::bridge);
            root.setLayer(content::kCarriedPlankLayer);
            root.transform().setLocalPosition(Vec3(0, kTestPlankBaseY, 0));
            auto& b = root.addComponent<Rigidbody>();
            b.setKinematic(true);
            b.setUseGravity(false);
            b.setConstraints(RigidbodyConstraints::FreezeAll);
            root.addComponent<BoxCollider>(Vec3(1.0f, kTestPlankHeight, 0.5f));
        });
        e.resources().registerTemplate("Test/Splash",
                                       [](Object& root) { root.addComponent<ParticleSystem>().startLifetime = 0.7f; });
        auto& physics = e.subsystem<PhysicsWorld>();
        physics.setLayerCollision(0, 9, false);
        physics.setLayerCollision(0, 8, false);
        physics.setLayerCollision(8, 8, false);

        auto& shop = w.create("Catalogue").addComponent<allProductShop>();
        panelWoods skin;
        skin.prbPanelBridge = "Test/Plank";
        shop.allPanelWoods.push_back(skin);

        Object& soundObj = w.create("Sound");
        sound = &soundObj.addComponent<soundManager>();
        auto clip = [](const char* name) { return AudioClip::fromSamples(name, std::vector<short>(4410, 0), 44100); };
        sound->audioClick = clip("click");
        sound->audioJump = clip("jump");
        sound->audioBrick = clip("brick");
        sound->audioClimb = clip("climb");
        sound->audioFailWater = clip("failWater");
        sound->audioRunNormal = clip("runNormal");
        sound->audioRunBidge = clip("runBridge");
        auto source = [&](const char* name) {
            return Ref<AudioSource>(w.create(name, soundObj).addComponent<AudioSource>());
        };
        sound->audioSourceRun = source("Run");
        sound->audioSourceAll = source("All");
        sound->audioSourceRunBridge = source("RunBridge");
        sound->audioSourceCountTime = source("CountTime");
        sound->audioSourceRunBridge->clip = clip("bridgeLoop");
        sound->audioSourceCountTime->clip = clip("countdown");

        Object& panelRoot = w.create("Panels");
        panels = &panelRoot.addComponent<hideShowPanel>();
        for (const char* n : {"Lobby", "Race", "Result", "Lose"})
            panels->panelGame.push_back(Ref<Object>(w.create(n, panelRoot)));
        panels->eventHideShowPanel(0);

        Object& poolObj = w.create("SplashPool");
        pool = &poolObj.addComponent<poolPaticalWater>();
        pool->prbPaticalWater = "Test/Splash";
        pool->willgrow = splashPoolCanGrow;

        Object& rig = w.create("CameraRig");
        camera = &rig.addComponent<eventCamera>();
        camera->offsetPosition = Vec3(0, 2.6f, -4.8f);

        laid = &w.create("LaidPlanks").transform();
        Object& anchor = w.create("LevelAnchor");
        start = &anchor.addComponent<playGame>();
        start->parentPanelWoodsBuild = Ref<Transform>(laid);
        start->cointWinStep = 10;

        Object& o = w.create("Player");
        o.setTag(tag::Player);
        o.transform().setPosition(racerAt);
        body = &o.addComponent<Rigidbody>();
        body->setMass(3);
        body->setUseGravity(false);
        body->setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
        capsule = &o.addComponent<CapsuleCollider>(0.3f, 1.0f);
        capsule->setCenter(Vec3(0, 0.5f, 0));
        anim = &w.create("Look", o).addComponent<Animator>();
        racer = &o.addComponent<PlayerScript>();
        racer->rb = Ref<Rigidbody>(body);
        racer->capsulerPlayer = Ref<CapsuleCollider>(capsule);
        racer->playerAnim = Ref<Animator>(anim);
        racer->speedNormal = 6;
        racer->speedFast = 9;
        racer->rayPos = Ref<Transform>(w.create("RayPos", o).transform());
        racer->rayPos->setLocalPosition(Vec3(0, 0.25f, 0.3f));
        racer->posBuildBridge = Ref<Transform>(w.create("PosBuildBridge", o).transform());
        racer->posBuildBridge->setLocalPosition(Vec3(0, -0.25f, 0.5f));
        stack = &w.create("Stack", o).transform();
        stack->setLocalPosition(Vec3(0, 0.62f, -0.34f));
        racer->parentWoodPanel = Ref<Transform>(stack);
        camera->target = Ref<Transform>(o.transform());
        w.step(); // start steps: the rig saves its start, the racer measures its first plank from now on

        // As in the game, the level is built after the scene has started.
        Object& lvl = w.create("Level1", anchor);
        level = &lvl.addComponent<GameManager>();
        w.step();
    }

    // A "Ground" island whose top is at height 0, centred on (x, z) with the given width (x) and length (z).
    Object& island(Vec3 centreTop, Vec2 size, const std::string& tag = tag::Ground) {
        Object& o = w.create(tag + "Box");
        o.setTag(tag);
        o.transform().setPosition(centreTop - Vec3(0, 0.5f, 0));
        o.addComponent<BoxCollider>(Vec3(size.x, 1.0f, size.y));
        return o;
    }

    void carry(int planks) {
        for (int i = 0; i < planks; ++i) racer->carryWoodPanels();
    }
    [[nodiscard]] int carried() const { return stack->childCount(); }
    [[nodiscard]] int laidCount() const { return laid->childCount(); }

    // "GO!": the racer copies the flag in its next frame and starts running.
    void go() { level->startGame = true; }
};

} // namespace pw::test
