#pragma once
// The player's profile: the long-lived values of the preferences store, mirrored in class-wide fields that
// the whole game reads directly. Every writer stores the key and updates the mirror in the same step.
// Talks to: the profile store: reads every key of the player's part of progression/profile_keys.h into
//   the mirror; writes "levelPlayer" and "cointPlayer".

#include "platform/core/engine.h"
#include "platform/core/resources.h"

#include <string>
#include <vector>

class infoPlayer : public pw::Component {
public:
    static inline pw::Ref<infoPlayer> Instance;

    // What a profile value may hold, whatever the file says: a name is shown in labels every frame, and
    // every bonus plank is a body on the stack (200 planks are more than any gap of any level needs).
    // A level (played or bought) stays far below the int limit, so "+ 1" and the lobby's level numbers
    // (worked out in floats, exact to 2^24) hold: a million levels is more than anyone plays or buys. A
    // boost longer than the longest race (36,000 frames, 600 s) lasts the whole race anyway.
    static constexpr int kNameLength = 16;
    static constexpr int kMaxBonusPanel = 200;
    static constexpr int kMaxLevel = 1000000;
    static constexpr float kMaxExtraBoostSeconds = 600;

    static inline std::string namePlayer;
    static inline int levelPlayer = 0;
    static inline int idPanelBridge = 0;
    static inline int idCharacterPlayer = 0;
    static inline int cointPlayer = 0;
    static inline std::vector<int> arlCharacter;
    static inline int indexImg7 = 0;
    static inline int cointWin = 0; // coins won in the last race; not stored
    static inline int idColorMap = 0;
    static inline int loadedColorMap = 0;
    static inline int fourStar = 0;
    static inline int fivestar = 0;
    static inline int muteSound = 0;
    static inline int indexPanelOpen = 0;
    static inline float processPanelNow = 0;
    static inline int levelBonusTimeSpeed = 0;
    static inline int levelBonusPanel = 0;
    static inline float saveTimeItemSpeed = 0;
    int allCharacter = 8; // authored: number of playable characters
    // A start level given on the command line (0-based): the session plays from it and on from there, while
    // the profile keeps the furthest level reached. -1: the session plays the profile's level.
    static inline int sessionLevel = -1;
    static inline std::vector<pw::ImagePtr> listFlagTexture2d;
    static inline std::vector<pw::ImagePtr> listFlagSpriteObj;
    static inline std::vector<std::string> listStrFlag;
    static inline std::vector<pw::ImagePtr> listSprFlag;

    void awake() override;
    void stateCharacterShop();

    // The level after a finish (saturating at kMaxLevel): stored unless the profile is further already.
    static void advanceLevel();
    // The coin balance is a 32-bit count; a reward that would pass the limit stops at it.
    static int addCoins(int balance, int amount);
    // Stores "cointPlayer" = balance + amount (clamped) and re-reads it into the mirror.
    static void payCoins(int amount);
    // Every purchase goes through here: takes `price` from the balance and returns true, or, when the
    // balance does not cover it (or the price is negative), takes nothing and returns false. A purchase
    // checks the balance itself, as two presses can reach it in one frame.
    static bool spendCoins(int price);

private:
    void loadMirror();
    void loadFlags();
};
