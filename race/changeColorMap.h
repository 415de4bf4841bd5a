#pragma once
// The course's look: one theme per group of five levels, cycling through a list; the island, water and
// sky materials are shared, so every object that uses them changes at once.

#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/render/material.h"

#include <functional>
#include <vector>

struct ingredientMap {
    pw::ImagePtr groundTop, groundBot, water;
    pw::MaterialPtr sky;
    pw::ImagePtr imgBgProcess;
    // Decodes the pictures above the first time the theme is shown: one theme is on screen at a time, and
    // decoding all of them would hold up the start. Empty once done, or when they were given directly.
    std::function<void(ingredientMap&)> decode;
};

class changeColorMap : public pw::Component {
public:
    static inline pw::Ref<changeColorMap> Instance;

    std::vector<ingredientMap> ingredientMaps;
    pw::MaterialPtr materialGroundTop, materiaGroundlBot, water;
    std::vector<int> process;
    int idColor = 0;

    void awake() override;
    void start() override;
    void eventChangeColor();
    void setTexture();
    void changeBgProcess();

private:
    // The theme by its id with its pictures decoded; null for an unknown id.
    const ingredientMap* ingredient(int id);
};
