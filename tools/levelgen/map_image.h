#pragma once
// A top-down map of a level as a PNG: +z (the run) points up the picture, +x to the right.
// For looking at what the generator made, not for the game.

#include "platform/level/level_data.h"

#include <filesystem>

namespace levelgen {

// Writes the map at `pixelsPerUnit`; false when the file cannot be written.
bool writeMap(const pw::level::LevelData& level, const std::filesystem::path& file, int pixelsPerUnit = 6);

} // namespace levelgen
