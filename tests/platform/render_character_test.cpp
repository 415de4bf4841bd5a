// The figure's procedural animation: which state its Animator's parameters put it in, and that it moves.

#include "platform/render/character.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace pw {
namespace {

// Drives a character figure and particle effects through a stepped test world and checks what they
// report afterwards. Racer puts the Animator on an outer object and the CharacterModel on a child
// of it; the character tests change the Animator, or the model's look, step the world, then read
// the model's state or pose. Racer only refers to objects made through the fixture, so the fixture
// is declared first and outlives it. The particle tests ask the engine for a Renderer before
// stepping, except the one that shows nothing advances without it.
struct Racer {
    explicit Racer(test::WorldFixture& w) : object(w.create("racer")) {
        anim = &object.addComponent<Animator>();
        Object& body = w.create("body", object);
        model = &body.addComponent<CharacterModel>(); // finds the Animator on its parent
    }
    Object& object;
    Animator* anim;
    CharacterModel* model;
};

TEST(CharacterModel, AnimatorParametersChooseThePose) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        CharacterState want;
    };
    const Case cases[] = {
        {"standing", [](Animator&) {}, CharacterState::Idle},
        {"running", [](Animator& a) { a.setFloat("RunningSpeed", 10); }, CharacterState::Run},
        {"carrying",
         [](Animator& a) {
             // The speed stays at 10 here and in the jump, climb and knock-out cases, so each also
             // shows that its own parameter wins over running.
             a.setFloat("RunningSpeed", 10);
             a.setBool("HasPlanks", true);
         },
         CharacterState::Carry},
        {"jumping",
         [](Animator& a) {
             a.setFloat("RunningSpeed", 10);
             a.setBool("InJump", true);
         },
         CharacterState::Jump},
        {"climbing",
         [](Animator& a) {
             a.setFloat("RunningSpeed", 10);
             a.setTrigger("climb");
         },
         CharacterState::Climb},
        {"winner",
         [](Animator& a) {
             // Trigger and rank are both set before the first step, so the model meets them
             // together: rank 1 cheers, rank 2 below shrugs.
             a.setTrigger("Win");
             a.setFloat("Rank", 1);
         },
         CharacterState::Cheer},
        {"later finisher",
         [](Animator& a) {
             a.setTrigger("Win");
             a.setFloat("Rank", 2);
         },
         CharacterState::Shrug},
        {"new game win",
         [](Animator& a) {
             a.setTrigger("Win");
             a.setBool("newGameWin", true);
         },
         CharacterState::Dance},
        {"knocked out",
         [](Animator& a) {
             a.setFloat("RunningSpeed", 10);
             a.setTrigger("Die");
         },
         CharacterState::KnockedOut},
        {"idle after win",
         [](Animator& a) {
             // Both triggers are pending when the world first steps, and idle has to win over Win.
             a.setTrigger("Win");
             a.setTrigger("idle");
         },
         CharacterState::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so a trigger or speed set by one cannot carry over to the
        // next.
        test::WorldFixture w;
        Racer r(w);
        c.set(*r.anim);
        w.step(3);
        EXPECT_EQ(r.model->state(), c.want) << characterStateName(r.model->state());
    }
}

TEST(CharacterModel, TriggersAreReadWithoutTakingThemFromGameplay) {
    test::WorldFixture w;
    Racer r(w);
    r.anim->setTrigger("Die");
    w.step(2);
    EXPECT_EQ(r.model->state(), CharacterState::KnockedOut);
    // Still set after two steps: the model reacted to the trigger but did not clear it, so
    // gameplay code can still see it.
    EXPECT_TRUE(r.anim->isTriggerSet("Die"));
    // the same firing is not taken twice: a Reset brings the figure up and the old Die stays spent
    r.anim->setTrigger("Reset");
    w.step(2);
    EXPECT_EQ(r.model->state(), CharacterState::Idle);
}

TEST(CharacterModel, ClimbLastsAboutASecond) {
    test::WorldFixture w;
    Racer r(w);
    // The speed is set beforehand so the figure has Run to return to. It still climbs at 0.8 s and
    // runs at 0.8 + 0.4 = 1.2 s, so the climb must end between the two.
    r.anim->setFloat("RunningSpeed", 10);
    r.anim->setTrigger("climb");
    w.stepSeconds(0.8f);
    EXPECT_EQ(r.model->state(), CharacterState::Climb);
    w.stepSeconds(0.4f);
    EXPECT_EQ(r.model->state(), CharacterState::Run);
}

