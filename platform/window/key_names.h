#pragma once
// What a physical key (keyboard.h) is called on the keyboard as the system lays it out now: "A", "Space",
// "Left Shift"; the arrows as arrows. With no window open (headless) the name of the key's place on a US
// layout. Empty for a code no key has.

#include <string>

namespace pw {

std::string keyName(int code);

} // namespace pw
