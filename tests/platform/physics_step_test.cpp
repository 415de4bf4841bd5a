// What the contact callbacks report when objects are taken, hidden or destroyed around a physics step.

#include "platform/physics/physics_world.h"
#include "tests/support/world_fixture.h"
#include "values/tags.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {

enum class Take { Hide, Destroy, SwitchOff };

// A racer that takes every plank whose trigger it enters, the way the plank pick-up does.
struct Taker : Component {
    Take how = Take::Hide;
    int* taken = nullptr;
    int enters = 0, exits = 0, collisionExits = 0;
    void onTriggerEnter(Collider& other) override {
        ++enters;
        if (!other.object().compareTag(tag::brick)) return;
        ++*taken;
        switch (how) {
        case Take::Hide: other.object().setActive(false); break;
        case Take::Destroy: other.object().destroy(); break;
        case Take::SwitchOff: other.setEnabled(false); break;
        }
    }
    void onTriggerExit(Collider&) override { ++exits; }
    void onCollisionExit(const Collision&) override { ++collisionExits; }
};

// Counts the ends it hears into a counter that outlives it.
struct EndCounter : Component {
    int* ends = nullptr;
    void onTriggerExit(Collider&) override { ++*ends; }
};

struct Scene {
    Scene() { w.frameTime = 0.02f; } // one physics step per frame
    Object& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger) {
        Object& o = w.create(name);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>(size).setTrigger(trigger);
        return o;
    }
    Taker& racer(Vec3 pos, bool gravity = false) {
        Object& o = w.create("racer");
        o.setTag(tag::Player);
        o.transform().setPosition(pos);
        o.addComponent<CapsuleCollider>(0.5f, 2.0f);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setConstraints(gravity ? RigidbodyConstraints::FreezeRotation : RigidbodyConstraints::FreezeAll);
        rb.setUseGravity(gravity);
        auto& t = o.addComponent<Taker>();
        t.taken = &taken;
        return t;
    }
    WorldFixture w;
    int taken = 0;
};

} // namespace

TEST(ContactRules, TwoRacersInOnePlanksTriggerInOneStepTakeItOnce) {
    for (Take how : {Take::Hide, Take::Destroy, Take::SwitchOff}) {
        Scene s;
        Object& plank = s.box("plank", {0, 1, 0}, {2, 2, 2}, true);
        plank.setTag(tag::brick);
        Taker& first = s.racer({-0.5f, 1, 0});
        Taker& second = s.racer({0.5f, 1, 0});
        s.w.step(5);
        EXPECT_EQ(s.taken, 1) << "take " << static_cast<int>(how);
        EXPECT_EQ(first.enters + second.enters, 1) << "take " << static_cast<int>(how);
        // The one who took it hears the end as usual; the other never heard a begin, so hears no end.
        EXPECT_EQ(first.exits + second.exits, 1) << "take " << static_cast<int>(how);
    }
}

// Both sides of one pair would take the other (or give themselves up) on its begin. Whichever hears first
// does; the other side, destroyed or facing a destroyed one, hears no begin of that pair at all.
TEST(ContactRules, TheFirstReceiverOfABeginThatDestroysASideSilencesTheOther) {
    struct Grabber : Component {
        bool destroysItself = false;
        int* enters = nullptr;
        void onTriggerEnter(Collider& other) override {
            ++*enters;
            (destroysItself ? object() : other.object()).destroy();
        }
    };
    for (bool destroysItself : {false, true}) {
        SCOPED_TRACE(destroysItself ? "destroys itself" : "destroys the other side");
        Scene s;
        Object& plank = s.box("plank", {0, 1, 0}, {2, 2, 2}, true);
        Object& racer = s.w.create("racer");
        racer.transform().setPosition({0, 1, 0});
        racer.addComponent<CapsuleCollider>(0.5f, 2.0f);
        racer.addComponent<Rigidbody>().setConstraints(RigidbodyConstraints::FreezeAll);
        int enters = 0;
        for (Object* side : {&plank, &racer}) {
            auto& g = side->addComponent<Grabber>();
            g.destroysItself = destroysItself;
            g.enters = &enters;
        }
        s.w.step(3);
        EXPECT_EQ(enters, 1);
    }
}

TEST(ContactRules, DestroyingAnObjectEndsItsPairsForBothSides) {
    Scene s;
    Object& pickup = s.box("pickup", {0, 1, 0}, {2, 2, 2}, true);
    int pickupEnds = 0;
    pickup.addComponent<EndCounter>().ends = &pickupEnds;
    Taker& inside = s.racer({0, 1, 0});
    Object& ground = s.box("ground", {10, -0.5f, 0}, {6, 1, 6}, false);
    Taker& standing = s.racer({10, 1, 0}, true);
    s.w.step(10);
    ASSERT_EQ(inside.enters, 1);
    pickup.destroy();
    ground.destroy();
    s.w.step();
    EXPECT_EQ(inside.exits, 1); // the trigger's end, though the trigger is gone
    EXPECT_EQ(pickupEnds, 1);   // the destroyed side hears it too, before it goes
    EXPECT_EQ(standing.collisionExits, 1);
    s.w.step(5);
    EXPECT_EQ(inside.exits, 1); // once
    EXPECT_EQ(standing.collisionExits, 1);
}
