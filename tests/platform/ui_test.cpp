/*
 * Builds small UI trees on a canvas, runs whole frames over them and compares the resulting screen
 * rectangles, click counts and field texts. Elements are placed in canvas units with y pointing
 * up, while screen rectangles and pointer positions are in pixels with y pointing down. Pointer
 * input is scripted and takes effect in the frame stepped after it, so the helpers pair the two.
 * Keyboard and wheel tests hand SDL events to the listeners that attaching a window registers, and
 * the last test opens a real window and reads colours back from a screenshot.
 */
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_demo.h"
#include "platform/window/window.h"

#include "tests/support/render_scene.h"
#include "tests/support/world_fixture.h"
#include <SDL2/SDL.h>
#include <filesystem>

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {

// A canvas on a headless UI of a given window shape, with helpers that build elements under it.
struct UiWorld {
    // Must stay declared before the UI reference below: members are initialised in declaration
    // order, and that reference is taken from this world's engine.
    WorldFixture w;
    UiSystem& ui = w.engine.subsystem<UiSystem>();
    Object* canvas = nullptr;

    // At the default 1080x1920 the canvas scale is 1, so sizes given to place() are also screen
    // pixels and the middle of the canvas is (540, 960).
    explicit UiWorld(int width = 1080, int height = 1920) {
        ui.setScreenSize(width, height);
        canvas = &w.create("Canvas");
        canvas->addComponent<Canvas>();
    }

    // A null parent means the canvas itself. The RectTransform is added here, so callers can use
    // getComponent<RectTransform>() on the result without a null check.
    Object& element(const std::string& name, Object* parent = nullptr) {
        Object& o = w.create(name, parent ? *parent : *canvas);
        o.addComponent<RectTransform>();
        return o;
    }
    // A 300x120 button at the middle of its parent, counting its clicks.
    UiButton& button(const std::string& name, int& clicks, Object* parent = nullptr, Vec2 at = {0, 0}) {
        // With the default position on the default canvas the button covers x 390..690 and y
        // 900..1020, which the pointer coordinates in the tests rely on. The click handler keeps a
        // reference to the counter, so the counter must stay at its address for as long as the
        // button can be clicked.
        Object& o = element(name, parent);
        o.getComponent<RectTransform>()->place(at, {300, 120});
        o.addComponent<UiImage>().color = {0.2f, 0.6f, 1, 1};
        auto& b = o.addComponent<UiButton>();
        b.onClick = [&clicks] { ++clicks; };
        return b;
    }
    Object& find(const std::string& path) { return u_find(*canvas, path); }
    static Object& u_find(Object& root, const std::string& path) {
        // The path is relative to the root, with a slash between levels, as in "row/a". A wrong
        // path throws with its name in the message, where following the null result would end the
        // whole test program.
        Transform* t = root.transform().find(path);
        if (!t) throw std::runtime_error("no UI object " + path);
        return t->object();
    }
    Rect rectOf(Object& o) { return o.getComponent<RectTransform>()->screenRect(); }
    // The step runs the frame that sees the press. Without it a press followed by a release would
    // leave no frame in which the pointer is down.
    void press(Vec2 p) {
        w.press(p);
        w.step();
    }
    // Moves with the pointer held down, so this is a drag, not a hover.
    void moveTo(Vec2 p) {
        w.hold(p);
        w.step();
    }
    // Takes no position: the release happens where the pointer was last put, so a test that wants
    // to let go elsewhere calls moveTo first.
    void release() {
        w.release();
        w.step();
    }
};

// The tolerance of a hundredth of a pixel absorbs float rounding at scales such as 0.5625.
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

} // namespace

// --- Layout

