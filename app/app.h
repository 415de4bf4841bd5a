#pragma once
// The executable: command line, backends, the main loop.

#include "app/skill.h"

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
    std::string raceLog;          // --race-log FILE: one JSON line per race and lobby event
    bool stats = false;           // --stats: one line of start-up, frame-time and memory figures at exit
    std::optional<Skill> skill;   // --skill: how the autopilot plays; unset, skilled (the balance: every skill)
    bool balance = false;         // --balance: play every level with every skill and write the report
    int seeds = 6;                // --seeds N: races per level and skill in the balance report
    int jobs = 0;                 // --jobs N: races played at once by the balance report; 0, one per core
    std::string outDir;           // --out DIR: where the balance report goes; empty, the current folder
    std::string replay;           // --replay FILE: play a replay instead of the game
    int windowW = 0, windowH = 0; // --window WxH; 0: a portrait window that fits the display
    std::string language; // --language CODE, as values/languages.h spells it; empty: the profile's or the locale's
};

// Parses argv; on a bad argument returns nothing and writes a one-line error to *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
void printUsage(std::ostream& out);
int runApp(int argc, char** argv);

} // namespace plankway
