#pragma once
// A small race-course scene for the renderer's smoke test and benchmark: islands over water, a bridge of
// planks, loose plank piles, racers, a name label, a camera behind the racers and a sun.

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace pw::test {

struct RenderSceneOptions {
    int planks = 60; // planks in bridges and piles
    int characters = 3;
    bool labels = true;
    bool particles = true;
};

struct RenderScene {
    Object* camera = nullptr;
    Object* player = nullptr;
    MaterialPtr plankMaterial; // shared by every plank
};

RenderScene buildRenderScene(Engine& e, const RenderSceneOptions& opts = {});

} // namespace pw::test
