#pragma once
// The live standings: every frame of the race, every racer is ranked by its straight-line distance to the
// standings point (this component's object, at the finish target), nearest first, and a racer that is out
// (fallen or knocked out) behind every racer still running. The player's rank goes to the race panel as
// "4" "th", and the leader wears the crown. Nothing changes before "GO!" or after the first arrival: from
// then on the finish order counts.
// Talks to: GameManager, PlayerScript, aiScript, aiScript2, eventLoadAi, playGame.

#include "platform/core/engine.h"

#include <string>
#include <vector>

class PlayerScript;
class aiScript;
class aiScript2;

class distanceCharacter : public pw::Component {
public:
    static inline pw::Ref<distanceCharacter> Instance;

    std::vector<pw::Ref<pw::Transform>> characterGame; // the roster's racer list; entry 0 the player's racer
    std::vector<float> listDistance;
    int saveIndex = 0; // 1 + the racer-list index of the crowned racer; 0 before the first leader
    pw::Ref<PlayerScript> savePlayerScript;
    pw::Ref<aiScript> saveAiScript;
    pw::Ref<aiScript2> saveAiScript2;
    float distancePlayer = 0;
    int rankPlayer = 0;
    int saveRankPlayer = 0;

    void start() override;
    void update() override;
    void updateRankPlayer();

    // "st", "nd", "rd" for 1, 2, 3; "th" for every other rank.
    [[nodiscard]] static std::string rankSuffix(int rank); // in the player's language

private:
    void crownLeader(int leader);
    [[nodiscard]] float distanceOf(const pw::Ref<pw::Transform>& racer) const;
};
