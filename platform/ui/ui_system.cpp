/*
 * Runs the UI once per engine step. At the start of a frame the canvases are laid out into a flat
 * node list in draw order, and queued keys, the pointer, shortcut keys and the wheel are resolved
 * against that list; at the end the list is rebuilt and handed to the renderer. Window events are
 * only queued or summed as they arrive, so widgets react at one fixed point in the frame. A press
 * is tracked across frames from the node it landed on until its release, and a scroll drag during
 * it cancels the button. Without a window, layout and input still run and drawing is skipped.
 */
#include "platform/ui/ui_system.h"

#include "platform/ui/ui_renderer.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pw {

UiSystem::UiSystem(Engine& e) : engine_(e), alive_(std::make_shared<UiSystem*>(this)) {}

UiSystem::~UiSystem() {
    *alive_ = nullptr;
    renderer_.reset();
}

// Attaching the window already in use returns early, so its listener is not registered a second
// time. The old renderer is released before window_ changes.
void UiSystem::attach(Window* window) {
    if (window == window_) return;
    renderer_.reset();
    window_ = window;
    if (!window_) return;
    // The listener holds a weak token instead of this, because the window may keep it longer than
    // the UI system lives. The destructor nulls the pointer and drops the token, and either one
    // makes the listener return.
    std::weak_ptr<UiSystem*> token = alive_;
    window_->addEventListener([token](const void* ev) {
        auto alive = token.lock();
        if (!alive || !*alive) return;
        UiSystem& ui = **alive;
        if (ui.window_ == nullptr) return;
        const auto& e = *static_cast<const SDL_Event*>(ev);
        if (e.type == SDL_MOUSEWHEEL) {
            // A flipped wheel reports its sign reversed, so it is negated to keep up positive.
            // Notches add up until beginFrame takes them: events of 1 and -3 leave -2.
            ui.wheel_ += float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            return;
        }
        // The wheel is handled above this check because it needs no focused field; keys without
        // one are dropped here.
        if (!ui.focus_) return;
        if (e.type == SDL_TEXTINPUT) ui.keys_.push_back({KeyEvent::Text, e.text.text});
        else if (e.type == SDL_KEYDOWN) {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_BACKSPACE) ui.keys_.push_back({KeyEvent::Backspace, {}});
            else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE)
                ui.keys_.push_back({KeyEvent::Submit, {}});
        }
    });
    renderer_ = std::make_unique<UiRenderer>(engine_.log());
    // The new renderer starts with its own default, so the remembered choice is passed on again.
    renderer_->setLayer(layer_);
}

void UiSystem::setScreenSize(int w, int h) {
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
}

Vec2 UiSystem::screenSize() const {
    if (window_) return {float(std::max(1, window_->width())), float(std::max(1, window_->height()))};
    return {float(screenW_), float(screenH_)};
}

