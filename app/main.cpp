#include "app/app.h"

#include <exception>
#include <iostream>

// Every component callback is guarded inside the frame; this is the last resort for a fault outside them
// (a scene builder, a subsystem). The profile is written at every change, so stopping here loses nothing
// but the race under way: a clear message and status 1 instead of an abort.
int main(int argc, char** argv) {
    try {
        return plankway::runApp(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "plankway: stopped by an internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "plankway: stopped by an internal error\n";
    }
    return 1;
}
