/*
 * Turns anchors, sizes and transform positions into window rectangles. A canvas gives the root
 * Frame, and child() derives each further Frame from its parent's, in y-up pixels before scaling;
 * toScreen() then applies the accumulated scale and offset and flips y. collect() walks a whole
 * canvas and syncs transforms as it goes, while frameOf() repeats the same steps down a single
 * chain for screenRect() and rectSize(). Parents must be laid out before children, because scale,
 * clip and scroll view are inherited through the Frame.
 */
#include "platform/ui/ui_layout.h"

#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace pw {

Rect Rect::intersect(const Rect& o) const noexcept {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    // Rectangles that don't meet give a zero size, not a negative one: spans 0..10 and 20..30
    // yield x0 = 20, x1 = 10, width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiLayout::Frame UiLayout::canvasFrame(const Canvas& c) const {
    Frame f;
    f.min = {0, 0};
    f.max = {w_, h_};
    f.pivotPos = {w_ * 0.5f, h_ * 0.5f};
    Vec2 ref = glm::max(c.referenceResolution, Vec2(1));
    // child() divides by this scale, hence the floor above zero. A 540x1920 window with a
    // 1080x1920 reference gives min(0.5, 1) = 0.5.
    f.canvasScale = std::max(1e-4f, std::min(w_ / ref.x, h_ / ref.y));
    f.clip = {0, 0, w_, h_};
    return f;
}

Rect UiLayout::toScreen(const Frame& f) const {
    Vec2 a = f.mapOffset + f.mapScale * f.min;
    Vec2 b = f.mapOffset + f.mapScale * f.max;
    // A negative transform scale swaps the two corners, so they are sorted before the flip. With
    // h_ = 1000, a y-up span of 100..300 becomes y = 700, height 200.
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, h_ - hi.y, hi.x - lo.x, hi.y - lo.y};
}

UiLayout::Frame UiLayout::child(const Frame& p, Object& o, RectTransform* rt, bool write) const {
    // Starting from a copy passes the clip and the nearest scroll view down, so scroll content is
    // recognised even when it is not a direct child of the view.
    Frame f = p;
    if (!rt) return f; // no rect of its own: children lay out against the parent's rect

    // Must run before the size is computed below: fitHeight changes this object's own sizeDelta.y.
    if (auto* g = o.getComponent<UiGridLayout>(); g && g->enabled()) arrangeGrid(*g, o);

    const float cs = p.canvasScale;
    const Vec2 span = p.max - p.min;
    const Vec2 aMin = p.min + rt->anchorMin * span;
    const Vec2 aMax = p.min + rt->anchorMax * span;
    const Vec2 size = glm::max(Vec2(0), (aMax - aMin) + rt->sizeDelta * cs);
    Vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition * cs;

    const bool isScrollContent = p.scroll && p.scroll->content.get() == rt;
    if (isScrollContent) {
        // The scroll view owns the content's vertical place: position 1 shows its top, 0 its bottom.
        float viewTop = ((h_ - p.scrollRect.y) - p.mapOffset.y) / p.mapScale.y;
        float viewH = p.scrollRect.height / p.mapScale.y;
        float overflow = std::max(0.0f, size.y - viewH);
        float pos = std::clamp(p.scroll->verticalNormalizedPosition, 0.0f, 1.0f);
        float top = pivotPos.y + size.y * (1 - rt->pivot.y);
        // Aligns the content's top with the viewport's, then raises it by the part scrolled past.
        // Content 1000 high in a 400 high view overflows by 600, so position 0.5 lifts the top 300
        // above the view.
        pivotPos.y += viewTop + (1 - pos) * overflow - top;
        if (RectTransform* handle = p.scroll->scrollbarHandle.get(); handle && write) {
            const float shown = size.y > viewH ? viewH / size.y : 1.0f;
            const float above = (1 - pos) * (1 - shown); // the share of the content scrolled past
            // The handle covers the visible share of its track. For the same 1000 in 400 at
            // position 0.5, shown = 0.4 and above = 0.3, giving anchors 0.3 to 0.7.
            handle->anchorMin = Vec2(handle->anchorMin.x, 1 - above - shown);
            handle->anchorMax = Vec2(handle->anchorMax.x, 1 - above);
            if (auto* img = handle->object().getComponent<UiImage>()) img->setEnabled(shown < 1);
        }
    }

    Transform& t = o.transform();
    // Transform positions are relative to the parent's pivot, in reference pixels, so the canvas
    // scale is divided out.
    Vec2 local = (pivotPos - p.pivotPos) / cs;
    const Vec2 current(t.localPosition());
    // Before the first sync a non-zero position counts as placed by code; afterwards a new parent
    // or a position other than the one last written does. Scroll content is excluded because the
    // scroll view decides its place.
    const bool movedByCode =
        !isScrollContent &&
        (rt->synced_ ? (rt->writtenParent_ != t.parent() || current != rt->writtenLocal_) : current != Vec2(0));
    if (movedByCode) {
        Vec2 d = current - local;
        pivotPos += d * cs;
        local = current;
        // A query without write still uses the moved pivot for its result, but leaves the change
        // for the layout pass to store.
        if (write) rt->anchoredPosition += d;
    }

    f.min = pivotPos - size * rt->pivot;
    f.max = f.min + size;
    f.pivotPos = pivotPos;
    const Vec2 k(t.localScale());
    // Keeps the pivot fixed on screen while scaling around it. With an identity parent map, pivot
    // 100 and k = 2, the offset is -100 and the scale 2: point 100 stays at 100, point 110 lands
    // on 120.
    f.mapOffset = p.mapOffset + p.mapScale * pivotPos * (Vec2(1) - k);
    f.mapScale = p.mapScale * k;

    if (write) {
        if (current != local) t.setLocalPosition(Vec3(local, t.localPosition().z));
        // Recorded even when the transform was left alone, so that an adopted move is not taken
        // for a new one next pass.
        rt->writtenLocal_ = local;
        rt->writtenParent_ = t.parent();
        rt->synced_ = true;
    }

    if (auto* sv = o.getComponent<UiScrollView>(); sv && sv->enabled()) {
        f.scroll = sv;
        f.scrollRect = toScreen(f);
        // Intersecting with the inherited clip keeps a nested scroll view inside the outer one.
        f.clip = p.clip.intersect(f.scrollRect);
    }
    return f;
}

