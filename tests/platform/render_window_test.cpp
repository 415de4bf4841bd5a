// The SDL window's pointer: mouse and the first finger feed one pointer in drawable pixels.

#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace pw {
namespace {

// Feeds synthetic SDL events to a real window and checks the input sample that comes out. The
// fixture opens a window and takes its input backend from it. A test then puts events on SDL's
// queue, lets pollEvents() work through them, and reads the result with sample(). One pollEvents()
// call stands for one frame, so whether events share a poll or get one each is part of what is
// tested. Tests derived from DesktopInput run the same path on SDL's offscreen driver.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.width = 360;
        o.height = 640;
        o.vsync = false;
        std::string err;
        window = Window::open(o, &err);
        // A skip in SetUp returns at once and keeps the test body from running, so no test has to
        // check for a null window or input. TearDown still runs.
        if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
        input = window->makeInput();
        // Handles the events that opening the window queued, so they don't mix with the first ones
        // a test pushes.
        window->pollEvents();
    }
    // Each event gets a poll of its own, so a press and a release sent through here land in
    // different frames.
    void push(SDL_Event e) {
        SDL_PushEvent(&e);
        window->pollEvents();
    }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = 0;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = 0;
        }
        // Motion and button events keep windowID at the same place in the SDL_Event union, so this
        // one assignment serves both branches.
        e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, so tests multiply by the
    // drawable size and don't need scaleX().
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    // Drawable pixels per window unit, which differ on high-density displays. With a 720 pixel
    // drawable in a 360 wide window this is 2, so a mouse event at x = 100 is expected at 200.
    float scaleX() const {
        int w, h;
        SDL_GetWindowSize(window->sdlWindow(), &w, &h);
        return float(window->width()) / float(w);
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<InputBackend> input;
};

TEST_F(WindowInput, MouseButtonHoldsThePointerWhereItIs) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    auto s = input->sample();
    EXPECT_TRUE(s.held);
    EXPECT_NEAR(s.position.x, 100 * scaleX(), 1.0f);
    EXPECT_EQ(s.windowWidth, float(window->width()));
    EXPECT_EQ(s.windowHeight, float(window->height()));
    // Motion with the button still down must move the pointer, not just the press that started it.
    mouse(SDL_MOUSEMOTION, 150, 220);
    EXPECT_NEAR(input->sample().position.x, 150 * scaleX(), 1.0f);
    mouse(SDL_MOUSEBUTTONUP, 150, 220);
    EXPECT_FALSE(input->sample().held);
}

// A quick click (or tap) can go down and up between two frames; the frame after it must still see the
// press, or the button under it never fires.
TEST_F(WindowInput, ClickShorterThanAFrameIsSeenForOneFrame) {
    // Queues both events before polling. Going through push() would poll after the press and hide
    // the case under test.
    auto shortPress = [&](Uint32 down, Uint32 up) {
        SDL_Event e{};
        e.type = down;
        if (down == SDL_MOUSEBUTTONDOWN) {
            e.button.x = 120;
            e.button.y = 300;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        } else {
            e.tfinger.fingerId = 3;
            e.tfinger.x = 0.3f;
            e.tfinger.y = 0.4f;
        }
        // SDL_PushEvent copies the event into the queue, so the same struct can be changed and
        // pushed again as the release.
        SDL_PushEvent(&e);
        e.type = up;
        SDL_PushEvent(&e);
        window->pollEvents(); // both in one frame's events
    };
    for (auto [down, up] : {std::pair<Uint32, Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP},
                            std::pair<Uint32, Uint32>{SDL_FINGERDOWN, SDL_FINGERUP}}) {
        shortPress(down, up);
        EXPECT_TRUE(input->sample().held) << "the press of a short click";
        // The test adds no events before this poll, so the release seen next has to be left over
        // from the previous frame.
        window->pollEvents();
        EXPECT_FALSE(input->sample().held) << "and its release on the next frame";
    }
}

