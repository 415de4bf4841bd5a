/*
 * Builds a sample screen as one object tree under a Canvas and hands back its root. Two local
 * helpers make texts and buttons, and the builder arranges a coin pill, progress bar, name panel,
 * timer and scrolling tile grid with them. Positions are reference pixels with y up, so a negative
 * y under a top anchor moves down. The buttons get no click handlers here.
 */
#include "platform/ui/ui_demo.h"

#include "platform/ui/ui.h"

namespace pw {

namespace {

UiText& label(Object& parent, const std::string& s, float size, Vec4 color, bool outline = false) {
    return fillText(parent, "Text", s, size, color, outline);
}

Object& button(Object& parent, const std::string& name, Vec2 at, Vec2 size, Vec4 color, const std::string& text,
               bool usable = true) {
    Object& o = uiElement(parent, name);
    o.getComponent<RectTransform>()->place(at, size);
    auto& img = o.addComponent<UiImage>();
    img.color = color;
    // Radius and font follow the height, so a 170 high button gets a radius of 51 and text of
    // about 71.
    img.cornerRadius = size.y * 0.3f;
    img.shadow = true;
    o.addComponent<UiButton>().interactable = usable;
    label(o, text, size.y * 0.42f, {1, 1, 1, 1}, true);
    return o;
}

} // namespace

Object& buildUiDemo(Engine& e, Transform* parent) {
    Object& root = e.create("UiDemo", parent);
    root.addComponent<Canvas>();

    // Top bar: level and coins.
    Object& coins = uiElement(root, "Coins");
    // One argument sets both anchors and the pivot, so the pill's own top-right corner sits 40
    // left of and 60 below the canvas corner.
    coins.getComponent<RectTransform>()->anchor({1, 1}).place({-40, -60}, {300, 96});
    auto& pill = coins.addComponent<UiImage>();
    pill.color = {0.08f, 0.15f, 0.30f, 0.55f};
    pill.cornerRadius = 48;
    Object& coin = uiElement(coins, "Icon");
    coin.getComponent<RectTransform>()->anchor({0, 0.5f}).place({12, 0}, {72, 72});
    auto& ci = coin.addComponent<UiImage>();
    ci.color = {1, 0.8f, 0.15f, 1};
    ci.cornerRadius = 36;
    auto& ct = label(coins, "1,250", 52, {1, 1, 1, 1});
    ct.align = UiText::Align::Right;
    // Replaces the full stretch from label, keeping the right-aligned digits 28 clear of the
    // pill's rounded end.
    ct.object().getComponent<RectTransform>()->stretch(0, 28, 0, 0);

    Object& level = uiElement(root, "Level");
    level.getComponent<RectTransform>()->anchor({0.5f, 1}).place({0, -200}, {800, 110});
    label(level, "LEVEL 7", 96, {1, 1, 1, 1}, true);

    Object& bar = uiElement(root, "Progress");
    bar.getComponent<RectTransform>()->anchor({0.5f, 1}).place({0, -310}, {640, 44});
    auto& bb = bar.addComponent<UiImage>();
    bb.color = {0.05f, 0.12f, 0.25f, 0.6f};
    bb.cornerRadius = 22;
    Object& fill = uiElement(bar, "Fill");
    fill.getComponent<RectTransform>()->stretch(6, 6, 6, 6);
    auto& fi = fill.addComponent<UiImage>();
    fi.color = {1, 0.78f, 0.2f, 1};
    // The track's radius of 22 less the inset of 6 gives 16, which keeps the two outlines
    // concentric.
    fi.cornerRadius = 16;
    fi.fill = UiImage::Fill::Horizontal;
    fi.fillAmount = 0.62f;

    // Middle panel: the name field and the buttons.
    Object& panel = uiElement(root, "Panel");
    panel.getComponent<RectTransform>()->place({0, 20}, {880, 820});
    auto& pi = panel.addComponent<UiImage>();
    pi.color = {1, 0.97f, 0.92f, 0.96f};
    pi.cornerRadius = 56;
    pi.shadow = true;
    auto& title = label(panel, "YOUR NAME", 60, {0.16f, 0.22f, 0.38f, 1});
    // The anchors span the panel's top edge, so a width of 0 means the full 880, while the height
    // is a plain 80.
    title.object().getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1}).place({0, -50}, {0, 80});

    Object& field = uiElement(panel, "Name");
    field.getComponent<RectTransform>()->anchor({0.5f, 1}).place({0, -170}, {720, 120});
    auto& fb = field.addComponent<UiImage>();
    fb.color = {0.88f, 0.91f, 0.96f, 1};
    fb.cornerRadius = 30;
    auto& input = field.addComponent<UiInputField>();
    // Must precede setText, which cuts the text to this limit; "Captain Ana" has 11 characters and
    // fits.
    input.characterLimit = 12;
    auto& ft = label(field, "", 56, {0.12f, 0.16f, 0.28f, 1});
    ft.align = UiText::Align::Left;
    ft.bold = false;
    ft.object().getComponent<RectTransform>()->stretch(36, 36, 0, 0);
    // Must also precede setText, since its refresh copies the string only into a text component
    // that is already linked.
    input.textComponent = &ft;
    input.setText("Captain Ana");

    button(panel, "Play", {0, -40}, {560, 170},
           {kUiDemoPlayColor[0], kUiDemoPlayColor[1], kUiDemoPlayColor[2], kUiDemoPlayColor[3]}, "PLAY");
    // This pair spans -280 to -20 and 20 to 280, lining up with the outer edges of the 560 wide
    // button above.
    button(panel, "Shop", {-150, -270}, {260, 120}, {1, 0.55f, 0.18f, 1}, "SHOP");
    button(panel, "Skins", {150, -270}, {260, 120}, {0.3f, 0.55f, 1, 1}, "SKINS", false);

    // Bottom: a radial timer and a row of tiles in a scroll view.
    Object& timer = uiElement(root, "Timer");
    timer.getComponent<RectTransform>()->anchor({0, 1}).place({40, -40}, {150, 150});
    auto& tb = timer.addComponent<UiImage>();
    tb.color = {0.05f, 0.12f, 0.25f, 0.5f};
    tb.cornerRadius = 80;
    Object& sweep = uiElement(timer, "Sweep");
    sweep.getComponent<RectTransform>()->stretch(14, 14, 14, 14);
    auto& sw = sweep.addComponent<UiImage>();
    sw.color = {1, 0.35f, 0.3f, 1};
    sw.fill = UiImage::Fill::Radial360;
    sw.fillAmount = 0.7f;
    sw.cornerRadius = 80;
    label(timer, "3", 80, {1, 1, 1, 1}, true);

    Object& scroll = uiElement(root, "Scroll");
    // With anchors across the bottom edge, -80 makes the width the canvas width less 80, or 1000
    // on a 1080 wide canvas.
    scroll.getComponent<RectTransform>()->anchor({0, 0}, {1, 0}, {0.5f, 0}).place({0, 60}, {-80, 420});
    auto& sb = scroll.addComponent<UiImage>();
    sb.color = {0.05f, 0.12f, 0.25f, 0.45f};
    sb.cornerRadius = 40;
    auto& sv = scroll.addComponent<UiScrollView>();
    Object& content = uiElement(scroll, "Content");
    content.getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1});
    auto& grid = content.addComponent<UiGridLayout>();
    grid.cellSize = {200, 200};
    grid.spacing = {30, 30};
    // Four cells and three gaps take 890 across. Eight tiles make two rows, 460 high with the top
    // padding, which exceeds the 420 high view and leaves something to scroll.
    grid.columns = 4;
    grid.paddingTop = 30;
    const Vec4 tiles[] = {{0.95f, 0.4f, 0.4f, 1}, {0.4f, 0.8f, 0.5f, 1},   {0.45f, 0.6f, 1, 1}, {1, 0.8f, 0.3f, 1},
                          {0.8f, 0.5f, 0.9f, 1},  {0.3f, 0.85f, 0.85f, 1}, {1, 0.6f, 0.7f, 1},  {0.7f, 0.7f, 0.7f, 1}};
    // The bound must match the number of colours in tiles, which the index reads directly.
    for (int i = 0; i < 8; ++i) {
        Object& t = uiElement(content, "Tile" + std::to_string(i));
        auto& ti = t.addComponent<UiImage>();
        ti.color = tiles[i];
        ti.cornerRadius = 32;
        t.addComponent<UiButton>();
        label(t, std::to_string(100 * (i + 1)), 48, {1, 1, 1, 1}, true);
    }
    sv.content = content.getComponent<RectTransform>();
    sv.verticalNormalizedPosition = 1;
    return root;
}

} // namespace pw
