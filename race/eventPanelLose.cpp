/*
 * Builds the standings of a race and shows them on the lose panel. Each refresh takes a new
 * snapshot: fieldNow collects the player and the opponents, sorts them with ahead, and
 * showStandings writes the result into the rows from the top. onEnable fills the board at once and
 * update repeats that on a timer. eventReloadLevel leaves the panel by rebuilding the level.
 */
#include "race/eventPanelLose.h"
#include "platform/core/translations.h"

#include "core/PlayerScript.h"
#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "opponents/distanceCharacter.h"
#include "opponents/eventLoadAi.h"
#include "platform/services/ads.h"
#include "progression/infoPlayer.h"
#include "race/finalWin.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/loadingGame.h"
#include "race/soundManager.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>

using namespace pw;

namespace {

// A racer as the board shows it: finishers by place, then those still running nearest the line first,
// then those out of the race.
struct Standing {
    // The order of these values matters: ahead compares them directly, so a state listed earlier
    // stands higher on the board.
    enum class State { Finished, Running, Out } state = State::Running;
    std::string name;
    int idFlag = 0;
    int place = 0;
    float distance = 0;
    bool player = false;
};

// State decides first, and place or distance counts only between two racers in the same state: a
// finisher in place 3 stands above a runner 1 unit from the line.
bool ahead(const Standing& a, const Standing& b) {
    if (a.state != b.state) return a.state < b.state;
    if (a.state == Standing::State::Finished) return a.place < b.place;
    if (a.state == Standing::State::Running) return a.distance < b.distance;
    return a.player < b.player; // the player heads those who are out: it is the row the panel is about
}

// An opponent may be driven by either script, and only an enabled one counts. Null means neither
// is running, and fieldNow then leaves that object off the board.
const opponentParts* raceOf(Object& racer) {
    if (auto* a = racer.getComponent<aiScript>(); a && a->enabled()) return a;
    if (auto* a2 = racer.getComponent<aiScript2>(); a2 && a2->enabled()) return a2;
    return nullptr;
}

std::vector<Standing> fieldNow() {
    std::vector<Standing> field;
    auto* line = finalWin::Instance.get();
    // Without a finish line, distances are measured from the world origin and no opponent counts
    // as finished.
    const Vec3 goal = line ? line->transform().position() : Vec3(0);
    if (auto* racer = PlayerScript::Instance.get()) {
        Standing s;
        s.player = true;
        s.name = racer->nameCharacter;
        s.idFlag = racer->idFlag;
        s.state = racer->isDie ? Standing::State::Out : Standing::State::Running;
        s.distance = glm::distance(racer->transform().position(), goal);
        field.push_back(s);
    }
    auto* roster = eventLoadAi::Instance.get();
    // The player was added above from PlayerScript, so the loop starts at slot 1 of the roster.
    for (std::size_t i = 1; roster && i < roster->characterGame.size(); ++i) {
        Transform* t = roster->characterGame[i].get();
        const opponentParts* k = t ? raceOf(t->object()) : nullptr;
        if (!k) continue;
        Standing s;
        s.name = k->nameCharacter;
        s.idFlag = k->idFlag;
        s.place = line ? line->arrivalPlace(t->object()) : 0;
        // The arrival place is tested before isDie, so an opponent that has crossed the line stays
        // a finisher whatever happens to it afterwards.
        s.state = s.place > 0 ? Standing::State::Finished : k->isDie ? Standing::State::Out : Standing::State::Running;
        s.distance = glm::distance(t->position(), goal);
        field.push_back(s);
    }
    // A stable sort keeps equal racers in the order they were collected, so tied rows do not swap
    // between refreshes.
    std::stable_sort(field.begin(), field.end(), ahead);
    return field;
}

} // namespace

void eventPanelLose::onEnable() {
    hideShowPanel::showWatchAgain(btnReplay.get());
    // Restarting the timer gives the fill below a full half second before update repeats it.
    sinceShown_ = 0;
    showStandings();
}

void eventPanelLose::update() {
    // Twice a second is often enough to follow the racers still running.
    sinceShown_ += Time::unscaledDeltaTime();
    if (sinceShown_ < 0.5f) return;
    sinceShown_ = 0;
    showStandings();
}

void eventPanelLose::showStandings() {
    const std::vector<Standing> field = fieldNow();
    const auto& flags = infoPlayer::listFlagSpriteObj;
    for (std::size_t i = 0; i < rowsStanding.size(); ++i) {
        const standingRow& row = rowsStanding[i];
        UiImage* bg = row.bg.get();
        // Rows and racers need not match in number: with 6 rows and 4 racers the last two
        // backgrounds are hidden, while racers beyond the last row are not shown.
        if (bg) bg->object().setActive(i < field.size());
        if (i >= field.size()) continue;
        const Standing& s = field[i];
        if (bg) bg->sprite = s.player ? sprBgRankPlayer : sprBgRankAi;
        if (auto* t = row.place.get())
            t->text = s.state == Standing::State::Finished
                          ? std::to_string(s.place) + distanceCharacter::rankSuffix(s.place)
                          : "-";
        if (auto* t = row.name.get()) t->text = s.name;
        if (auto* t = row.state.get())
            t->text = tr(s.state == Standing::State::Finished  ? "standing.finished"
                         : s.state == Standing::State::Running ? "standing.running"
                         : s.player                            ? "standing.fell"
                                                               : "standing.out");
        // The id is checked against the list because it is used as an index; one outside it leaves
        // the row's sprite unchanged.
        if (auto* img = row.flag.get(); img && s.idFlag >= 0 && s.idFlag < static_cast<int>(flags.size()))
            img->sprite = flags[static_cast<std::size_t>(s.idFlag)];
    }
}

void eventPanelLose::eventReloadLevel() {
    playClick();
    if (auto* sm = soundManager::Instance.get()) sm->soundPauseGame(true);
    // The level number was kept at the fall, so below level 50 the same course returns.
    if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    if (auto* panels = hideShowPanel::Instance.get()) {
        panels->showProcess(true);
        panels->eventHideShowPanel(0);
    }
    // The win panel makes this same call with true after a finish; a retry passes false.
    if (auto* loading = loadingGame::Instance.get()) loading->loadingResetGame(false);
    Ads::showInterstitial();
}
