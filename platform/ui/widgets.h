#pragma once
// The retained UI's elements: images, texts, buttons, input fields, scroll views and a grid layout.
//
// Each is a component on a UI object (one with a RectTransform under a Canvas). Children are drawn in
// order, later on top; a hidden object is neither drawn nor hit, nor is anything inside it.
//
// Pointer rules (UiSystem runs them each frame after input is sampled):
// - A press that lands on a hit target - a raycastTarget image, a usable button, an input field or a
//   scroll view, whichever is in front - is the UI's until the pointer is released: gameplay's Input facade
//   sees no press, hold, release or axis movement for it.
// - A button fires on release, and only when the press began on it, the release is on it, it is usable and
//   the press did not turn into a scroll drag.

#include "platform/core/resources.h"
#include "platform/ui/rect_transform.h"

#include <functional>
#include <string>

namespace pw {

// A sprite or a plain colour. The colour tints the sprite.
class UiImage final : public Component {
public:
    ImagePtr sprite;
    Vec4 color{1};
    // Partial fill for bars: Horizontal grows from the left, Radial360 sweeps clockwise from 12 o'clock.
    enum class Fill { None, Horizontal, Radial360 };
    Fill fill = Fill::None;
    float fillAmount = 1; // 0..1
    bool raycastTarget = true;
    bool preserveAspect = false; // fit the sprite inside the rect instead of stretching it
    float cornerRadius = 0;      // reference pixels; rounded panels and buttons
    // Nine-slice borders of the sprite in its own pixels (left, top, right, bottom): the corners keep their
    // size (one sprite pixel per reference pixel) and only the middle stretches, so one button sprite fits
    // every button. A sliced image with a horizontal fill grows from the left instead of being cut.
    Vec4 border{0};
    bool shadow = false; // a soft drop shadow under the shape
};

class UiText final : public Component {
public:
    std::string text;    // UTF-8; '\n' breaks lines, long lines wrap inside the rect
    float fontSize = 48; // reference pixels
    Vec4 color{1};
    enum class Align { Left, Center, Right };
    Align align = Align::Center;
    enum class VAlign { Top, Middle, Bottom };
    VAlign valign = VAlign::Middle;
    bool bold = false;
    bool outline = false;
    Vec4 outlineColor{0.05f, 0.08f, 0.15f, 0.85f};
    bool wrap = true;
    bool raycastTarget = false; // texts let presses through to what is behind them

    // The player's text size for every text (1, 1.25 or 1.5); a text its rect cannot hold at that size is
    // drawn smaller (platform/ui/text_fit.h). Display text (titles, the countdown) is large already: no text
    // grows past kLargeText, nor shrinks for it.
    static inline float sizeScale = 1;
    static constexpr float kLargeText = 100;
    // The size asked for in reference pixels, the player's text size applied.
    [[nodiscard]] float shownSize() const noexcept {
        const float grown = fontSize * sizeScale;
        return grown < kLargeText ? grown : (fontSize > kLargeText ? fontSize : kLargeText);
    }
};

// A pressable area. Its look is the UiImage on the same object (if any), tinted while pressed and greyed
// (with everything inside it) while not interactable.
class UiButton final : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;
    // A key that presses this button as a click on its middle would: only while it is shown, usable and not
    // covered by something above it. Main: Enter, Space, gamepad A. Back: Escape, gamepad B (a close or
    // resume button).
    enum class Shortcut { None, Main, Back } shortcut = Shortcut::None;
    Vec4 pressedTint{0.82f, 0.82f, 0.82f, 1};
    Vec4 disabledTint{0.62f, 0.62f, 0.62f, 0.75f};

    // True while the pointer that pressed this button is held over it (drawn darker).
    [[nodiscard]] bool pressed() const noexcept { return pressed_; }

private:
    friend class UiSystem;
    bool pressed_ = false;
};

// A one-line text entry. A press on it focuses it; typing goes into `text` (at most characterLimit
// characters, counted as Unicode code points); Return, Escape or a press elsewhere ends editing and calls
// onEndEdit with the text.
class UiInputField final : public Component {
public:
    std::string text;
    int characterLimit = 0; // 0: no limit
    std::function<void(const std::string&)> onEndEdit;
    std::function<void(const std::string&)> onValueChanged;
    Ref<UiText> textComponent; // shows the text
    Ref<UiText> placeholder;   // shown instead while the text is empty

    void focus();
    [[nodiscard]] bool focused() const;
    // Scripted use (tests, autopilot) and the keyboard: these act whether or not the field has focus.
    void typeText(const std::string& utf8);
    void backspace();
    void submit(); // ends editing: onEndEdit(text), focus is dropped
    // Sets the text (cut to the limit) without ending editing.
    void setText(const std::string& utf8);

    void start() override { refresh(); }

private:
    friend class UiSystem;
    void refresh();
};

// A vertical scroll view: `content` (a RectTransform inside this object) slides inside this object's rect,
// which clips it. verticalNormalizedPosition 1 shows the top of the content, 0 the bottom. Dragging the
// pointer vertically scrolls it.
class UiScrollView final : public Component {
public:
    float verticalNormalizedPosition = 1;
    Ref<RectTransform> content;
    // Optional: a handle inside a track (a later sibling of the content, stretched along the view's height)
    // that the layout sizes to the share of the content in view and moves with it, so a row cut at the
    // view's edge reads as more to scroll to. Its image is hidden while everything fits.
    Ref<RectTransform> scrollbarHandle;
    float dragThreshold = 12; // reference pixels before a press becomes a drag (and no button fires)
};

// Lays the active children of its object out in rows of `columns` cells, left to right, top to bottom,
// and sets its own height (sizeDelta.y) to fit them: the content of a scroll view of tiles.
class UiGridLayout final : public Component {
public:
    Vec2 cellSize{200, 200};
    Vec2 spacing{20, 20};
    int columns = 1;
    float paddingTop = 0, paddingBottom = 0;
    bool fitHeight = true;
    // A row with fewer cells than `columns` (the last one) is centred instead of starting at the left: a
    // row of buttons of which some may be hidden stays balanced.
    bool centerRows = false;
};

} // namespace pw
