/*
 * Builds child objects for UI trees: uiElement gives each new child its RectTransform, and
 * fillText stretches that before handing the same object to addText.
 */
#include "platform/ui/ui_build.h"

#include "platform/core/engine.h"

namespace pw {

Object& uiElement(Object& parent, const std::string& name) {
    Object& o = parent.engine().create(name, &parent.transform());
    o.addComponent<RectTransform>();
    return o;
}

UiText& addText(Object& o, const std::string& s, float fontSize, Vec4 color, bool outline) {
    auto& t = o.addComponent<UiText>();
    t.text = s;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = true;
    t.outline = outline;
    return t;
}

UiText& fillText(Object& parent, const std::string& name, const std::string& s, float fontSize, Vec4 color,
                 bool outline) {
    Object& o = uiElement(parent, name);
    // Dereferencing needs no check because uiElement has just added the component.
    o.getComponent<RectTransform>()->stretch();
    return addText(o, s, fontSize, color, outline);
}

} // namespace pw