TEST(CharacterModel, RunningSwingsTheLegsAndStandingDoesNot) {
    auto legTravel = [](float speed) {
        test::WorldFixture w;
        Racer r(w);
        r.anim->setFloat("RunningSpeed", speed);
        // These steps are not measured, so whatever the figure does on starting up stays out of
        // the range.
        w.step(20);
        // The limits start the wrong way round, so the first sample replaces both.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 30; ++i) {
            w.step();
            // The index relies on the order in which the figure's parts are built; local[3] is the
            // matrix's translation column.
            float footZ = r.model->pose().parts[2].local[3].z; // the left shoe
            lo = std::min(lo, footZ);
            hi = std::max(hi, footZ);
        }
        return hi - lo;
    };
    EXPECT_GT(legTravel(10), 0.15f);
    // A small allowance rather than zero, so slight movement while standing is accepted.
    EXPECT_LT(legTravel(0), 0.02f);
}

TEST(CharacterModel, EveryHatAndHairBuildsAFigureOfAboutOneUnit) {
    for (const char* hat : {"none", "cap", "tophat", "beanie", "bandana", "horns", "bow", "helmet"})
        for (const char* hair : {"none", "short", "long", "spiky"}) {
            SCOPED_TRACE(std::string(hat) + "/" + hair);
            test::WorldFixture w;
            Racer r(w);
            r.model->look.hat = hat;
            r.model->look.hair = hair;
            w.step();
            const CharacterPose& p = r.model->pose();
            ASSERT_GT(p.count, 10);
            // An ASSERT, because it leaves the test before the loop below can index past the
            // limit.
            ASSERT_LE(p.count, kMaxCharacterParts);
            float top = 0;
            // Measures the parts' origins, not their outer surfaces, so the bounds are not the
            // figure's exact height.
            for (int i = 0; i < p.count; ++i) top = std::max(top, p.parts[i].local[3].y);
            EXPECT_GT(top, 0.8f);
            EXPECT_LT(top, 1.45f);
        }
}

TEST(ParticleSystem, BurstLivesItsStartLifetimeAndLoopRepeats) {
    test::WorldFixture w;
    w.engine.subsystem<Renderer>(); // something that draws them (headless here)
    Object& o = w.create("splash");
    auto& ps = o.addComponent<ParticleSystem>(ParticleSystem::Preset::Splash);
    ps.startLifetime = 0.5f;
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    // The burst exists as soon as play returns, before any step.
    EXPECT_FALSE(ps.particles().empty());
    w.stepSeconds(0.55f);
    EXPECT_FALSE(ps.isPlaying()) << "a one-shot burst is over after its lifetime";

    ps.loop = true;
    ps.play();
    // Four lifetimes of 0.5 s, so particles from the first burst alone would be gone by now.
    w.stepSeconds(2.0f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.particles().empty());
    ps.stop();
    w.stepSeconds(0.55f);
    EXPECT_FALSE(ps.isPlaying()) << "stop lets living particles fade, then the effect ends";
}

TEST(ParticleSystem, TrailEmitsWhileLoopingAndStopsOnStop) {
    test::WorldFixture w;
    w.engine.subsystem<Renderer>();
    Object& o = w.create("trail");
    auto& ps = o.addComponent<ParticleSystem>(ParticleSystem::Preset::Trail);
    ps.loop = true;
    ps.play();
    EXPECT_TRUE(ps.particles().empty()); // continuous: nothing until time passes
    w.stepSeconds(3.0f);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_GT(ps.particles().size(), 5u);
    ps.stop();
    // Waits one full lifetime plus a small margin, so even a particle emitted just before stop has
    // expired.
    w.stepSeconds(ps.startLifetime + 0.05f);
    EXPECT_TRUE(ps.particles().empty());
}

// A run without a renderer (the headless game) never shows a particle: none flies, a trail lays none.
TEST(ParticleSystem, NothingIsWorkedOutWhereNothingDrawsIt) {
    test::WorldFixture w;
    Object& o = w.create("trail");
    auto& trail = o.addComponent<ParticleSystem>(ParticleSystem::Preset::Trail);
    trail.loop = true;
    trail.play();
    auto& splash = w.create("splash").addComponent<ParticleSystem>(ParticleSystem::Preset::Splash);
    splash.play();
    // A copy taken before stepping. The burst is filled by play itself, so there is a front
    // particle to read even with no renderer.
    const Vec3 start = splash.particles().front().position;
    w.stepSeconds(0.3f);
    EXPECT_TRUE(trail.particles().empty());
    // Exact equality is fair here, since the particle should not have been touched at all.
    EXPECT_EQ(splash.particles().front().position, start);
    EXPECT_EQ(splash.particles().front().age, 0.0f);
}

TEST(ParticleSystem, FrozenWhenTimeScaleIsZero) {
    test::WorldFixture w;
    w.engine.subsystem<Renderer>();
    Object& o = w.create("puff");
    auto& ps = o.addComponent<ParticleSystem>(ParticleSystem::Preset::Puff);
    ps.play();
    Time::setTimeScale(0);
    w.stepSeconds(5.0f);
    EXPECT_TRUE(ps.isPlaying());
    // The scale is static rather than part of the fixture, so it is put back for tests that run
    // later in the same process. The EXPECT above does not leave the test on failure, so this line
    // is still reached.
    Time::setTimeScale(1);
}

} // namespace
} // namespace pw