TEST(UiLayout, AnchorsStickToEdgesAndScaleByTheShorterSideOfAnyWindow) {
    struct Case {
        int w, h;
        // The expected rectangles follow from a scale equal to the smaller of width/1080 and
        // height/1920. For the badge at 1920x1080 that is 0.5625, so x = 1920 - (20 + 200) *
        // 0.5625 = 1796.25 and y = 30 * 0.5625 = 16.875.
        Rect topRight, bottomBar, centre;
    };
    // Elements: a 200x100 badge 20 right / 30 down from the top-right corner; a bar stretched along the
    // bottom with 20 px margins, 150 high, 10 above the edge; a 400x200 box 100 above the middle.
    const Case cases[] = {
        {1080, 1920, {860, 30, 200, 100}, {20, 1760, 1040, 150}, {340, 760, 400, 200}},
        {540, 960, {430, 15, 100, 50}, {10, 880, 520, 75}, {170, 380, 200, 100}},
        // Landscape: the height is the shorter side (scale 0.5625); anchors still reach the far corners.
        {1920,
         1080,
         {1796.25f, 16.875f, 112.5f, 56.25f},
         {11.25f, 990, 1897.5f, 84.375f},
         {847.5f, 427.5f, 225, 112.5f}},
        // A thin tall window: the width rules (scale 0.5) and the badge stays in the corner.
        {540, 1920, {430, 15, 100, 50}, {10, 1840, 520, 75}, {170, 860, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiWorld u(c.w, c.h);
        auto& badge = *u.element("badge").getComponent<RectTransform>();
        // With one argument the pivot goes to the same corner as the anchor, so the offset below
        // is measured between the two top-right corners: on a 1080 wide canvas the right edge
        // lands at 1060 and the left one at 860.
        badge.anchor({1, 1});
        badge.place({-20, -30}, {200, 100});
        auto& bar = *u.element("bar").getComponent<RectTransform>();
        // Different left and right anchors stretch the bar, and its width in place() is then added
        // to the parent's: 1080 - 40 = 1040. The pivot on the bottom edge makes the 10 a gap below
        // the bar, so its top is at 1920 - 10 - 150 = 1760.
        bar.anchor({0, 0}, {1, 0}, {0.5f, 0});
        bar.place({0, 10}, {-40, 150});
        auto& box = *u.element("box").getComponent<RectTransform>();
        // Without an anchor call an element hangs from the middle of its parent. Up is positive:
        // the centre is at 960 - 100 = 860 and the top at 760.
        box.place({0, 100}, {400, 200});
        u.w.step();
        expectRect(badge.screenRect(), c.topRight);
        expectRect(bar.screenRect(), c.bottomBar);
        expectRect(box.screenRect(), c.centre);
        // The pass over the tree and the one-off query agree.
        for (auto& n : u.ui.nodes())
            if (n.object == &box.object()) expectRect(n.rect, c.centre);
    }
}

TEST(UiLayout, TransformScaleGrowsTheRectAboutItsPivotWithEverythingInside) {
    UiWorld u;
    Object& panel = u.element("panel");
    panel.getComponent<RectTransform>()->place({0, 0}, {400, 400});
    Object& inner = u.element("inner", &panel);
    inner.getComponent<RectTransform>()->anchor({0, 1}).place({0, 0}, {100, 50}); // top-left corner
    // The panel's pivot is its middle, so doubling 400x400 spreads it evenly to 800x800 with its
    // corner at (540 - 400, 960 - 400) = (140, 560). The inner element keeps its corner there and
    // doubles from 100x50 to 200x100.
    panel.transform().setLocalScale({2, 2, 1});
    u.w.step();
    expectRect(u.rectOf(panel), {140, 560, 800, 800});
    expectRect(u.rectOf(inner), {140, 560, 200, 100});
}

TEST(UiLayout, TransformMoveBecomesTheNewPlaceOfTheElement) {
    // A coin flies to the coin counter by world position; both are UI objects in different corners.
    UiWorld u;
    Object& counter = u.element("counter");
    // The pivot is named separately here, so the offset places the counter's centre: 100 in from
    // the right and 100 down, at (980, 100) on screen.
    counter.getComponent<RectTransform>()->anchor({1, 1}, {1, 1}, {0.5f, 0.5f}).place({-100, -100}, {80, 80});
    Object& holder = u.element("holder");
    // The holder's lower-left corner is its pivot, which puts its centre, and the coin's, at (300,
    // 1620) before the move.
    holder.getComponent<RectTransform>()->anchor({0, 0}).place({150, 150}, {300, 300});
    Object& coin = u.element("coin", &holder);
    coin.getComponent<RectTransform>()->place({0, 0}, {60, 60});
    u.w.step();
    // A world position written between frames has to survive the next layout pass. If the pass
    // rebuilt the place from the old anchored offset alone, the coin would jump back to its
    // holder.
    coin.transform().setPosition(counter.transform().position());
    u.w.step();
    Vec2 c = u.rectOf(coin).center(), target = u.rectOf(counter).center();
    EXPECT_NEAR(c.x, target.x, 0.01f);
    EXPECT_NEAR(c.y, target.y, 0.01f);
    // Re-parenting keeps the place too.
    coin.transform().setParent(&counter.transform(), true);
    // The coin's offset now counts from another parent, so this frame shows whether it was
    // recomputed for the counter and not carried over from the holder.
    u.w.step();
    EXPECT_NEAR(u.rectOf(coin).center().x, target.x, 0.01f);
    EXPECT_NEAR(u.rectOf(coin).center().y, target.y, 0.01f);
}

// --- Buttons and the pointer

TEST(UiButton, FiresOnceOnReleaseInsideAndOnlyWhenPressedInsideAndUsable) {
    const Vec2 inside{540, 960}, outside{540, 300};
    struct Case {
        const char* name;
        bool interactable;
        Vec2 pressAt, releaseAt;
        int clicks;
    };
    // A click needs both ends of the gesture on a usable button. In the first and last rows the
    // pointer does not move, so the drag step is just one more frame of holding.
    const Case cases[] = {
        {"press and release inside", true, inside, inside, 1},
        {"slide off before release", true, inside, outside, 0},
        {"slide on from outside", true, outside, inside, 0},
        {"not interactable", false, inside, inside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld u;
        int clicks = 0;
        UiButton& b = u.button("b", clicks);
        b.interactable = c.interactable;
        u.press(c.pressAt);
        EXPECT_EQ(clicks, 0) << "fired on press";
        u.moveTo(c.releaseAt);
        u.release();
        EXPECT_EQ(clicks, c.clicks);
        // Idle frames after the release show that the click is used up and not repeated while
        // nothing new happens.
        u.w.step(3);
        EXPECT_EQ(clicks, c.clicks) << "fired again later";
    }
}

TEST(UiButton, APressOnUiNeverReachesGameplayButOneOnTheWorldDoes) {
    struct Case {
        const char* name;
        bool raycastTarget, interactable;
        Vec2 at;
        bool claimed;
    };
    // Both the image and the button can claim a press. The second row leaves just the button to do
    // it, and the third shows that a greyed button still keeps the press from the world although
    // it will not fire.
    const Case cases[] = {
        {"usable button", true, true, {540, 960}, true},
        {"button whose image lets presses through", false, true, {540, 960}, true},
        {"greyed button with an image in front", true, false, {540, 960}, true},
        {"empty water", true, true, {540, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld u;
        int clicks = 0;
        UiButton& b = u.button("b", clicks);
        b.interactable = c.interactable;
        b.getComponent<UiImage>()->raycastTarget = c.raycastTarget;
        bool sawPress = false, sawHold = false, sawRelease = false;
        float axis = 0;
        // The pressed and released states last for a single frame, so they have to be gathered
        // after every step; looking once at the end would miss the press.
        auto watch = [&] {
            sawPress |= Input::pointerPressed();
            sawHold |= Input::pointerHeld();
            sawRelease |= Input::pointerReleased();
            axis += std::abs(Input::axis("Mouse X"));
        };
        u.press(c.at);
        watch();
        // The 40 pixels give the mouse axis something to report while the pointer stays on the
        // button, whose right edge is at 690. A claimed press must hide this movement too, or a
        // drag on a button would steer the game.
        u.moveTo(c.at + Vec2(40, 0));
        watch();
        u.release();
        watch();
        EXPECT_EQ(sawPress, !c.claimed);
        EXPECT_EQ(sawHold, !c.claimed);
        EXPECT_EQ(sawRelease, !c.claimed);
        EXPECT_EQ(axis > 0, !c.claimed);
        // The next press on the world is gameplay's again.
        u.press({540, 200});
        // The claim ends with the release. If it lingered, the world would stay deaf after the
        // first button press.
        EXPECT_TRUE(Input::pointerPressed());
    }
}

TEST(UiButton, WhatIsInFrontTakesThePressAndHiddenObjectsTakeNothing) {
    UiWorld u;
    int back = 0, front = 0, top = 0;
    u.button("back", back);
    u.button("front", front); // later sibling: drawn over "back"
    // A label over the front button lets the press through to it.
    Object& label = u.element("label", &u.find("front"));
    // Text does not stand in the way of the pointer by default, so a caption can cover its button.
    label.addComponent<UiText>().text = "PLAY";
    u.press({540, 960});
    u.release();
    EXPECT_EQ(back, 0);
    EXPECT_EQ(front, 1);

    // A canvas with a higher sort order is in front whatever the creation order.
    Object& overlay = u.w.create("Overlay");
    // The three canvases overlap at the same point. The low one is created last, so creation order
    // alone would put it in front; its order of -1 must win over that.
    overlay.addComponent<Canvas>().sortOrder = 5;
    Object& low = u.w.create("LowCanvas");
    low.addComponent<Canvas>().sortOrder = -1;
    int lowClicks = 0;
    u.button("low", lowClicks, &low);
    u.button("top", top, &overlay);
    u.press({540, 960});
    u.release();
    EXPECT_EQ(top, 1);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(lowClicks, 0);

    // With the overlay hidden the same point belongs to the front button again, whose count goes
    // from 1 to 2 while the top one stays at 1.
    overlay.setActive(false);
    u.w.step();
    u.press({540, 960});
    u.release();
    EXPECT_EQ(top, 1);
    EXPECT_EQ(front, 2);
}

TEST(UiButton, AClickHandlerThatHidesItsPanelOrThrowsDoesNotBreakTheFrame) {
    UiWorld u;
    u.w.expectError("threw in button onClick: boom");
    int clicks = 0;
    Object& panel = u.element("panel");
    // The panel fills the canvas, so the button inside it is still centred on (540, 960).
    panel.getComponent<RectTransform>()->stretch();
    UiButton& b = u.button("close", clicks, &panel);
    // Both disturbances come in one call: the button's own parent is hidden while its click is
    // being handled, and then the handler throws. The exception has to end up in the log, not in
    // the caller of step().
    b.onClick = [&] {
        ++clicks;
        panel.setActive(false);
        throw std::runtime_error("boom");
    };
    u.press({540, 960});
    u.release();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_TRUE(u.w.logged("boom"));
    u.press({540, 960}); // the hidden button is not there any more
    u.release();
    EXPECT_EQ(clicks, 1);
}

// --- Input field

TEST(UiInputField, KeepsToItsCharacterLimitCountingCharactersNotBytes) {
    struct Case {
        int limit;
        std::vector<std::string> typed;
        std::string want;
    };
    // When a piece does not fit whole, its beginning is still taken: after "ab" and "cd" the limit
    // of 5 admits the e of "ef" and nothing more. "Zoë " fills a limit of 4 although it is 5 bytes
    // long, and a limit of 0 means none.
    const Case cases[] = {
        {5, {"abcdefgh"}, "abcde"},
        {5, {"ab", "cd", "ef", "g"}, "abcde"},
        {4, {"Zoë ", "Ålesund"}, "Zoë "},
        {3, {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}, "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {0, {"no limit at all, really"}, "no limit at all, really"},
        {10, {"two\nlines\t"}, "twolines"}, // one line only
    };
    for (const Case& c : cases) {
        UiWorld u;
        Object& o = u.element("name");
        auto& f = o.addComponent<UiInputField>();
        auto& shown = u.element("text", &o).addComponent<UiText>();
        // The field copies its text into this component as part of the edit, so the check below
        // needs no step in between.
        f.textComponent = &shown;
        f.characterLimit = c.limit;
        f.focus();
        for (auto& t : c.typed) f.typeText(t);
        EXPECT_EQ(f.text, c.want) << "limit " << c.limit;
        EXPECT_EQ(shown.text, c.want);
    }
}

TEST(UiInputField, BackspaceRemovesWholeCharacters) {
    UiWorld u;
    auto& f = u.element("name").addComponent<UiInputField>();
    f.typeText("añ");
    // The ñ is two bytes in UTF-8. Removing just the last byte would leave a broken sequence
    // behind the a.
    f.backspace();
    EXPECT_EQ(f.text, "a");
    f.backspace();
    // One backspace more than there are characters: on an empty field it does nothing.
    f.backspace();
    EXPECT_EQ(f.text, "");
}

TEST(UiInputField, EditingEndsOnceOnSubmitOrOnAPressElsewhere) {
    UiWorld u;
    Object& o = u.element("name");
    // 400 up from the middle puts the field's centre at y 960 - 400 = 560, so it covers x 240..840
    // and y 500..620.
    o.getComponent<RectTransform>()->place({0, 400}, {600, 120});
    auto& f = o.addComponent<UiInputField>();
    std::vector<std::string> ended;
    f.onEndEdit = [&](const std::string& s) { ended.push_back(s); };

    u.press({540, 560}); // on the field
    u.release();
    EXPECT_TRUE(f.focused());
    f.typeText("Ann");
    f.submit();
    EXPECT_FALSE(f.focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));

    // Focusing again keeps the text and continues at its end, so typing "a" after "Ann" gives
    // "Anna".
    f.focus();
    f.typeText("a");
    u.press({540, 1500}); // elsewhere
    u.release();
    EXPECT_FALSE(f.focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann", "Anna"}));
    u.press({540, 1500});
    u.release();
    EXPECT_EQ(ended.size(), 2u) << "a press elsewhere without focus ends nothing";
}

// --- Grid rows

TEST(UiGridLayout, AShortRowIsCentredWhenAskedAndLeftAlignedOtherwise) {
    for (bool centred : {false, true}) {
        UiWorld u;
        Object& row = u.element("row");
        // The row is exactly as wide as two cells and the gap: 2 * 360 + 40 = 760. A full row
        // therefore looks the same with either alignment, its cell centres (360 + 40) / 2 = 200 to
        // each side of the middle.
        row.getComponent<RectTransform>()->place({0, 0}, {760, 150});
        auto& grid = row.addComponent<UiGridLayout>();
        grid.cellSize = {360, 150};
        grid.spacing = {40, 0};
        grid.columns = 2;
        grid.fitHeight = false;
        grid.centerRows = centred;
        // Sized up front because the buttons keep references to the elements; growing the vector
        // later would leave them dangling.
        std::vector<int> clicks(2, 0);
        u.button("a", clicks[0], &row);
        u.button("b", clicks[1], &row);
        u.w.step();
        const float rowMid = u.rectOf(row).center().x;
        EXPECT_NEAR(u.rectOf(u.find("row/a")).center().x, rowMid - 200, 0.01f) << "centred " << centred;
        EXPECT_NEAR(u.rectOf(u.find("row/b")).center().x, rowMid + 200, 0.01f) << "centred " << centred;
        // A hidden child gives up its cell. The remaining button moves into the first one, 200
        // left of the middle, or to the middle itself when rows are centred.
        u.find("row/a").setActive(false); // the one left alone
        u.w.step();
        EXPECT_NEAR(u.rectOf(u.find("row/b")).center().x, centred ? rowMid : rowMid - 200, 0.01f)
            << "centred " << centred;
    }
}

// --- Scroll view

TEST(UiScrollView, PositionShowsTopOrBottomClipsContentAndADragIsNotAClick) {
    UiWorld u;
    Object& view = u.element("scroll");
    view.getComponent<RectTransform>()->place({0, 0}, {800, 1000}); // y 460..1460 on screen
    auto& sv = view.addComponent<UiScrollView>();
    Object& content = u.element("content", &view);
    // Anchored along the view's top edge with the pivot at the top, the content is as wide as the
    // view and grows downwards. Its height is not given here but comes from the grid.
    content.getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1});
    auto& grid = content.addComponent<UiGridLayout>();
    grid.cellSize = {300, 200};
    grid.spacing = {20, 50};
    grid.columns = 2;
    std::vector<int> clicks(10, 0);
    for (int i = 0; i < 10; ++i) u.button("tile" + std::to_string(i), clicks[i], &content);
    sv.content = content.getComponent<RectTransform>();
    u.w.step();

    // Five rows: 5 * 200 + 4 * 50 = 1200 high, 200 more than the view.
    EXPECT_NEAR(u.rectOf(content).height, 1200, 0.01f);
    EXPECT_NEAR(u.rectOf(content).y, 460, 0.01f);
    // 1 stands for the top and 0 for the bottom. At 0 the content is shifted up by the 200 of
    // overflow, so it starts at 260 and the fifth row at 260 + 4 * 250 = 1260.
    sv.verticalNormalizedPosition = 0;
    u.w.step();
    EXPECT_NEAR(u.rectOf(content).y + 1200, 1460, 0.01f);
    EXPECT_NEAR(u.rectOf(u.find("scroll/content/tile9")).y, 1260, 0.01f);

    // At the top again, the last row (y 1460..1660) is clipped away: a press there is not the tile's.
    sv.verticalNormalizedPosition = 1;
    u.w.step();
    EXPECT_EQ(u.ui.hitTest({400, 1500}), nullptr);

    // A drag that starts on a tile scrolls the view and does not click the tile.
    u.press({400, 1300});
    // The 200 pixels dragged in two moves equal the overflow, so the position runs from 1 to 0.
    // The content follows the pointer, which means the release is over the same tile as the press;
    // that the gesture was a drag is all that keeps it from counting as a click.
    u.moveTo({400, 1200});
    u.moveTo({400, 1100});
    u.release();
    EXPECT_NEAR(sv.verticalNormalizedPosition, 0, 1e-4f);
    for (int c : clicks) EXPECT_EQ(c, 0);
    // Scrolled to the bottom, a tap on the last row clicks the tile under it.
    EXPECT_EQ(u.ui.hitTest({400, 1300}), &u.find("scroll/content/tile8"));
    u.press({400, 1300});
    u.release();
    EXPECT_EQ(clicks[8], 1);
}

// --- Keyboard through the window

namespace {
// A window that draws nothing and lets the test hand it SDL events.
struct EventWindow final : Window {
    bool pollEvents() override { return true; }
    void present() override {}
    int width() const override { return 1080; }
    int height() const override { return 1920; }
    void setSize(int, int) override {}
    void toggleFullscreen() override {}
    std::unique_ptr<InputBackend> makeInput() override { return std::make_unique<ScriptedInput>(); }
    // Listeners are kept until the window is gone, so a UI that has attached should be detached
    // before that.
    void addEventListener(std::function<void(const void*)> fn) override { listeners.push_back(std::move(fn)); }
    SDL_Window* sdlWindow() const override { return nullptr; }
    void* glContext() const override { return nullptr; }
    // The event lives on the sender's stack. The pointer is good for the duration of the call, and
    // a listener that needs the data later has to copy it.
    void send(const SDL_Event& e) {
        for (auto& l : listeners) l(&e);
    }
    void type(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The SDL text event holds a fixed-size array. A longer string is cut to fit, with its
        // terminating zero, so long input should be sent in pieces.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", s);
        send(e);
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        send(e);
    }
    std::vector<std::function<void(const void*)>> listeners;
};
} // namespace

TEST(UiInputField, TypingGoesToTheFocusedFieldOnlyAndReturnEndsTheEdit) {
    UiWorld u;
    EventWindow win;
    u.ui.attach(&win);
    auto& f = u.element("name").addComponent<UiInputField>();
    f.characterLimit = 6;
    std::string ended;
    f.onEndEdit = [&](const std::string& s) { ended = s; };

    // Text that arrives without a focused field is dropped, not saved up: it must not appear once
    // the field gets focus below.
    win.type("lost"); // nothing has focus yet
    u.w.step();
    EXPECT_EQ(f.text, "");
    f.focus();
    win.type("Bo");
    win.type("rislav");
    // Events sent before one step are applied in the order they came: "Bo" and "rislav" fill the
    // limit of 6 as "Borisl", then the backspace leaves "Boris".
    win.key(SDLK_BACKSPACE);
    u.w.step();
    EXPECT_EQ(f.text, "Boris");
    win.key(SDLK_RETURN);
    u.w.step();
    EXPECT_EQ(ended, "Boris");
    EXPECT_FALSE(f.focused());
    // The window is declared after the world and so destroyed first; detaching here keeps the UI
    // from holding a pointer to it.
    u.ui.attach(nullptr);
}

TEST(UiScrollView, TheMouseWheelScrollsTheViewUnderThePointerOnly) {
    UiWorld u;
    EventWindow win;
    u.ui.attach(&win);
    Object& view = u.element("scroll");
    view.getComponent<RectTransform>()->place({0, 0}, {800, 1000}); // y 460..1460
    auto& sv = view.addComponent<UiScrollView>();
    Object& content = u.element("content", &view);
    content.getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1}).place({0, 0}, {0, 1200});
    sv.content = content.getComponent<RectTransform>();
    // The event and the pointer position are both set before the step, since the frame decides
    // from the position which view the notches go to. In SDL a negative y means scrolling down.
    auto wheel = [&](Vec2 at, int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        win.send(e);
        u.w.input->push(false, at);
        u.w.step();
    };
    wheel({540, 200}, -1); // above the view: nothing moves
    EXPECT_FLOAT_EQ(sv.verticalNormalizedPosition, 1);
    wheel({540, 900}, -1); // 120 of the 200 px of overflow
    EXPECT_NEAR(sv.verticalNormalizedPosition, 0.4f, 1e-4f);
    // Three notches ask for 360 pixels where 80 are left, so the position stops at 0.
    wheel({540, 900}, -3);
    EXPECT_FLOAT_EQ(sv.verticalNormalizedPosition, 0);
    u.ui.attach(nullptr);
}

// --- Drawing in a real window, over the rendered scene

namespace {
// The spread between the strongest and the weakest channel: 0 for any grey, 0.8 for (0.2, 0.6, 1).
float saturation(Vec4 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
Vec4 pixel(const Image& img, Vec2 p) {
    // Rows are stored from the top with four bytes per pixel, and fractions of the point are cut
    // off. In a picture 540 wide, (10, 2) starts at byte (2 * 540 + 10) * 4 = 4360. The point must
    // lie inside the picture.
    const unsigned char* c = &img.rgba[(size_t(p.y) * size_t(img.width) + size_t(p.x)) * 4];
    return Vec4(c[0], c[1], c[2], c[3]) / 255.0f;
}
} // namespace

TEST(UiDrawing, OverTheRenderedSceneTheButtonsShowWhereTheLayoutPutsThem) {
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.vsync = false;
    std::string err;
    auto window = Window::open(o, &err); // outlives the engine below
    if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
    const auto file = std::filesystem::path(PLANKWAY_BINARY_DIR) / "screenshots" / "ui_over_scene.png";
    std::filesystem::create_directories(file.parent_path());
    // Kept outside the block below because the world and its UI objects are gone by the time the
    // picture is examined.
    Rect play, shop, skins;
    int uiCommands = 0;
    {
        WorldFixture w;
        w.engine.setHeadless(false);
        auto& renderer = w.engine.subsystem<Renderer>(); // first: the UI draws over the 3D frame
        renderer.attach(window.get());
        auto& ui = w.engine.subsystem<UiSystem>();
        ui.attach(window.get());
        test::buildRenderScene(w.engine);
        Object& demo = buildUiDemo(w.engine);
        for (int i = 0; i < 3; ++i) {
            window->pollEvents();
            w.step();
            // The last frame is not shown until the screenshot is taken: after a buffer swap
            // OpenGL leaves the content of the back buffer undefined.
            if (i < 2) window->present();
        }
        ASSERT_TRUE(renderer.screenshot(file));
        window->present();
        auto rectOf = [&](const char* path) {
            return demo.transform().find(path)->object().getComponent<RectTransform>()->screenRect();
        };
        play = rectOf("Panel/Play");
        shop = rectOf("Panel/Shop");
        skins = rectOf("Panel/Skins");
        uiCommands = ui.lastDrawCommands();
        // The UI and the renderer let go of the window while it and its GL context still exist, in
        // the reverse of the order they were attached.
        ui.attach(nullptr);
        renderer.attach(nullptr);
    }
    ImagePtr pic = loadPng(file);
    ASSERT_TRUE(pic);
    EXPECT_GT(uiCommands, 0);
    EXPECT_LT(uiCommands, 20) << "the whole UI should batch into a few draw calls";
    // The PLAY button's own colour just inside its lower-left part (clear of its label and top band).
    Vec4 c = pixel(*pic, {play.x + play.width * 0.12f, play.y + play.height * 0.75f});
    // The margin of 0.03 is about 8 of 255 colour levels, enough for rounding to bytes.
    EXPECT_NEAR(c.r, kUiDemoPlayColor[0], 0.03f);
    EXPECT_NEAR(c.g, kUiDemoPlayColor[1], 0.03f);
    EXPECT_NEAR(c.b, kUiDemoPlayColor[2], 0.03f);
    // Its label is drawn in white over it.
    bool white = false;
    // Scans the whole middle row, since a single point could fall between two letters.
    for (float x = play.x; x < play.x + play.width; x += 1)
        white |= glm::all(glm::greaterThan(Vec3(pixel(*pic, {x, play.center().y})), Vec3(0.95f)));
    EXPECT_TRUE(white);
    // The greyed button is visibly duller than the usable one beside it.
    EXPECT_GT(saturation(pixel(*pic, {shop.x + shop.width * 0.12f, shop.y + shop.height * 0.75f})), 0.5f);
    // The gap between this limit and the 0.5 above makes the difference one that can be seen, not
    // a matter of rounding.
    EXPECT_LT(saturation(pixel(*pic, {skins.x + skins.width * 0.12f, skins.y + skins.height * 0.75f})), 0.25f);
}
