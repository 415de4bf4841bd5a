#pragma once
// The retained UI's layout: canvases and anchored rectangles.
//
// A UI tree is a Canvas object with ordinary child objects; every UI object carries a RectTransform.
// Layout space follows the usual UI-authoring convention: x right, y UP, anchor (0,0) is the parent's
// bottom-left corner and (1,1) its top-right. Sizes and positions are in reference pixels (the canvas is
// authored for `referenceResolution`) and are multiplied by the canvas scale, which is
// min(windowWidth / ref.x, windowHeight / ref.y): the UI sticks to the edges it is anchored to and shrinks
// or grows with the shorter side of the window.
//
// The object transform's local scale multiplies the rectangle about its pivot, and so everything inside it
// (tweens scale texts this way). Rotation is ignored.
//
// The transform's position mirrors the layout: after each layout pass a UI object's world position is its
// pivot in canvas units (reference pixels, origin at the window's bottom-left). Code may move a UI object
// through its transform (a coin flying to the coin counter, a tick placed on a tile): the next layout pass
// turns that move into a change of anchoredPosition. Re-parenting keeps what the transform says.

#include "platform/core/object.h"

namespace pw {

using Vec4 = glm::vec4;

// A rectangle in window pixels, origin top-left, y down (like the pointer position).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    [[nodiscard]] Vec2 min() const noexcept { return {x, y}; }
    [[nodiscard]] Vec2 max() const noexcept { return {x + width, y + height}; }
    [[nodiscard]] Vec2 center() const noexcept { return {x + width * 0.5f, y + height * 0.5f}; }
    [[nodiscard]] bool contains(Vec2 p) const noexcept {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    [[nodiscard]] Rect intersect(const Rect& o) const noexcept;
    bool operator==(const Rect&) const = default;
};

// The root of a UI tree. It covers the whole window whatever its own RectTransform says. Canvases are drawn
// in sortOrder order (equal orders: creation order); a later canvas is in front and is hit first.
class Canvas final : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    int sortOrder = 0;

    // Reference pixels to window pixels for the current window.
    [[nodiscard]] float scaleFactor() const;

    void onEnable() override;
    void onDisable() override;
};

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f}, anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0}; // pivot relative to the anchors' reference point, reference pixels, y up
    Vec2 sizeDelta{100};      // size beyond the span of the anchors, reference pixels

    // Handy set-ups. stretch(): fill the parent with the given insets (reference pixels).
    RectTransform& anchor(Vec2 min, Vec2 max, Vec2 pivotPoint);
    RectTransform& anchor(Vec2 both) { return anchor(both, both, both); }
    RectTransform& stretch(float left = 0, float right = 0, float bottom = 0, float top = 0);
    RectTransform& place(Vec2 position, Vec2 size) {
        anchoredPosition = position;
        sizeDelta = size;
        return *this;
    }

    // The laid-out rectangle in window pixels, including the canvas scale, every transform scale on the way
    // and the scroll offset of an enclosing scroll view. An object outside any canvas gets an empty rect.
    [[nodiscard]] Rect screenRect() const;

    // The rectangle's size in reference pixels before transform scales (what sizeDelta and the anchors
    // make of the parent's size).
    [[nodiscard]] Vec2 rectSize() const;

private:
    friend class UiLayout;
    // What the last layout pass wrote into the transform, to tell a move made by code from our own.
    Vec2 writtenLocal_{0};
    const Transform* writtenParent_ = nullptr;
    bool synced_ = false;
};

} // namespace pw
