#pragma once
// A texture's smaller levels, made on the CPU. The driver's own glGenerateMipmap on the software
// rasterizer draws each level as a filtered blit and compiles a pipeline for every new size and shape of
// texture (50-70 ms for the first few, a few ms for most after): at start-up the lobby's forty pictures
// cost more than everything else before its first interactive frame. Halving a picture here costs
// microseconds.
//
// Each level is made from the one above it, as the blit makes it, to the same bytes: the size halves
// (rounded down, never below 1); a texel samples the level above bilinearly at its own centre, with the
// weights rounded to 1/256 (half to even) and each linear step rounded half up, along x, then along y.
// An even size is thus the 2x2 average, rounded in two steps.

#include <vector>

namespace pw {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; // tightly packed rows, top row first as given
};

// The level below `rgba` (`width` by `height` texels of four bytes); a 1x1 picture gives itself.
[[nodiscard]] MipLevel halveForMip(const unsigned char* rgba, int width, int height);

} // namespace pw
