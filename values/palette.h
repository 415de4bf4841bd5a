#pragma once
// The UI's palette: texts in white or ink, cards on a near-white panel over a shade that dims the scene.

#include <glm/vec4.hpp>

namespace content {

inline const glm::vec4 kWhite(1);
inline const glm::vec4 kInk(0.11f, 0.16f, 0.27f, 1);
inline const glm::vec4 kPanel(1, 1, 1, 1); // a card hides what is behind it: only the shade dims
inline const glm::vec4 kShade(0.05f, 0.08f, 0.16f, 0.55f);
inline const glm::vec4 kGold(1.0f, 0.82f, 0.2f, 1);
// The boost bars' fills, and the pair the colour-blind-safe look gives them: a blue and an orange stay
// apart under protanopia, deuteranopia and tritanopia alike.
inline const glm::vec4 kSpeedFill(1.0f, 0.85f, 0.2f, 1);
inline const glm::vec4 kBoxingFill(1.0f, 0.35f, 0.3f, 1);
inline const glm::vec4 kSpeedFillSafe(0.25f, 0.62f, 1.0f, 1);
inline const glm::vec4 kBoxingFillSafe(1.0f, 0.55f, 0.05f, 1);

} // namespace content
