#pragma once
// A sample screen of the retained UI: a coin counter, a level title with a progress bar, a panel with a
// name field and buttons (one greyed), a radial timer and a scroll view of tiles. It shows how the pieces
// are put together, and it is the "full UI panel" of the smoke test and the benchmarks.
//
// Object names a test can look for: "UiDemo/Panel/Play" (the green PLAY button, 560x170 reference pixels
// just below the middle of the panel), "UiDemo/Panel/Skins" (the greyed one), "UiDemo/Panel/Name" (the
// input field), "UiDemo/Scroll/Content/Tile0".."Tile7".

#include "platform/core/engine.h"

namespace pw {

// Builds the demo canvas under parent (or as a root) and returns its root object.
Object& buildUiDemo(Engine& e, Transform* parent = nullptr);

// The PLAY button's colour, for picture checks.
inline constexpr float kUiDemoPlayColor[4] = {0.27f, 0.78f, 0.33f, 1};

} // namespace pw
