#pragma once
// Text to a picture, for 3D labels: white glyphs (optionally with a dark rim) on a clear background.

#include "platform/core/resources.h"

#include <string>

namespace pw {

// One line of UTF-8 text rendered with the game's bold font at `pixelHeight`. Null when the font cannot be
// read (the label is then drawn as nothing, with one warning on stderr).
ImagePtr rasterizeText(const std::string& utf8, int pixelHeight, bool outline);

} // namespace pw
