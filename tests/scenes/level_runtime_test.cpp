// The game's own load of a level file: a level that fails its check is refused with one line, never built.

#include "platform/level/level_data.h"
#include "scenes/content.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the file anew on each call, so one case's edits never reach the next. If the file cannot
// be opened the text is empty, and json::parse throws, which fails the test.
json shippedLevel1() {
    std::ifstream in(fs::path(PLANKWAY_ASSET_DIR) / "levels" / "Level1.json");
    std::ostringstream s;
    s << in.rdbuf();
    return json::parse(s.str());
}

TEST(LevelAtRuntime, ALevelThatFailsItsCheckIsRefusedWithOneLineAndNotBuilt) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        // May be only the start of the message: the size case stops at "94", since its 9u << 20 is
        // 9437184 spaces of padding and the rest of the level adds to that.
        const char* line;
    };
    const Case cases[] = {
        {"corridor from an island far past the end", [](json& d) { d["corridors"][0]["from"] = 1048576; },
         "level 1 cannot be played: Level1.json: corridors[0].from: no island 1048576"},
        {"twenty thousand plank spots",
         [](json& d) {
             d["plankSpots"] = json::array();
             for (int i = 0; i < 20000; ++i) d["plankSpots"].push_back({{"position", {0, 0, 0}}, {"yaw", 0}});
         },
         "level 1 cannot be played: Level1.json: plankSpots: 20000 entries, a level holds at most 10000"},
        {"terminal controls in the level's name", [](json& d) { d["name"] = std::string("Level1\x1b[2J\0", 11); },
         "level 1 cannot be played: Level1.json: name: \"Level1\\x1B[2J\\x00\" does not match number 1"},
        {"a file past the size limit", [](json& d) { d["padding"] = std::string(9u << 20, ' '); },
         "level 1 cannot be played: Level1.json: 94"},
        {"more racers than the rank board has rows",
         [](json& d) {
             auto& o = d["opponents"];
             // Slots and roster grow together, as unequal lengths are a problem of their own.
             // Eight opponents and the player make the 9 racers in the expected line.
             while (o["slots"].size() < 8) {
                 o["slots"].push_back(o["slots"][0]);
                 o["roster"].push_back("pathFinding");
             }
         },
         "level 1 cannot be played: Level1.json: opponents.roster: 9 racers, the rank board has rows for 8"},
        {"an island beyond the level's extent", [](json& d) { d["islands"][0]["center"][0] = 50000.0; },
         "level 1 cannot be played: Level1.json: islands[0]: reaches beyond 2000.00 units from the origin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The process id keeps test processes running side by side apart, and n the cases within
        // one.
        const fs::path dir =
            fs::temp_directory_path() / ("pw_level_rt_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(dir / "levels");
        json doc = shippedLevel1();
        c.breakIt(doc);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the load below.
        std::ofstream(dir / "levels" / "Level1.json") << doc.dump();

        pw::test::WorldFixture w;
        w.expectError(c.line);
        // Must come before levelData, which is given only a number; otherwise the shipped level
        // would be read.
        w.engine.resources().setAssetDir(dir);
        EXPECT_EQ(content::levelData(1), nullptr);
        // A null alone could come from any failure; the line ties the refusal to this case's edit.
        EXPECT_TRUE(w.logged(c.line));
        // Reached even when a check above fails, because EXPECT does not leave the test.
        fs::remove_all(dir);
    }
}

} // namespace
