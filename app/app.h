#pragma once
// The executable: command line, backends, the main loop.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plankway {

struct Options {
    bool help = false, version = false, headless = false, autoplay = false;
    int frames = -1; // -1: until the window closes
    int races = 0;
    int level = 0; // 0: from the profile
    std::optional<unsigned long long> seed;
    std::string profileDir; // empty: the user's data folder
    std::string screenshot; // PNG path
    bool checkLevels = false;
    std::string checkLevelsDir;
    std::string raceLog;  // --race-log FILE: one JSON line per race and lobby event
    bool stats = false;   // --stats: one line of start-up, frame-time and memory figures at exit
    std::string language; // --language CODE, as values/languages.h spells it; empty: the profile's or the locale's
};

// Parses argv; on a bad argument returns nothing and writes a one-line error to *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
void printUsage(std::ostream& out);
int runApp(int argc, char** argv);

} // namespace plankway
