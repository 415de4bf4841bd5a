// The SDL window's pointer: mouse and the first finger feed one pointer in drawable pixels.

#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace pw {
namespace {

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.width = 360;
        o.height = 640;
        o.vsync = false;
        std::string err;
        window = Window::open(o, &err);
        if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
        input = window->makeInput();
        window->pollEvents();
    }
    void push(SDL_Event e) {
        SDL_PushEvent(&e);
        window->pollEvents();
    }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) { e.motion.x = x; e.motion.y = y; e.motion.which = 0; }
        else { e.button.x = x; e.button.y = y; e.button.button = SDL_BUTTON_LEFT; e.button.which = 0; }
        e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        push(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    float scaleX() const { int w, h; SDL_GetWindowSize(window->sdlWindow(), &w, &h); return float(window->width()) / float(w); }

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
    mouse(SDL_MOUSEMOTION, 150, 220);
    EXPECT_NEAR(input->sample().position.x, 150 * scaleX(), 1.0f);
    mouse(SDL_MOUSEBUTTONUP, 150, 220);
    EXPECT_FALSE(input->sample().held);
}

// A quick click (or tap) can go down and up between two frames; the frame after it must still see the
// press, or the button under it never fires.
TEST_F(WindowInput, ClickShorterThanAFrameIsSeenForOneFrame) {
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
        SDL_PushEvent(&e);
        e.type = up;
        SDL_PushEvent(&e);
        window->pollEvents(); // both in one frame's events
    };
    for (auto [down, up] : {std::pair<Uint32, Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP},
                            std::pair<Uint32, Uint32>{SDL_FINGERDOWN, SDL_FINGERUP}}) {
        shortPress(down, up);
        EXPECT_TRUE(input->sample().held) << "the press of a short click";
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
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);   // a second finger is ignored
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    EXPECT_NEAR(input->sample().position.x, 0.25f * window->width(), 1.0f);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    EXPECT_TRUE(input->sample().held) << "lifting the second finger does not release the first";
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    EXPECT_NEAR(input->sample().position.x, 0.5f * window->width(), 1.0f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    s = input->sample();
    EXPECT_FALSE(s.held);
    EXPECT_NEAR(s.position.x, 0.5f * window->width(), 1.0f) << "released where the finger left";
}

TEST_F(WindowInput, ResizeIsSeenByTheInputSample) {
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

} // namespace
} // namespace pw
