#pragma once
// The UI's palette: texts in white or ink, cards on a near-white panel over a shade that dims the scene.

#include <glm/vec4.hpp>

namespace content {

inline const glm::vec4 kWhite(1);
inline const glm::vec4 kInk(0.11f, 0.16f, 0.27f, 1);
inline const glm::vec4 kPanel(1, 1, 1, 1); // a card hides what is behind it: only the shade dims
inline const glm::vec4 kShade(0.05f, 0.08f, 0.16f, 0.55f);
inline const glm::vec4 kGold(1.0f, 0.82f, 0.2f, 1);

} // namespace content
