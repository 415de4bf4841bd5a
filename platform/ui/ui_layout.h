#pragma once
// Internal: the layout pass shared by the UI system (hit tests, drawing) and RectTransform::screenRect().
//
// Layout is computed in y-up window pixels; a Frame maps a child's unscaled layout rectangle to the screen
// (per axis: screen = offset + scale * p), which is how transform scales nest without distorting anchors.

#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

#include <vector>

namespace pw {

class UiLayout {
public:
    struct Frame {
        Vec2 min{0}, max{0}; // layout rect (y up, window pixels, before transform scales)
        Vec2 pivotPos{0};    // pivot point in the same space
        Vec2 mapScale{1}, mapOffset{0};
        float canvasScale = 1;
        Rect clip;                      // window pixels (y down): what scroll views let through
        UiScrollView* scroll = nullptr; // nearest enclosing scroll view
        Rect scrollRect;                // its viewport on screen
    };

    // One visible object of a UI tree, in draw order.
    struct Node {
        Object* object = nullptr;
        int parent = -1; // index into the node list
        Rect rect;       // window pixels
        Rect clip;
        float canvasScale = 1;
        float scale = 1; // product of transform scales on the way (texts and corners follow it)
        UiImage* image = nullptr;
        UiText* text = nullptr;
        UiButton* button = nullptr;
        UiInputField* input = nullptr;
        UiScrollView* scroll = nullptr;
        bool disabledBranch = false; // inside a non-interactable button
    };

    UiLayout(float screenW, float screenH) : w_(screenW), h_(screenH) {}

    [[nodiscard]] Frame canvasFrame(const Canvas& c) const;
    // Lays out one child under its parent's frame. `write`: sync the transform (the layout pass does, a
    // const query does not).
    [[nodiscard]] Frame child(const Frame& parent, Object& o, RectTransform* rt, bool write) const;
    [[nodiscard]] Rect toScreen(const Frame& f) const;

    // Full pass over one canvas, appending its visible objects.
    void collect(Canvas& c, std::vector<Node>& out) const;

    // The frame of any object under a canvas, walking down from its root canvas (no writes).
    [[nodiscard]] bool frameOf(const Object& o, Frame& out) const;

    static void arrangeGrid(UiGridLayout& g, Object& o);

private:
    void collectChildren(const Frame& f, Object& o, int parentIndex, bool disabled, std::vector<Node>& out) const;
    float w_, h_;
};

} // namespace pw