TEST_F(WindowInput, OnlyTheFirstFingerSteers) {
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    auto s = input->sample();
    ASSERT_TRUE(s.held);
    EXPECT_NEAR(s.position.x, 0.25f * window->width(), 1.0f);
    EXPECT_NEAR(s.position.y, 0.5f * window->height(), 1.0f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f); // a second finger is ignored
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    EXPECT_NEAR(input->sample().position.x, 0.25f * window->width(), 1.0f);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    EXPECT_TRUE(input->sample().held) << "lifting the second finger does not release the first";
    // Finger 7 must still steer after finger 8 has come and gone, which shows that the pointer
    // follows the finger's id and not the latest event.
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    EXPECT_NEAR(input->sample().position.x, 0.5f * window->width(), 1.0f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    s = input->sample();
    EXPECT_FALSE(s.held);
    EXPECT_NEAR(s.position.x, 0.5f * window->width(), 1.0f) << "released where the finger left";
}

TEST_F(WindowInput, ResizeIsSeenByTheInputSample) {
    // The window starts taller than wide (360 by 640), so a sample wider than high can only come
    // from the new size. The width is compared with window->width() and not with 500, because the
    // drawable may have another scale.
    window->setSize(500, 300);
    window->pollEvents();
    auto s = input->sample();
    EXPECT_EQ(s.windowWidth, float(window->width()));
    EXPECT_GT(s.windowWidth, s.windowHeight);
}

TEST_F(WindowInput, F11TogglesFullscreen) {
    auto full = [&] { return (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    auto pressF11 = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        e.key.keysym.sym = SDLK_F11;
        e.key.windowID = SDL_GetWindowID(window->sdlWindow());
        push(e);
    };
    ASSERT_FALSE(full());
    pressF11();
    EXPECT_TRUE(full());
    pressF11();
    EXPECT_FALSE(full());
}

// Keys, focus and gamepads on SDL's offscreen driver: no X server around, so no other program's window takes
// the focus in the middle of a test and sends real focus events among the test's own.
class DesktopInput : public WindowInput {
protected:
    // The hints go before the base SetUp because SDL chooses its video driver when video starts,
    // which opening a window requires.
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // An offscreen window never has the keyboard focus, and SDL holds back controller input from a
        // program without it (as the game wants when the player is in another window).
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        WindowInput::SetUp();
    }
    // Hints last for the whole process, so they are overwritten here, after the window is closed,
    // or later tests would inherit them.
    void TearDown() override {
        window.reset();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    }
};

// A key event as SDL delivers it: the key's place, and what the layout makes of it.
SDL_Event keyEvent(Window& window, SDL_Scancode place, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = place;
    e.key.keysym.sym = SDL_GetKeyFromScancode(place);
    e.key.repeat = repeat ? 1 : 0;
    e.key.windowID = SDL_GetWindowID(window.sdlWindow());
    return e;
}

TEST_F(DesktopInput, KeysSteerAndPressTheMainPauseAndBackKeysOnce) {
    auto key = [&](SDL_Scancode k, bool down, bool repeat = false) { push(keyEvent(*window, k, down, repeat)); };
    key(SDL_SCANCODE_RIGHT, true);
    EXPECT_EQ(input->sample().steer, 1.0f);
    key(SDL_SCANCODE_A, true); // both ways at once cancel
    EXPECT_EQ(input->sample().steer, 0.0f);
    key(SDL_SCANCODE_RIGHT, false);
    EXPECT_EQ(input->sample().steer, -1.0f);
    key(SDL_SCANCODE_A, false);
    EXPECT_EQ(input->sample().steer, 0.0f);
    struct Case {
        SDL_Scancode key;
        bool InputBackend::Sample::*flag;
    };
    const Case cases[] = {{SDL_SCANCODE_RETURN, &InputBackend::Sample::main},
                          {SDL_SCANCODE_KP_ENTER, &InputBackend::Sample::main},
                          {SDL_SCANCODE_SPACE, &InputBackend::Sample::main},
                          {SDL_SCANCODE_P, &InputBackend::Sample::pause},
                          {SDL_SCANCODE_ESCAPE, &InputBackend::Sample::back}};
    for (const Case& c : cases) {
        key(c.key, true);
        key(c.key, true, true); // held: the key repeats, the press does not
        key(c.key, false);      // down and up before the frame: still one press
        EXPECT_TRUE(input->sample().*c.flag) << SDL_GetScancodeName(c.key);
        EXPECT_FALSE(input->sample().*c.flag) << SDL_GetScancodeName(c.key);
    }
}

// The window maps keys through the table gameplay set on its keyboard, and a key the game waits for to bind
// reaches nothing else.
TEST_F(DesktopInput, KeysGoThroughTheBindingsGameplaySetsAndACapturedKeyPressesNothing) {
    auto key = [&](SDL_Scancode k, bool down) { push(keyEvent(*window, k, down)); };
    Keyboard* keyboard = input->keyboard();
    ASSERT_NE(keyboard, nullptr);
    KeyBindings b;
    ASSERT_TRUE(b.bind(KeyAction::SteerLeft, SDL_SCANCODE_J));
    ASSERT_TRUE(b.bind(KeyAction::Pause, SDL_SCANCODE_LEFT));
    keyboard->bindings = b;
    key(SDL_SCANCODE_J, true);
    EXPECT_EQ(input->sample().steer, -1.0f) << "the rebound key steers";
    key(SDL_SCANCODE_J, false);
    key(SDL_SCANCODE_A, true);
    EXPECT_EQ(input->sample().steer, 0.0f) << "the old one no longer does";
    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_LEFT, true);
    InputBackend::Sample s = input->sample();
    EXPECT_TRUE(s.pause) << "a fixed key the table took does its new action";
    EXPECT_EQ(s.steer, 0.0f) << "and only that";
    key(SDL_SCANCODE_LEFT, false);
    keyboard->captureNextKey();
    key(SDL_SCANCODE_ESCAPE, true);
    key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_FALSE(input->sample().back);
    EXPECT_EQ(keyboard->takeCaptured(), SDL_SCANCODE_ESCAPE);
}

