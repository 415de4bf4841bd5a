#pragma once
// Small builders for the retained UI, so the scenes read as layouts: a rectangle, an image, a text, a
// button, each anchored and sized in reference pixels (1080 x 1920 portrait).

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "values/palette.h"

#include <functional>
#include <string>

namespace content {

using pw::Vec2;
using pw::Vec4;

// Anchors by name: where on the parent the element sticks.
struct Anchor {
    Vec2 min, max, pivot;
    static Anchor center() { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}; }
    static Anchor top() { return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}}; }
    static Anchor bottom() { return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}}; }
    static Anchor topLeft() { return {{0, 1}, {0, 1}, {0, 1}}; }
    static Anchor topRight() { return {{1, 1}, {1, 1}, {1, 1}}; }
    static Anchor bottomLeft() { return {{0, 0}, {0, 0}, {0, 0}}; }
    static Anchor bottomRight() { return {{1, 0}, {1, 0}, {1, 0}}; }
    static Anchor fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}}; }
    static Anchor topStretch() { return {{0, 1}, {1, 1}, {0.5f, 1}}; }
};

// A text the player reads in their language: the key of its line in the language tables
// (platform/core/translations.h). A text or button made with a Key follows the language when it changes.
struct Key {
    explicit Key(const char* key) : id(key) {}
    const char* id;
};

pw::Object& rect(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size);
// A dim over the whole of the parent that takes every press: what a popup or a modal panel stands on.
pw::Object& shadeOver(pw::Object& parent, const std::string& name);
pw::Object& canvas(pw::Engine& e, const std::string& name, int sortOrder);
pw::UiImage& image(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size,
                   const std::string& sprite, Vec4 color = Vec4(1));
pw::UiImage& panel(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Vec4 color,
                   float radius = 36);
pw::UiText& text(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, const std::string& s,
                 float fontSize, Vec4 color = Vec4(1), bool outline = true);
pw::UiText& text(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Key key, float fontSize,
                 Vec4 color = Vec4(1), bool outline = true);
// A button with a picture (or a rounded colour) and an optional label; `onClick` runs on release inside.
pw::UiButton& button(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size,
                     const std::string& sprite, const std::string& label, std::function<void()> onClick,
                     float fontSize = 56);
pw::UiButton& button(pw::Object& parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size,
                     const std::string& sprite, Key label, std::function<void()> onClick, float fontSize = 56);
// An icon centred on a button.
pw::UiImage& icon(pw::Object& parent, const std::string& sprite, Vec2 size);
pw::ImagePtr sprite(const std::string& path);

// The coin balance in its pill at the top right, as the lobby and the shop show it; the text to fill in.
pw::UiText& coinCounter(pw::Object& parent);

} // namespace content