void UiSystem::addCanvas(Canvas& c) {
    for (auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.push_back(Ref<Canvas>(c));
}

void UiSystem::removeCanvas(Canvas& c) {
    // Also sweeps out references whose canvas is already gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

void UiSystem::layoutNow() {
    // Dead references must go before the sort, whose comparator dereferences both sides.
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    // Stable: canvases of equal order keep the order they were shown in.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Ref<Canvas>& a, const Ref<Canvas>& b) { return a->sortOrder < b->sortOrder; });
    Vec2 s = screenSize();
    UiLayout layout(s.x, s.y);
    nodes_.clear();
    for (auto& c : canvases_) {
        if (!c->isActiveAndEnabled() || c->object().isDestroyed()) continue;
        // A canvas inside another one is laid out as part of the outer tree, not a second time.
        bool nested = false;
        for (Transform* t = c->transform().parent(); t && !nested; t = t->parent())
            nested = t->object().getComponent<Canvas>() != nullptr;
        if (!nested) layout.collect(*c, nodes_);
    }
}

// --- Pointer

bool UiSystem::isHitTarget(const UiLayout::Node& n) {
    if (n.image && n.image->raycastTarget) return true;
    if (n.text && n.text->raycastTarget) return true;
    if (n.button && n.button->interactable) return true;
    return n.input || n.scroll;
}

int UiSystem::hitIndex(Vec2 p) const {
    // Walks backwards because later nodes are drawn on top. The clip test keeps a row scrolled out
    // of its view from being pressed, though its rect still contains the point.
    for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
        const auto& n = nodes_[i];
        if (isHitTarget(n) && n.rect.contains(p) && n.clip.contains(p)) return i;
    }
    return -1;
}

Object* UiSystem::hitTest(Vec2 p) {
    layoutNow();
    int i = hitIndex(p);
    return i < 0 ? nullptr : nodes_[i].object;
}

// Climbs from node i itself through its parents to the first match, so a press on a label finds
// the button around it. An index of -1 gives -1, so the result of a missed hit can be passed
// straight in.
template <class Pred> static int nearest(const std::vector<UiLayout::Node>& nodes, int i, Pred pred) {
    for (; i >= 0; i = nodes[i].parent)
        if (pred(nodes[i])) return i;
    return -1;
}

void UiSystem::beginFrame() {
    // A field that was hidden while being edited stops taking the keyboard.
    if (auto* f = focus_.get(); f && !f->isActiveAndEnabled()) setFocus(nullptr);
    layoutNow();
    // Keys typed into a field are the field's: they neither steer nor press buttons.
    if (focus_) {
        InputState& in = engine_.input();
        // Cleared before the queued keys are handled, so the Enter that submits a field does not
        // also press a Main button once focus has gone.
        in.mainPressed = in.pausePressed = in.backPressed = false;
        in.steer = in.steerPixels = 0;
    }
    handleKeyEvents();
    runPointer();
    runShortcuts();
    // Taking the sum also resets it, so a notch scrolls once.
    if (wheel_ != 0) scrollByWheel(std::exchange(wheel_, 0.0f));
}

// Scrolls the view under the pointer, with no press needed. With content 2000 high in a view of
// 800 the overflow is 1200, so one notch at canvas scale 1 moves the position by 120 / 1200 = 0.1.
// If the content has no node its height stays 0, the overflow is negative and nothing moves.
void UiSystem::scrollByWheel(float notches) {
    int hit = hitIndex(engine_.input().position);
    int s = nearest(nodes_, hit, [](const UiLayout::Node& n) { return n.scroll != nullptr; });
    if (s < 0) return;
    UiScrollView* sv = nodes_[s].scroll;
    float contentH = 0;
    for (auto& n : nodes_)
        if (auto* c = sv->content.get(); c && n.object == &c->object()) contentH = n.rect.height;
    float overflow = contentH - nodes_[s].rect.height;
    if (overflow <= 0) return;
    // One notch moves the content by about half a tile; wheel up shows what is above.
    float step = 120 * nodes_[s].canvasScale * notches;
    sv->verticalNormalizedPosition = std::clamp(sv->verticalNormalizedPosition + step / overflow, 0.0f, 1.0f);
}

void UiSystem::handleKeyEvents() {
    auto keys = std::move(keys_);
    keys_.clear();
    for (auto& k : keys) {
        // Looked up again for each key, since handling the previous one may have dropped the
        // focus. After Text, Submit, Text, the last one is discarded if the submit left no field
        // focused.
        UiInputField* f = focus_.get();
        if (!f) break;
        engine_.guarded(*f, "input field", [&] {
            switch (k.kind) {
            case KeyEvent::Text: f->typeText(k.text); break;
            case KeyEvent::Backspace: f->backspace(); break;
            case KeyEvent::Submit: f->submit(); break;
            }
        });
    }
}

void UiSystem::runShortcuts() {
    InputState& in = engine_.input();
    auto press = [&](UiButton::Shortcut which) {
        // The topmost button for this key that a click on its middle would reach.
        for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
            UiButton* b = nodes_[i].button;
            if (!b || b->shortcut != which || !b->interactable || nodes_[i].disabledBranch) continue;
            // The topmost target at the button's middle must be the button or something inside it;
            // a panel lying over it blocks the key.
            int hit = hitIndex(nodes_[i].rect.center());
            if (hit < 0 || nearest(nodes_, hit, [b](const UiLayout::Node& n) { return n.button == b; }) < 0) continue;
            if (b->isActiveAndEnabled() && b->onClick) {
                auto fn = b->onClick;
                engine_.guarded(*b, "button onClick", fn);
            }
            // The key counts as used even when the button has no onClick, so the search does not
            // go on to a button further back.
            return true;
        }
        return false;
    };
    if (in.mainPressed && press(UiButton::Shortcut::Main)) in.mainPressed = false;
    if (in.backPressed && press(UiButton::Shortcut::Back)) in.backPressed = false;
}

