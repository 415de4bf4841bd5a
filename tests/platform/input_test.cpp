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

// The table: a key does one action at most, whatever is bound, and only keys a player may have are bound.
TEST(KeyBindings, ABoundKeyMovesFromTheActionThatHadItAndReservedKeysAreRefused) {
    KeyBindings b;
    ASSERT_TRUE(b.bind(KeyAction::SteerLeft, keycode::D)); // steer right's key
    EXPECT_EQ(b.key(KeyAction::SteerLeft), keycode::D);
    EXPECT_EQ(b.key(KeyAction::SteerRight), keycode::A) << "the other action takes the old key";
    EXPECT_EQ(b.actionOf(keycode::D), KeyAction::SteerLeft);
    EXPECT_EQ(b.actionOf(keycode::A), KeyAction::SteerRight);
    ASSERT_TRUE(b.bind(KeyAction::Pause, keycode::Left)); // a fixed key, taken by the table
    EXPECT_EQ(b.actionOf(keycode::Left), KeyAction::Pause) << "no longer steers";
    EXPECT_EQ(b.actionOf(keycode::Right), KeyAction::SteerRight) << "the other fixed keys stay";
    EXPECT_EQ(b.actionOf(keycode::P), std::nullopt);
    const KeyBindings before = b;
    for (int code : {keycode::Escape, keycode::F11, 0, 3, keycode::kEnd, -1})
        EXPECT_FALSE(b.bind(KeyAction::Main, code)) << code;
    EXPECT_FALSE(b.bind(KeyAction::Back, keycode::Space)) << "Escape stays back";
    EXPECT_EQ(b, before);
    // Whatever was bound, no two actions share a key.
    for (int i = 0; i < kBindableActions; ++i)
        for (int j = i + 1; j < kBindableActions; ++j) EXPECT_NE(b.key(KeyAction(i)), b.key(KeyAction(j)));
}

TEST(KeyBindings, AStoredTableIsHeldToTheRules) {
    using Codes = std::array<int, kBindableActions>;
    const Codes custom = {13, 14, 40, 42}; // J, K, Enter, Backspace
    struct Case {
        const char* what;
        Codes stored, expected;
    };
    const Case cases[] = {
        {"every key one a player may bind", custom, custom},
        {"an unknown code is its action's default", {13, 0, 9999, 42}, {13, keycode::D, keycode::Space, 42}},
        {"a reserved key is its action's default",
         {keycode::Escape, 14, 40, keycode::F11},
         {keycode::A, 14, 40, keycode::P}},
        {"a key bound twice: the defaults", {13, 13, 40, 42}, KeyBindings::kDefaults},
        {"a fallback that would bind a key twice: the defaults", {keycode::D, 0, 40, 42}, KeyBindings::kDefaults},
    };
    for (const Case& c : cases) {
        const KeyBindings b = KeyBindings::fromCodes(c.stored);
        for (int i = 0; i < kBindableActions; ++i) EXPECT_EQ(b.key(KeyAction(i)), c.expected[i]) << c.what << " " << i;
    }
}

// The keyboard through its table: held keys steer, presses arrive once, and a key the game waits for goes
// nowhere else.
TEST(Keyboard, SteersAndPressesThroughItsBindingsAndHandsACapturedKeyOnlyToTheCapture) {
    Keyboard k;
    ASSERT_TRUE(k.bindings.bind(KeyAction::SteerLeft, 13)); // J
    k.key(13, true);
    EXPECT_EQ(k.read().steer, -1.0f) << "the rebound key steers";
    k.key(13, false);
    k.key(keycode::A, true);
    EXPECT_EQ(k.read().steer, 0.0f) << "the old key no longer does";
    k.key(keycode::A, false);
    k.key(keycode::Left, true);
    k.key(13, true);
    EXPECT_EQ(k.read().steer, -1.0f) << "two keys the same way steer as one";
    k.releaseAll();
    EXPECT_EQ(k.read().steer, 0.0f);
    k.key(keycode::Space, true);
    k.key(keycode::Space, true, true); // the system's repeat is no second press
    k.key(keycode::Space, false);
    EXPECT_TRUE(k.read().main);
    EXPECT_FALSE(k.read().main);

    k.captureNextKey();
    EXPECT_EQ(k.takeCaptured(), 0);
    k.key(keycode::Escape, true);
    k.key(keycode::Escape, false);
    const Keyboard::Read r = k.read();
    EXPECT_FALSE(r.back) << "the key the game waited for is no press";
    EXPECT_EQ(k.takeCaptured(), keycode::Escape);
    EXPECT_EQ(k.takeCaptured(), 0) << "once";
    EXPECT_FALSE(k.capturing());
    k.captureNextKey();
    k.key(keycode::D, true); // still held when it is bound
    EXPECT_EQ(k.read().steer, 0.0f) << "a captured key steers nothing until pressed again";
    EXPECT_EQ(k.takeCaptured(), keycode::D);
    k.key(keycode::D, false);
    k.captureNextKey();
    k.cancelCapture();
    k.key(keycode::P, true);
    EXPECT_TRUE(k.read().pause) << "after a cancel, keys work again";
    EXPECT_EQ(k.takeCaptured(), 0);
}
