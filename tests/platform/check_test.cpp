// Contract checks: a broken call logs one error naming the check's file and line and leaves the state as
// it was; the test world fails a test on an error it did not declare.
#include "platform/core/check.h"

#include "platform/physics/physics_world.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

using namespace pw;
using pw::test::WorldFixture;

// Each case runs one forbidden call in a fresh world, then asks its own predicate whether the
// state is as before. The objects are the same each time: a on layer 3, with b as its child.
TEST(Check, ABrokenContractIsLoggedWithFileAndLineAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(WorldFixture&, Object& a, Object& b)> call;
        std::function<bool(WorldFixture&, Object& a, Object& b)> unchanged;
        const char* where;
    };
    const Case cases[] = {
        {"a parent under its own child",
         [](WorldFixture&, Object& a, Object& b) { a.transform().setParent(&b.transform()); },
         [](WorldFixture&, Object& a, Object& b) {
             // Both links are checked, because a half-done reparent could change either one.
             return a.transform().parent() == nullptr && b.transform().parent() == &a.transform();
         },
         "platform/core/object.cpp:"},
        {"a layer past 31", [](WorldFixture&, Object& a, Object&) { a.setLayer(32); },
         [](WorldFixture&, Object& a, Object&) { return a.layer() == 3; }, "platform/core/object.cpp:"},
        {"a negative layer", [](WorldFixture&, Object& a, Object&) { a.setLayer(-1); },
         [](WorldFixture&, Object& a, Object&) { return a.layer() == 3; }, "platform/core/object.cpp:"},
        {"a layer pair past 31",
         [](WorldFixture& w, Object&, Object&) { w.engine.subsystem<PhysicsWorld>().setLayerCollision(3, 40, false); },
         [](WorldFixture& w, Object&, Object&) { return w.engine.subsystem<PhysicsWorld>().layersCollide(3, 3); },
         "platform/physics/physics_world.cpp:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFixture w;
        // Declared ahead of the call; the fixture would otherwise fail the test for the very error
        // it wants.
        w.expectError("check failed: ");
        Object& a = w.create("a");
        a.setLayer(3);
        Object& b = w.create("b", a);
        c.call(w, a, b);
        EXPECT_TRUE(c.unchanged(w, a, b));
        // Exactly one line, so a broken call may neither log twice nor set off further messages.
        ASSERT_EQ(w.engine.log().lines().size(), 1u);
        EXPECT_EQ(w.engine.log().lines()[0].level, LogLevel::Error);
        // The match stops at the colon after the file name, which leaves the line number free to
        // change.
        EXPECT_NE(w.engine.log().lines()[0].text.find(c.where), std::string::npos) << w.engine.log().lines()[0].text;
    }
}

TEST(Check, TheTestWorldFailsATestOnAnErrorItDidNotDeclare) {
    // The fixture lives wholly inside the statement, so the failure it raises is caught there and
    // compared with the text.
    EXPECT_NONFATAL_FAILURE(
        {
            WorldFixture w;
            Log::error("the bridge fell down");
        },
        "did not declare with expectError: the bridge fell down");
    WorldFixture declared;
    // Part of the message is enough to declare it.
    declared.expectError("fell down");
    Log::error("the bridge fell down");
}