void UiSystem::runPointer() {
    InputState& in = engine_.input();
    const Vec2 p = in.position;

    if (in.pressed) {
        claimed_ = false;
        dragging_ = false;
        pressedButton_.reset();
        pressedScroll_.reset();
        int hit = hitIndex(p);
        UiInputField* field = nullptr;
        if (hit >= 0) {
            // Any hit target claims the press, even a plain image with no button, so gameplay does
            // not receive it.
            claimed_ = true;
            pressStart_ = p;
            int b = nearest(nodes_, hit, [](const UiLayout::Node& n) { return n.button != nullptr; });
            int s = nearest(nodes_, hit, [](const UiLayout::Node& n) { return n.scroll != nullptr; });
            int f = nearest(nodes_, hit, [](const UiLayout::Node& n) { return n.input != nullptr; });
            // A greyed button swallows the press but never arms.
            if (b >= 0 && nodes_[b].button->interactable && !nodes_[b].disabledBranch)
                pressedButton_ = Ref<UiButton>(nodes_[b].button);
            if (s >= 0) {
                pressedScroll_ = Ref<UiScrollView>(nodes_[s].scroll);
                // Kept so that drag works from the position at the press instead of adding up
                // per-frame steps.
                scrollStartPos_ = nodes_[s].scroll->verticalNormalizedPosition;
            }
            if (f >= 0 && !nodes_[f].disabledBranch) field = nodes_[f].input;
        }
        // Pressing anywhere but the focused field ends its edit; pressing a field focuses it.
        if (field != focus_.get()) setFocus(field);
    }

    if (claimed_ && in.held && !in.pressed) drag(p);

    if (auto* b = pressedButton_.get()) {
        bool over = false;
        if (in.held || in.released) {
            int hit = hitIndex(p);
            over = hit >= 0 && nearest(nodes_, hit, [b](const UiLayout::Node& n) { return n.button == b; }) >= 0;
        }
        // Follows the pointer: sliding off the button clears the pressed look and sliding back
        // restores it, unless a scroll drag has begun.
        b->pressed_ = in.held && over && !dragging_;
        if (in.released) {
            pressedButton_.reset();
            b->pressed_ = false;
            if (over && !dragging_ && b->interactable && b->isActiveAndEnabled() && b->onClick) {
                auto fn = b->onClick; // the handler may replace or destroy the button
                engine_.guarded(*b, "button onClick", fn);
            }
        }
    }

    // The release frame still belongs to the UI, so gameplay never sees half of a press.
    in.claimedByUi = claimed_;
    // Runs after claimedByUi is published, so the release frame is still reported as claimed.
    // Testing held as well ends the press if no release was seen.
    if (in.released || !in.held) {
        claimed_ = false;
        pressedScroll_.reset();
        dragging_ = false;
    }
}