void UiLayout::arrangeGrid(UiGridLayout& g, Object& o) {
    const int cols = std::max(1, g.columns);
    const float rowW = cols * g.cellSize.x + (cols - 1) * g.spacing.x;
    // Counts with the same conditions as the placing loop below; a mismatch would throw off the
    // width of the last row.
    int active = 0;
    for (Transform* ch : o.transform().children())
        if (ch->object().activeSelf() && ch->object().getComponent<RectTransform>()) ++active;
    int i = 0;
    for (Transform* ch : o.transform().children()) {
        Object& co = ch->object();
        if (!co.activeSelf()) continue;
        auto* rt = co.getComponent<RectTransform>();
        if (!rt) continue;
        int col = i % cols, row = i / cols;
        // Five children in three columns leave min(3, 5 - 3) = 2 in row 1. With cells 100 wide,
        // spacing 10 and centerRows, that row is 210 wide and its cells centre on -55 and 55.
        const int inRow = std::min(cols, active - row * cols);
        const float width = g.centerRows ? inRow * g.cellSize.x + (inRow - 1) * g.spacing.x : rowW;
        rt->anchorMin = rt->anchorMax = Vec2(0.5f, 1);
        rt->pivot = Vec2(0.5f, 1);
        rt->sizeDelta = g.cellSize;
        rt->anchoredPosition = {-width * 0.5f + g.cellSize.x * 0.5f + col * (g.cellSize.x + g.spacing.x),
                                -(g.paddingTop + row * (g.cellSize.y + g.spacing.y))};
        ++i;
    }
    if (g.fitHeight) {
        if (auto* own = o.getComponent<RectTransform>()) {
            // Rounds up, so a partly filled row counts in full: (5 + 3 - 1) / 3 = 2.
            int rows = (i + cols - 1) / cols;
            own->sizeDelta.y = g.paddingTop + g.paddingBottom + rows * g.cellSize.y +
                               std::max(0, rows - 1) * g.spacing.y; // anchors are meant not to span vertically
        }
    }
}

void UiLayout::collect(Canvas& c, std::vector<Node>& out) const {
    Object& co = c.object();
    Frame f = canvasFrame(c);
    // The canvas's own transform marks the middle of the window in canvas units, so the world positions of
    // its children read as canvas units from the bottom-left corner.
    Vec3 mid(f.pivotPos / f.canvasScale, 0);
    if (co.transform().localPosition() != mid) co.transform().setLocalPosition(mid);

    Node n;
    n.object = &co;
    n.rect = {0, 0, w_, h_};
    n.clip = f.clip;
    n.canvasScale = f.canvasScale;
    n.image = co.getComponent<UiImage>();
    if (n.image && !n.image->enabled()) n.image = nullptr;
    out.push_back(n);
    // Indices refer to the whole output list, which may already hold nodes of other canvases.
    collectChildren(f, co, int(out.size()) - 1, false, out);
}

