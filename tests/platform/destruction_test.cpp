// Deferred destruction and scene clearing when objects are destroyed from inside callbacks, in every order.

#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {

// Destroys another object from its onDestroy.
struct DestroysOnDestroy : Component {
    // A Ref rather than a pointer, because the victim may be gone by the time onDestroy runs;
    // get() then gives null and nothing happens.
    Ref<Object> victim;
    void onDestroy() override {
        if (auto* v = victim.get()) v->destroy();
    }
};

// Counts its onDestroy calls into an int owned by the test. Without a target it does nothing,
// which lets the stale pointer test use it as a plain component.
struct Counted : Component {
    int* destroyed = nullptr;
    void onDestroy() override {
        if (destroyed) ++*destroyed;
    }
};

} // namespace

// Marks three generations for destruction in one frame, with the grandchild marked first or last,
// and expects each to go exactly once.
TEST(Destruction, ParentAndChildDestroyedInOneFrameGoTogetherInEitherOrder) {
    for (bool childFirst : {false, true}) {
        WorldFixture w;
        int destroyed = 0;
        Object& parent = w.create("parent");
        Object& child = w.create("child", parent);
        Object& grandchild = w.create("grandchild", child);
        for (Object* o : {&parent, &child, &grandchild}) o->addComponent<Counted>().destroyed = &destroyed;
        w.step();
        if (childFirst) grandchild.destroy();
        parent.destroy();
        child.destroy();
        if (!childFirst) grandchild.destroy();
        // The mark can be read at once, before the frame that carries it out.
        EXPECT_TRUE(grandchild.isDestroyed());
        w.step();
        EXPECT_EQ(w.engine.liveObjectCount(), 0u) << "child first: " << childFirst;
        EXPECT_EQ(destroyed, 3) << "child first: " << childFirst; // each onDestroy once
    }
}

// Destroying an object takes its whole subtree at the end of the frame, so until then every object below it
// reads as destroyed too, though only the top one was told: a check before use must not trust a child.
TEST(Destruction, EverythingBelowADestroyedObjectReadsDestroyedAtOnce) {
    WorldFixture w;
    Object& parent = w.create("parent");
    Object& child = w.create("child", parent);
    Object& grandchild = w.create("grandchild", child);
    Object& sibling = w.create("sibling");
    w.step();
    parent.destroy();
    for (Object* o : {&parent, &child, &grandchild}) EXPECT_TRUE(o->isDestroyed()) << o->name();
    EXPECT_FALSE(sibling.isDestroyed());
    EXPECT_EQ(w.engine.liveObjectCount(), 4u); // nothing is deleted before the frame's end
    w.step();
    EXPECT_EQ(w.engine.liveObjectCount(), 1u);
}

// Only racer is destroyed directly. Its onDestroy marks its own child stack, stack marks other,
// and other marks third, so the list of doomed objects grows while it is being worked through.
TEST(Destruction, OnDestroyMayDestroyAChildOfItsOwnObjectOrAnotherObject) {
    WorldFixture w;
    Object& racer = w.create("racer");
    Object& stack = w.create("stack", racer);
    Object& other = w.create("other");
    Object& third = w.create("third");
    racer.addComponent<DestroysOnDestroy>().victim = Ref<Object>(stack);
    stack.addComponent<DestroysOnDestroy>().victim = Ref<Object>(other);
    other.addComponent<DestroysOnDestroy>().victim = Ref<Object>(third);
    w.step();
    racer.destroy();
    w.step();
    EXPECT_EQ(w.engine.liveObjectCount(), 0u); // the chain ran to its end in the same frame
}

TEST(Destruction, SceneLoadAfterARootDestroyedAnotherRootInItsOnDestroy) {
    WorldFixture w;
    w.engine.scenes().registerScene("next", [](Engine& e) { e.create("fresh"); });
    Object& a = w.create("a");
    Object& b = w.create("b");
    Object& keeper = w.create("keeper");
    // Keeps keeper out of the scene change, so only b's onDestroy can remove it.
    ASSERT_TRUE(keeper.dontDestroyOnLoad("keeper"));
    a.addComponent<DestroysOnDestroy>().victim = Ref<Object>(b);
    b.addComponent<DestroysOnDestroy>().victim = Ref<Object>(keeper);
    w.step();
    w.engine.scenes().loadAsync("next");
    // The load is asynchronous and finishes on a later frame, hence several steps.
    w.step(3);
    // b went with the scene; keeper, which b's onDestroy marked, is destroyed as well.
    ASSERT_EQ(w.engine.roots().size(), 1u);
    EXPECT_EQ(w.engine.roots()[0]->name(), "fresh");
}

TEST(Destruction, RefMadeFromAStalePointerReadsAsMissing) {
    WorldFixture w;
    Object& o = w.create("gone");
    Object& kid = w.create("kid", o);
    Counted* c = &o.addComponent<Counted>();
    // Belongs to the child, which is never destroyed directly, so it also covers pointers lost
    // along with a parent.
    Transform* t = &kid.transform();
    Object* raw = &o;
    o.destroy();
    EXPECT_TRUE(Ref<Object>(raw)); // still there until the frame ends
    w.step();
    // These pointers dangle by now; making a Ref from one has to give a missing reference, not a
    // live one.
    EXPECT_FALSE(Ref<Counted>(c));
    EXPECT_FALSE(Ref<Transform>(t));
    EXPECT_FALSE(Ref<Object>(raw));
}