void UiSystem::drag(Vec2 p) {
    auto* sv = pressedScroll_.get();
    if (!sv) return;
    float cs = 1;
    Rect view{}, content{};
    for (auto& n : nodes_) {
        if (n.scroll == sv) {
            view = n.rect;
            cs = n.canvasScale;
        }
        if (auto* c = sv->content.get(); c && n.object == &c->object()) content = n.rect;
    }
    // Measured from the press in window pixels, so the threshold is scaled to match: 12 reference
    // pixels at canvas scale 0.5 are 6. Once passed, dragging_ stays set until the press ends,
    // even if the pointer returns.
    float dy = p.y - pressStart_.y;
    if (!dragging_ && std::abs(dy) < sv->dragThreshold * cs) return;
    if (!dragging_) {
        dragging_ = true;
        if (auto* b = pressedButton_.get()) b->pressed_ = false;
    }
    // From a start of 1 with an overflow of 1200, dragging up 300 pixels gives 1 - 300 / 1200 =
    // 0.75. Content that fits does not move, but dragging_ is already set, so the button under the
    // press still will not fire.
    float overflow = content.height - view.height;
    if (overflow <= 0) return;
    // Dragging down reveals what is above: the position goes towards 1.
    sv->verticalNormalizedPosition = std::clamp(scrollStartPos_ + dy / overflow, 0.0f, 1.0f);
}

void UiSystem::setFocus(UiInputField* field) {
    UiInputField* old = focus_.get();
    // Also ends recursion: focus_ is switched before onEndEdit runs, so a handler asking for the
    // same focus again returns here.
    if (old == field) return;
    focus_ = field ? Ref<UiInputField>(field) : Ref<UiInputField>();
    if (window_) {
        if (field) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    if (old) {
        old->refresh();
        if (old->onEndEdit) {
            // The handler gets copies of the text and of itself, so it may change the field's text
            // or replace onEndEdit while running.
            std::string copy = old->text;
            auto fn = old->onEndEdit;
            engine_.guarded(*old, "input field onEndEdit", [&] { fn(copy); });
        }
    }
    if (field) field->refresh();
}

// --- Drawing

long UiSystem::layerDraws() const noexcept { return renderer_ ? renderer_->layerDraws() : 0; }
long UiSystem::layerFullDraws() const noexcept { return renderer_ ? renderer_->layerFullDraws() : 0; }

void UiSystem::setLayer(bool on) {
    layer_ = on;
    if (renderer_) renderer_->setLayer(on);
}

namespace {
// A plain rectangle of opaque colour over the whole window, unclipped, with no button above it (a pressed
// or disabled button tints what it holds, alpha too).
bool coversAll(const std::vector<UiLayout::Node>& nodes, std::size_t i, Vec2 screen) {
    const UiLayout::Node& n = nodes[i];
    const UiImage* im = n.image;
    auto spans = [&](const Rect& r) {
        return r.x <= 0 && r.y <= 0 && r.x + r.width >= screen.x && r.y + r.height >= screen.y;
    };
    if (!im || im->sprite || im->color.a < 1 || im->cornerRadius > 0 || im->fill != UiImage::Fill::None ||
        !spans(n.rect) || !spans(n.clip))
        return false;
    // Starts at the node itself, so a button on the same object rules it out too.
    for (int k = int(i); k >= 0; k = nodes[std::size_t(k)].parent)
        if (nodes[std::size_t(k)].button) return false;
    return true;
}
} // namespace

bool UiSystem::coversWindow() {
    if (!window_ || !renderer_) return false;
    layoutNow();
    const Vec2 s = screenSize();
    // One covering node anywhere in the draw order is enough, as whatever is drawn above it hides
    // the scene no less. ready() is asked only then, and may create GL objects, so the context
    // must be current.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (coversAll(nodes_, i, s)) return renderer_->ready();
    return false;
}

void UiSystem::endFrame() {
    if (!window_ || !renderer_) return;
    // Laid out again because the scene may have changed since beginFrame, and the drawing must
    // show this frame's state.
    layoutNow();
    Vec2 s = screenSize();
    lastDrawCommands_ =
        renderer_->draw(nodes_, s, engine_.time().unscaledDeltaTime, engine_.time().unscaledTime, focus_.get());
}

} // namespace pw