void UiLayout::collectChildren(const Frame& f, Object& o, int parentIndex, bool disabled,
                               std::vector<Node>& out) const {
    for (Transform* ch : o.transform().children()) {
        Object& co = ch->object();
        if (!co.activeSelf() || co.isDestroyed()) continue;
        Node n;
        n.object = &co;
        n.parent = parentIndex;
        RectTransform* rt = nullptr;
        for (auto& comp : co.components()) {
            Component* cp = comp.get();
            // The widget types are final: their exact type says what they are.
            const std::type_info& type = typeid(*cp);
            if (type == typeid(RectTransform)) {
                if (cp->enabled() || !rt) rt = static_cast<RectTransform*>(cp); // a rect lays out even when "disabled"
                continue;
            }
            if (!cp->enabled()) continue;
            if (type == typeid(UiImage)) n.image = static_cast<UiImage*>(cp);
            else if (type == typeid(UiText)) n.text = static_cast<UiText*>(cp);
            else if (type == typeid(UiButton)) n.button = static_cast<UiButton*>(cp);
            else if (type == typeid(UiInputField)) n.input = static_cast<UiInputField*>(cp);
            else if (type == typeid(UiScrollView)) n.scroll = static_cast<UiScrollView*>(cp);
        }
        Frame cf = child(f, co, rt, true);
        n.rect = toScreen(cf);
        // The parent's clip, not cf.clip: a scroll view's own image is not cut by its own
        // viewport, only its descendants are.
        n.clip = f.clip;
        n.canvasScale = cf.canvasScale;
        n.scale = std::abs(cf.mapScale.y);
        n.disabledBranch = disabled || (n.button && !n.button->interactable);
        // Pushed before its children, so a parent's index is lower than theirs; the renderer
        // relies on this when it inherits tint and grey.
        out.push_back(n);
        collectChildren(cf, co, int(out.size()) - 1, n.disabledBranch, out);
    }
}

bool UiLayout::frameOf(const Object& o, Frame& out) const {
    std::vector<Object*> chain;
    Canvas* canvas = nullptr;
    size_t canvasAt = 0;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        Object& a = t->object();
        chain.push_back(&a);
        // No break here: later matches overwrite earlier ones, so the outermost canvas becomes the
        // root.
        if (auto* c = a.getComponent<Canvas>()) {
            canvas = c;
            canvasAt = chain.size() - 1;
        }
    }
    if (!canvas) return false;
    Frame f = canvasFrame(*canvas);
    // Walks from just below the canvas down to `o` itself. For the canvas object the loop is empty
    // and the canvas frame is the answer.
    for (size_t i = canvasAt; i-- > 0;) f = child(f, *chain[i], chain[i]->getComponent<RectTransform>(), false);
    out = f;
    return true;
}

// --- RectTransform and Canvas

RectTransform& RectTransform::anchor(Vec2 min, Vec2 max, Vec2 pivotPoint) {
    anchorMin = min;
    anchorMax = max;
    pivot = pivotPoint;
    return *this;
}

RectTransform& RectTransform::stretch(float left, float right, float bottom, float top) {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    pivot = Vec2(0.5f);
    // Negative, because sizeDelta adds to the anchor span. Insets left 30 and right 10 give width
    // -40 and a shift of +10, which puts the edges exactly 30 and 10 inside the parent.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    return *this;
}

Rect RectTransform::screenRect() const {
    Vec2 s = engine().subsystem<UiSystem>().screenSize();
    UiLayout layout(s.x, s.y);
    UiLayout::Frame f;
    if (!layout.frameOf(object(), f)) return {};
    return layout.toScreen(f);
}

Vec2 RectTransform::rectSize() const {
    Vec2 s = engine().subsystem<UiSystem>().screenSize();
    UiLayout layout(s.x, s.y);
    UiLayout::Frame f;
    if (!layout.frameOf(object(), f)) return Vec2(0);
    return (f.max - f.min) / f.canvasScale;
}

float Canvas::scaleFactor() const {
    Vec2 s = engine().subsystem<UiSystem>().screenSize();
    Vec2 ref = glm::max(referenceResolution, Vec2(1));
    return std::min(s.x / ref.x, s.y / ref.y);
}

void Canvas::onEnable() { engine().subsystem<UiSystem>().addCanvas(*this); }
void Canvas::onDisable() {
    // Looks the subsystem up without requiring it, so disabling a canvas does nothing more when
    // there is no UiSystem.
    if (auto* ui = engine().findSubsystem<UiSystem>()) ui->removeCanvas(*this);
}

} // namespace pw