TEST_F(DesktopInput, FocusLostAndMinimisedPauseOnceAndComingBackResumes) {
    std::vector<bool> reported;
    window->setPauseListener([&](bool paused) { reported.push_back(paused); });
    auto windowEvent = [&](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        e.window.windowID = SDL_GetWindowID(window->sdlWindow());
        push(e);
    };
    push(keyEvent(*window, SDL_SCANCODE_LEFT, true));
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(input->sample().steer, 0.0f) << "a key held as the window went away is let go";
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

// A controller plugged in while the game runs is opened and steers; unplugged, its stick lets go.
TEST_F(DesktopInput, AGamepadPluggedInLaterSteersWithItsStickAndPressesWithItsButtons) {
    // Sized by the SDL_CONTROLLER enums, so their values can be used directly as axis and button
    // indices below.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) GTEST_SKIP() << "no virtual controllers here: " << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // Virtual axis and button values only turn into events at SDL_JoystickUpdate(), so it has to
    // run before the window polls.
    auto pump = [&] {
        SDL_JoystickUpdate();
        window->pollEvents();
    };
    // Lets the window see the new device and open it before the stick moves.
    pump();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pump();
    EXPECT_NEAR(input->sample().steer, 1.0f, 1e-3f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -3000); // inside the dead zone
    pump();
    EXPECT_EQ(input->sample().steer, 0.0f);
    // About half of full travel to the left. The bound of -0.3 is loose, so the test doesn't fix
    // how the range outside the dead zone is scaled.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    pump();
    EXPECT_LT(input->sample().steer, -0.3f);
    struct Case {
        SDL_GameControllerButton button;
        bool InputBackend::Sample::*flag;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, &InputBackend::Sample::main},
                          Case{SDL_CONTROLLER_BUTTON_START, &InputBackend::Sample::pause},
                          Case{SDL_CONTROLLER_BUTTON_B, &InputBackend::Sample::back}}) {
        SDL_JoystickSetVirtualButton(pad, c.button, 1);
        // Without a pump between press and release, SDL would see the button unchanged and send no
        // event.
        pump();
        SDL_JoystickSetVirtualButton(pad, c.button, 0);
        pump();
        EXPECT_TRUE(input->sample().*c.flag) << c.button;
    }
    SDL_JoystickClose(pad);
    // The stick is still at -16384 here, so the zero steer below shows that unplugging lets go of
    // it.
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(input->sample().steer, 0.0f);
}

} // namespace
} // namespace pw
