/*
 * Builds the UI objects that scenes lay out, handing back a reference to the new object or widget
 * so the caller can adjust it further. Apart from canvas, which creates its object straight from
 * the engine, the element builders go through rect to create and place a child, then add a widget
 * to it. The versions taking a Key reuse the string versions and attach the translation
 * afterwards.
 */
#include "scenes/ui_kit.h"

#include "platform/core/resources.h"
#include "platform/ui/translated_text.h"
#include "platform/ui/ui_build.h"

using namespace pw;

namespace content {

ImagePtr sprite(const std::string& path) {
    // An empty path means no picture, and button relies on the null to fall back to a rounded
    // shape.
    if (path.empty()) return nullptr;
    return Engine::current().resources().image(path);
}

Object& rect(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size) {
    Object& o = uiElement(parent, name);
    o.getComponent<RectTransform>()->anchor(a.min, a.max, a.pivot).place(pos, size);
    return o;
}

Object& shadeOver(Object& parent, const std::string& name) {
    Object& o = rect(parent, name, Anchor::fill(), {0, 0}, {0, 0});
    auto& dim = o.addComponent<UiImage>();
    dim.color = kShade;
    dim.raycastTarget = true;
    return o;
}

Object& canvas(Engine& e, const std::string& name, int sortOrder) {
    Object& o = e.create(name);
    o.addComponent<Canvas>().sortOrder = sortOrder;
    o.addComponent<RectTransform>().anchor({0, 0}, {1, 1}, {0.5f, 0.5f}).place({0, 0}, {0, 0});
    return o;
}

UiImage& image(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, const std::string& spr,
               Vec4 color) {
    Object& o = rect(parent, name, a, pos, size);
    auto& img = o.addComponent<UiImage>();
    img.sprite = sprite(spr);
    img.color = color;
    img.preserveAspect = true;
    // A picture may lie on a button, as icon does, so it leaves presses to what is beneath it.
    img.raycastTarget = false;
    return img;
}

UiImage& panel(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Vec4 color, float radius) {
    Object& o = rect(parent, name, a, pos, size);
    auto& img = o.addComponent<UiImage>();
    img.color = color;
    img.cornerRadius = radius;
    img.shadow = true;
    img.raycastTarget = false;
    return img;
}

UiText& text(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, const std::string& s,
             float fontSize, Vec4 color, bool outline) {
    return addText(rect(parent, name, a, pos, size), s, fontSize, color, outline);
}

UiButton& button(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, const std::string& spr,
                 const std::string& label, std::function<void()> onClick, float fontSize) {
    Object& o = rect(parent, name, a, pos, size);
    auto& img = o.addComponent<UiImage>();
    img.sprite = sprite(spr);
    img.raycastTarget = true;
    if (!img.sprite) img.cornerRadius = 40;
    auto& b = o.addComponent<UiButton>();
    b.onClick = std::move(onClick);
    if (!label.empty()) text(o, "Label", Anchor::fill(), {0, 6}, {0, 0}, label, fontSize);
    return b;
}

UiText& text(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Key key, float fontSize,
             Vec4 color, bool outline) {
    // Passing a std::string picks the string overload, so this does not call itself; the text
    // starts empty and translate ties it to the key.
    UiText& t = text(parent, name, a, pos, size, std::string(), fontSize, color, outline);
    translate(t, key.id);
    return t;
}

UiButton& button(Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, const std::string& spr,
                 Key label, std::function<void()> onClick, float fontSize) {
    // The empty label makes the string version skip its own, so the translated one added next is
    // not a second "Label".
    UiButton& b = button(parent, name, a, pos, size, spr, std::string(), std::move(onClick), fontSize);
    text(b.object(), "Label", Anchor::fill(), {0, 6}, {0, 0}, label, fontSize);
    return b;
}

UiImage& icon(Object& parent, const std::string& spr, Vec2 size) {
    return image(parent, "Icon", Anchor::center(), {0, 4}, size, spr);
}

// The radius of 55 is half the height of 110, which makes the ends round. Measured from the pill's
// centre, the coin spans -153 to -67 and the value box -60 to 140, leaving a gap of 7. Left
// alignment lets a longer balance grow away from the coin.
pw::UiText& coinCounter(Object& parent) {
    auto& pill = panel(parent, "Coins", Anchor::topRight(), {-36, -40}, {330, 110}, kShade, 55);
    image(pill.object(), "CoinIcon", Anchor::center(), {-110, 0}, {86, 86}, "ui/coin");
    auto& t = text(pill.object(), "Value", Anchor::center(), {40, 0}, {200, 100}, "0", 60, kGold);
    t.align = UiText::Align::Left;
    return t;
}

} // namespace content
