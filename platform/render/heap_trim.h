#pragma once
// Gives the memory allocator's free pages back to the system.
//
// A software rasterizer allocates and frees a great many blocks in every frame (its binned triangles are
// some 5 MB of 64 kB blocks a frame on a late level at 1080x1920), and the objects a race creates as it
// goes (every plank laid) settle in the holes between them. The C library's allocator keeps the pages of
// freed blocks it cannot hand back from the top of its heap, so the heap's footprint grew race after race
// although what is in use did not: over 48 races in a small window the heap held 89 MB resident with
// 45 MB in use. Handed back between races, the resident memory starts every race near what is in use.
//
// It costs a few milliseconds with a fragmented heap (each free run is one call into the kernel), so it is
// done where a frame may take longer: as a race begins (its level just built) and as it ends.

namespace pw {

// Gives the free pages back now; nothing where the C library cannot.
void releaseFreeHeapPages();

} // namespace pw
