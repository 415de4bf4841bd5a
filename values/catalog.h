#pragma once
// The authored catalogue read from the asset folder: character looks, plank skins, level themes.
// A missing or malformed file logs a warning and leaves one built-in entry, so the game still starts.

#include "platform/render/character.h"
#include "platform/render/material.h"

#include <string>
#include <vector>

namespace content {

struct PlankSkin {
    std::string name;
    pw::Vec3 color{0.78f, 0.55f, 0.32f};
    pw::Vec3 stripe{0.6f, 0.38f, 0.2f};
    int openLevel = 0;
    int price = 0;
    int index = 0;
};

struct Theme {
    std::string name;
    std::string groundTop, groundBot, water, progress; // image paths
    pw::Vec3 skyTop{0.25f, 0.66f, 0.96f}, skyHorizon{0.75f, 0.94f, 1}, fog{0.81f, 0.95f, 1};
};

struct Catalog {
    std::vector<pw::CharacterLook> looks;
    std::vector<PlankSkin> skins;
    std::vector<Theme> themes;
};

// Read once per process from the engine's asset folder.
const Catalog& catalog();
// Reads the catalogue afresh from the current engine's asset folder (tests, fuzzing).
Catalog loadCatalog();

} // namespace content
