// Animator parameters: floats, bools and triggers as the character's look reads them.
#include "platform/core/animator.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

TEST(Services, AnimatorParametersAndTriggers) {
    WorldFixture w;
    auto& anim = w.create("c").addComponent<Animator>();
    anim.setFloat("RunningSpeed", 10);
    anim.setBool("InJump", true);
    anim.setTrigger("Reset");
    EXPECT_EQ(anim.getFloat("RunningSpeed"), 10);
    EXPECT_TRUE(anim.getBool("InJump"));
    // Reading a trigger this way also clears it, so one setTrigger is seen once and the second
    // read gives false. A float that was never set reads as 0 instead of failing.
    EXPECT_TRUE(anim.consumeTrigger("Reset"));
    EXPECT_FALSE(anim.consumeTrigger("Reset"));
    EXPECT_EQ(anim.getFloat("missing"), 0);
}
