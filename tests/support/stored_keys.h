#pragma once
// Every key the game reads, spelled as the profile file has it, with its kind; and a profile filled with one
// extreme in every key, for the tests that play on hostile profiles.

#include "platform/storage/prefs.h"

#include <string>

namespace pw::test {

enum class Kind { Int, Float, Text };
struct StoredKey {
    const char* name;
    Kind kind;
};
inline const StoredKey kStoredKeys[] = {
    {"namePlayer", Kind::Text},
    {"levelPlayer", Kind::Int},
    {"idPanelBridge", Kind::Int},
    {"idCharacterPlayer", Kind::Int},
    {"cointPlayer", Kind::Int},
    {"indexImg7", Kind::Int},
    {"idColorMap", Kind::Int},
    {"loadedColorMap", Kind::Int},
    {"fourStar", Kind::Int},
    {"fiveStar", Kind::Int},
    {"muteSound", Kind::Int},
    {"levelBonusTimeSpeed", Kind::Int},
    {"levelBonusPanel", Kind::Int},
    {"saveTimeItemSpeed", Kind::Float},
    {"indexPanelOpen", Kind::Int},
    {"processPanelNow", Kind::Float},
    {"Character1", Kind::Int},
    {"Character2", Kind::Int},
    {"Character3", Kind::Int},
    {"Character4", Kind::Int},
    {"Character5", Kind::Int},
    {"Character6", Kind::Int},
    {"Character7", Kind::Int},
    {"countDayDaily", Kind::Int},
    {"isFinishWaitTimeDaily", Kind::Int},
    {"timeDailySave", Kind::Text},
    {"yearSave", Kind::Int},
    {"monthSave", Kind::Int},
    {"daySave", Kind::Int},
    {"isGiveGif", Kind::Int},
    {"timeRemaining", Kind::Float},
    {"settings.effectsVolume", Kind::Int},
    {"settings.musicVolume", Kind::Int},
    {"settings.fullscreen", Kind::Int},
    {"settings.vsync", Kind::Int},
    {"settings.steering", Kind::Int},
    {"settings.keySteerLeft", Kind::Int},
    {"settings.keySteerRight", Kind::Int},
    {"settings.keyMain", Kind::Int},
    {"settings.keyPause", Kind::Int},
    {"settings.ghosts", Kind::Int},
    {"settings.language", Kind::Text},
    {"settings.textSize", Kind::Int},
    {"settings.reducedMotion", Kind::Int},
    {"settings.holdToTurn", Kind::Int},
    {"settings.colourBlind", Kind::Int},
};

// Stores i in every int key and f in every float key (a text of garbage in the text keys); with wrongKind,
// every key holds the kind it is not (a text for an int, i for the rest), as another build might leave it.
inline void storeInEveryKey(Prefs& p, int i, float f, bool wrongKind = false) {
    const std::string garbage = std::string("\xff\x00garbage", 9) + std::to_string(i);
    for (const StoredKey& k : kStoredKeys) {
        const Kind kind = !wrongKind ? k.kind : k.kind == Kind::Int ? Kind::Text : Kind::Int;
        if (kind == Kind::Int) p.setInt(k.name, i);
        else if (kind == Kind::Float) p.setFloat(k.name, f);
        else p.setString(k.name, garbage);
    }
}

} // namespace pw::test
