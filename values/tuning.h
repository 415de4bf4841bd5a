#pragma once
// The game's authored values in one place: the scenes set them on their components, and a component's
// field starts from the same value, so a component built by hand (a test, a tool) plays like the game's.

#include <array>
#include <vector>

// The upgrade tables' rows (the lobby's upgrade panel reads them).
struct priceBonusTimeSpeed {
    float time = 0; // seconds added to the speed boost by the purchase that reaches this row's level
    int price = 0;
};

struct priceBonusPanel {
    int price = 0;
};

namespace content {

// The game's authored values that the scenes set on their components.
struct Tuning {
    int speedNormal = 6;
    int speedFast = 9;
    float rotationCameraSpeed = 2;
    float axisScale = 45.0f / 540.0f; // a drag over half the window turns the racer about 90 degrees
    float keyDragSpeed = 540;         // a steering key held for a second drags half the window: 90 degrees
    float racerMass = 3;              // the jump's impulse of 12 gives a hop of 4 units per second
    int cointWinStep = 10;
    // Bars take timeLoading / 0.03 physics steps: 0.2 s. They cover a load of a few milliseconds, so any
    // longer is only the player waiting.
    float timeLoading = 0.3f;
    float timeSpeedNormal = 3.5f; // a speed pickup: about 32 units at the fast speed, ten gained, before upgrades
    float timeItemBoxing = 5;     // the glove bar's drain
    // The shop. A race pays 40 to 70 coins: a random character every three or four races, and a video
    // worth about half a race.
    int priceCharacter = 200;
    int cointVideo = 30;
    // Running and bridge speeds of the opponent templates, one per look: most of the field is a little
    // slower than the player on the ground, so a clean run wins, and a few match it, so a big field is a
    // contest.
    std::array<int, 8> opponentSpeedNormal{5, 5, 5, 5, 6, 5, 5, 5};
    std::array<int, 8> opponentSpeedFast{8, 9, 8, 9, 9, 8, 9, 8};
    // The location service of the player's flag. Empty: the flag follows the system's locale and nobody
    // is asked where the player is. PLANKWAY_LOCATION_URL replaces it.
    const char* locationUrl = "";
    // Headroom of the whole mix: the loudest layers that can sound at once (a one-shot, the countdown, the
    // run loop and the music, every setting at full) add up to just under full scale, so nothing clips.
    float masterVolume = 0.63f;

    // The economy. An early win pays 40 to 70 coins and the first day's reward 50, so the first upgrade is
    // in reach after two or three races; later rows grow faster than a race pays, so upgrades stay a goal.
    // Speed rows: the seconds the purchase reaching that level adds to the speed boost, and the price at
    // that level (row 0's seconds are never added: a purchase always reaches level 1 or more).
    // A full speed upgrade lengthens a boost by 1.5 s: enough to feel in every race, not so much that a long
    // career outruns the last levels' field (the balance report's career check).
    std::vector<priceBonusTimeSpeed> bonusTime{{0, 180}, {0.75f, 350}, {0.25f, 550}, {0.25f, 850}, {0.25f, 1250}};
    std::vector<priceBonusPanel> bonusPanel{{140}, {300}, {500}, {800}, {1200}, {1700}};
    // Days 1 to 6 of the calendar; day 7 is a character.
    std::vector<int> rewardCointDaily{50, 75, 100, 150, 200, 300};
    float giftWait = 180; // seconds of play until the online gift
    int giftCoins = 120;
};
const Tuning& tuning();

} // namespace content
