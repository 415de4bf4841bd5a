// The game's collision layers, as the content sets them up: racers pass through every plank and through
// each other, planks thrown on the win run land on the staircase, and a knocked-out opponent's parts fall
// through everything.
#include "tests/support/world_fixture.h"

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

using namespace pw;

namespace {

struct LayerWorld {
    pw::test::WorldFixture w;
    LayerWorld() { content::registerContent(w.engine); }

    // A win step (default layer, like islands) whose top is at y = 0.
    void step() {
        Object& o = w.create("Step");
        o.setTag(tag::stepWin);
        o.transform().setPosition({0, -0.5f, 0});
        o.addComponent<BoxCollider>(Vec3(6, 1, 6));
    }
    // A dynamic box on `layer` dropped from y = 2.
    Rigidbody& drop(int layer, Vec3 size = {1.0f, 0.1f, 0.5f}) {
        Object& o = w.create("Falling");
        o.setLayer(layer);
        o.transform().setPosition({0, 2, 0});
        o.addComponent<BoxCollider>(size);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setConstraints(RigidbodyConstraints::FreezeRotation);
        return rb;
    }
};

} // namespace

TEST(Layers, RacersHaveALayerOfTheirOwn) {
    LayerWorld g;
    EXPECT_NE(content::kRacerLayer, 0) << "islands and win steps are on the default layer";
    EXPECT_FALSE(Physics::layersCollide(content::kRacerLayer, content::kLaidPlankLayer));
    EXPECT_FALSE(Physics::layersCollide(content::kRacerLayer, content::kCarriedPlankLayer));
    EXPECT_TRUE(Physics::layersCollide(content::kRacerLayer, content::kRacerLayer)) << "racers still meet";
    EXPECT_TRUE(Physics::layersCollide(content::kRacerLayer, 0));
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_FALSE(Physics::layersCollide(content::kKnockedOutLayer, layer)) << layer;
}

TEST(Layers, AThrownPlankLandsOnTheStaircaseAndAKnockedOutPartFallsThroughIt) {
    struct Case {
        const char* what;
        int layer;
        bool rests;
    };
    const Case cases[] = {
        {"plank of the win run", content::kLaidPlankLayer, true},
        {"part of a knocked-out opponent", content::kKnockedOutLayer, false},
        {"racer", content::kRacerLayer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerWorld g;
        g.step();
        Rigidbody& body = g.drop(c.layer);
        g.w.stepSeconds(1.5f);
        if (c.rests) EXPECT_NEAR(body.transform().position().y, 0.05f, 0.05f);
        else EXPECT_LT(body.transform().position().y, -2);
    }
}
