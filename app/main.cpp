#include "app/app.h"

#include <exception>
#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// Every component callback is guarded inside the frame; this is the last resort for a fault outside them
// (a scene builder, a subsystem). The profile is written at every change, so stopping here loses nothing
// but the race under way: a clear message and status 1 instead of an abort.
int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The allocator raises its threshold for giving a block a map of its own each time such a block is
    // freed (a decoded picture, the font atlas's pixels). From then on the software GL driver's buffers of
    // a few hundred kilobytes, made and freed every frame, are cut from the heap between blocks that live
    // longer, and the heap grows through a race by tens of megabytes it never gives back. Held at its
    // starting value, those buffers keep maps of their own that go back to the system when freed. The
    // heap keeps a few free megabytes at its top, or it would shrink and grow (and fault pages in) every
    // frame.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
    try {
        return plankway::runApp(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "plankway: stopped by an internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "plankway: stopped by an internal error\n";
    }
    return 1;
}
