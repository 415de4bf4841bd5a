#pragma once
// Building UI trees in code: the steps every screen composed in C++ starts from.

#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

#include <string>

namespace pw {

// A child of `parent` with a rect transform (centred on the parent, no size until it is placed).
Object& uiElement(Object& parent, const std::string& name);
// A bold text on `o`.
UiText& addText(Object& o, const std::string& s, float fontSize, Vec4 color, bool outline = false);
// A child that fills `parent`, holding a bold text.
UiText& fillText(Object& parent, const std::string& name, const std::string& s, float fontSize, Vec4 color,
                 bool outline = false);

} // namespace pw
