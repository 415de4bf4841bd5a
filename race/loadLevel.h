#pragma once
// Turns the player's level number into a course: destroys the previous level, creates the next one under
// the level anchor (a level whose file fails its check is refused, and the next level is raced in its
// place), dresses the racer in the selected character, and keeps the rank board of the race.
// Talks to: PlayerScript, changeColorMap, eventProcess, playGame; the profile: infoPlayer::cointPlayer,
//   idCharacterPlayer, levelPlayer, listFlagSpriteObj.

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/ui/widgets.h"

#include <functional>
#include <string>
#include <vector>

class loadLevel : public pw::Component {
public:
    static inline pw::Ref<loadLevel> Instance;
    // Called just before a level is chosen and built: a replay writes down (or puts back) where the random
    // source and the frame clock stand, as the course and its field are drawn from there.
    static inline std::function<void()> beforeBuild;

    // Wiring: set by scenes/ when the play scene is built.
    pw::Ref<pw::Object> characterPlayer;
    pw::Ref<pw::Transform> posLevel;
    pw::Ref<pw::Transform> parentArtCharacter;
    std::vector<std::string> allAi;
    pw::Ref<pw::Transform> listRank;
    pw::ImagePtr sprBgRankPlayer, sprBgRankAi;
    pw::ImagePtr sprRankPlanks, sprRankCoins; // the icon of a row's count: planks carried, coins paid
    // Not wired or filled by the game.
    pw::Ref<pw::Transform> posPrbCharacter;
    std::vector<std::string> listNameCharacter;
    std::vector<int> listIdFlag;
    std::vector<int> listcoint;

    // Race state: the rank board's next row (resetRank clears it) and the player's row.
    int rank = 0;
    int rankPlayer = 0;

    void awake() override;
    void start() override;

    void eventLoadLevel();
    void eventLoadCharacter();
    void setInfoRank(int idFlag, const std::string& name, int coint, bool isPlayer);
    void setCointRankPlayer(int coint);
    void resetRank();
    pw::Routine Wait();

    // The level number built for a profile level: 1..50 in order, then a random one of 31..49.
    static int levelNumberFor(int levelPlayer);
    // The level raced in place of level n when n cannot be: the next one, and past the last (or among the
    // replays) the next replay.
    static int levelAfter(int n, int levelPlayer);
    // The current level's win steps (children of its staircase), for a winner who lands on none.
    [[nodiscard]] std::vector<pw::Object*> winSteps() const;

private:
    static std::string levelTemplate(int n);
    bool buildLevel(int n); // false when the level is refused (its file fails its check) or missing
    void goOnTo(int skipped, int next);
    pw::RoutineHandle building_;  // the pending creation of the next level
    pw::Ref<pw::Object> leaving_; // the level being destroyed; the next one waits until it is gone
};
