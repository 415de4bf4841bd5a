#pragma once
// Who the game is to the outside world: the identifier the stores and the desktop know it by.

namespace pw {

inline constexpr const char* kApplicationId = "com.plankway.game";

} // namespace pw
