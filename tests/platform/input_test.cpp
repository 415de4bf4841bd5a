// The pointer as gameplay reads it, from scripted input.
#include "platform/core/input.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

TEST(Input, PressReleaseAndAxisFromScriptedPointer) {
    WorldFixture w;
    w.input->drag({100, 500}, {640, 500}, 4);
    w.release();
    w.step();
    EXPECT_TRUE(Input::pointerPressed());
    EXPECT_EQ(Input::axis("Mouse X"), 0);
    w.step();
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_NEAR(Input::axis("Mouse X"), 135 * 0.05f, 1e-4); // 135 reference pixels at 1080 wide
    w.step(3);
    w.step();
    EXPECT_TRUE(Input::pointerReleased());
    EXPECT_FALSE(Input::pointerHeld());
    // A press the UI claimed is invisible to gameplay from press to release.
    w.press();
    w.step();
    w.engine.input().claimedByUi = true;
    EXPECT_FALSE(Input::pointerPressed());
    w.release();
    w.step();
    EXPECT_FALSE(Input::pointerReleased());
    w.step();
    EXPECT_FALSE(w.engine.input().claimedByUi);
}
