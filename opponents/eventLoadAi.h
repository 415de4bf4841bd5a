#pragma once
// The opponent roster of a level: when the level template is created it puts one opponent, drawn from the
// opponent templates, under every slot, enables the kind the level asks for (hands the spline kind its
// path and spline index), and builds the racer list that the live standings rank.
// Talks to: loadLevel.

#include "platform/core/engine.h"
#include "platform/nav/spline_mover.h"

#include <vector>

// One path switch of a spline-path opponent: at waypoint `pointChangePath` of its path it may take
// `pathExtra` instead.
struct ingredientChangePathAi {
    pw::Ref<pw::WaypointPath> pathExtra;
    int pointChangePath = 0;
};

// The running speeds a level asks of the opponent in one slot, on the ground and on a bridge; 0 keeps the
// speeds of the template drawn for it.
struct speedAi {
    int speedNormal = 0;
    int speedFast = 0;
};

using ingredientChangePathAiList = std::vector<ingredientChangePathAi>;

struct extraPathAi {
    ingredientChangePathAiList ingredientChangePathAi;
};

class eventLoadAi : public pw::Component {
public:
    static inline pw::Ref<eventLoadAi> Instance;

    pw::Ref<pw::Transform> parentAi;                // child i is slot i
    std::vector<int> arrIdAi;                       // per slot: 1 path-finding, anything else spline-path
    std::vector<pw::Ref<pw::WaypointPath>> pathAi2; // handed to the spline-path opponents in slot order
    std::vector<int> idAiSetPath;                   // spline indices that may switch path
    std::vector<speedAi> arrSpeedAi;                // per slot; a slot past its end keeps its template's
    int indexAi = 0;
    std::vector<pw::Ref<pw::Transform>> characterGame; // entry 0 the player's racer, then slot i at i + 1
    std::vector<extraPathAi> selectPathExtra;          // entry k: the path switches of spline index k
    int indexPath = 0;
    pw::Ref<pw::Object> ai1, ai2;

    void awake() override;
    void loadTypeAi();

private:
    void drawSpeedAi();
    void setSpeedAi(pw::Object& ai, std::size_t slot) const;
};
