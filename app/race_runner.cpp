/*
 * Plays races from lobby to lobby through the game's own screens and reports how they went. run()
 * repeats playOne(), which waits for the lobby, does the chores there, taps Play, lets the pilot
 * steer until a result panel shows, gathers the result and taps on to the next lobby. The game is
 * read through its singletons and the panel number, and time passes through frame() alone, mostly
 * by way of waitFor(). Once closed_ is set no more frames run and the loops end. Results go out as
 * a text line per race, as JSON when a log is set, and as a summary at the end.
 */
#include "app/race_runner.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "opponents/eventLoadAi.h"
#include "platform/core/scene_manager.h"
#include "platform/services/ads.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventGifOnline.h"
#include "progression/eventProcessPanel.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/finalWin.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/loadingGame.h"
#include "race/panelPause.h"
#include "scenes/content.h"

#include "platform/storage/prefs.h"

#include <chrono>
#include <cmath>

using namespace pw;

namespace plankway {

namespace {
// The frame counts in this code are worked out at this step: 60 frames make one simulated second.
constexpr float kFrame = 1.0f / 60.0f;
// 10 * 60 * 60 = 36000 frames at 60 a second.
constexpr long kTimeoutFrames = 10L * 60 * 60; // 10 simulated minutes

// The panel number drives the whole run: 0 is the lobby, 1 the race, 2 the result panel and 3 the
// lose panel. -1 means the panel switcher does not exist, and matches none of them.
int shownPanel() {
    auto* p = hideShowPanel::Instance.get();
    return p ? p->shownPanel() : -1;
}

// Looks the path up afresh at every call, so nothing is held across a scene change. Null when the
// PlayUi root or the path is not there.
Object* uiObject(const std::string& path) {
    Object* root = Engine::current().findRoot("PlayUi");
    Transform* t = root ? root->transform().find(path) : nullptr;
    return t ? &t->object() : nullptr;
}

// Asks for the state in the hierarchy, so a panel under a hidden parent counts as not shown.
bool shownUi(const std::string& path) {
    Object* o = uiObject(path);
    return o && o->activeInHierarchy();
}

bool usableButton(const std::string& path) {
    Object* o = uiObject(path);
    auto* b = o ? o->getComponent<UiButton>() : nullptr;
    return b && b->interactable && o->activeInHierarchy();
}

// An id outside the list gives "default" rather than an index past its end.
std::string flagName(int id) {
    const auto& names = infoPlayer::listStrFlag;
    return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(id)] : "default";
}

// The racer that knocked an opponent out: the player's, or the opponent of a slot in the racer list.
void knocker(const eventLoadAi& roster, const Transform* by, OpponentResult& o) {
    // Leaves byPlayer and bySlot as they were when no racer is recorded or none matches; logRace()
    // then writes null unless one of them was set.
    if (!by) return;
    if (auto* player = PlayerScript::Instance.get(); player && by == &player->transform()) {
        o.byPlayer = true;
        return;
    }
    // Starts at 1 because opponents sit one place further on in characterGame than in their slots:
    // entry 3 is slot 2. readOpponents() uses the same shift.
    for (std::size_t j = 1; j < roster.characterGame.size(); ++j)
        if (roster.characterGame[j].get() == by) o.bySlot = static_cast<int>(j - 1);
}

} // namespace

// The field of the level now running, read from the roster's racer list.
std::vector<OpponentResult> readOpponents() {
    std::vector<OpponentResult> out;
    auto* roster = eventLoadAi::Instance.get();
    // No roster gives an empty field, which fieldStillRacing() reads as nobody left to wait for.
    if (!roster) return out;
    auto* line = finalWin::Instance.get();
    for (std::size_t i = 0; i < roster->arrIdAi.size(); ++i) {
        OpponentResult o;
        o.slot = static_cast<int>(i);
        // Id 1 marks the path-finding kind; any other id counts as a spline racer.
        o.spline = roster->arrIdAi[i] != 1;
        // The racer list may be shorter than the id list. A slot without a racer is still
        // reported, with its fields at their defaults, so the result has one entry per slot.
        Transform* t = i + 1 < roster->characterGame.size() ? roster->characterGame[i + 1].get() : nullptr;
        if (t) {
            auto* a = t->object().getComponent<aiScript>();
            auto* a2 = t->object().getComponent<aiScript2>();
            // Generic because aiScript and aiScript2 are read through the same member names; a
            // field used here has to exist in both.
            auto fill = [&](const auto& k) {
                o.name = k.nameCharacter;
                o.flag = flagName(k.idFlag);
                o.coins = k.cointCharacter;
                // A knock-out hides the stack; a knocked-out spline racer then also drops into the water
                // trigger, which does not make it one that ran out of planks.
                const Transform* stack = k.parentWoodPanel.get();
                const bool thrown = stack && !stack->object().activeSelf();
                // Finishing is tested first, so a racer that has both flags set counts as
                // finished. With isDie and isFailWater set, a visible stack gives Fell and a
                // hidden one gives Knocked.
                if (k.isFinish) o.outcome = OpponentResult::Outcome::Finished;
                else if (k.isDie)
                    o.outcome =
                        k.isFailWater && !thrown ? OpponentResult::Outcome::Fell : OpponentResult::Outcome::Knocked;
            };
            if (!o.spline && a) {
                fill(*a);
                if (o.outcome == OpponentResult::Outcome::Knocked) knocker(*roster, a->knockedBy.get(), o);
            } else if (a2) {
                fill(*a2);
                if (o.outcome == OpponentResult::Outcome::Knocked) knocker(*roster, a2->knockedBy.get(), o);
            }
            if (line) o.place = line->arrivalPlace(t->object());
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Opponents still on the course, of either kind.
bool fieldStillRacing() {
    for (const OpponentResult& o : readOpponents())
        if (o.outcome == OpponentResult::Outcome::Running) return true;
    return false;
}

namespace {

// With no loading screen object there is nothing to wait for, so that counts as done. An advert on
// screen still holds it back.
bool loadingDone() {
    auto* lg = loadingGame::Instance.get();
    return (!lg || (lg->finishLoadingFirst && lg->finishLoadingReset)) && Ads::shownScreen() == Ads::Screen::None;
}
} // namespace

// All four must hold before a tap on Play makes sense: the lobby panel is up, the manager and the
// player exist, and no loading bar or advert is in the way.
bool lobbyTakesInput() { return shownPanel() == 0 && GameManager::Instance && loadingDone() && PlayerScript::Instance; }

bool raceOnScreen() { return shownPanel() == 1 && GameManager::Instance; }

int RaceResult::opponentsWith(OpponentResult::Outcome o) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const OpponentResult& r : opponents) n += r.outcome == o;
    return n;
}

RaceRunner::RaceRunner(Engine& e, std::ostream& out) : engine_(e), out_(out), pilot_(e) {}

// Runs one frame, through frame_ when it is set and by a fixed engine step otherwise. A false from
// frame_ sets closed_, and from then on calls return false without running anything.
bool RaceRunner::frame() {
    if (closed_) return false;
    if (frame_) closed_ = !frame_();
    else engine_.step(kFrame);
    return !closed_;
}

// Tests before each frame, so a condition that already holds costs no time, and once more after
// the last. With a condition that stays false it is a plain pause of maxFrames frames, which is
// how many callers here use it. Frames run here are added to totalFrames_.
bool RaceRunner::waitFor(const std::function<bool()>& ready, int maxFrames) {
    for (int i = 0; i < maxFrames && !closed_; ++i) {
        if (ready()) return true;
        frame();
        ++totalFrames_;
    }
    return ready();
}

// Expects to start at or on the way to the lobby, and leaves the game heading back there for the
// next call.
RaceResult RaceRunner::playOne() {
    RaceResult r;
    // The lobby, a level built and the loading bar gone.
    waitFor(lobbyTakesInput, 600);
    // A first answer worked out from the profile; the level object found below replaces it, since
    // that is the one being raced.
    r.level = loadLevel::levelNumberFor(infoPlayer::levelPlayer);
    if (auto* lv = loadLevel::Instance.get())
        if (Transform* a = lv->posLevel.get(); a && a->childCount() > 0) {
            const std::string& n = a->child(a->childCount() - 1)->object().name();
            // Skips the five letters of "Level", so "Level12" gives 12.
            if (n.rfind("Level", 0) == 0) r.level = std::atoi(n.c_str() + 5);
        }
    // Has to come before Play, as its taps work on lobby panels and upgrades bought here count for
    // the coming race.
    lobbyChores();
    pilot_.tap("PlayUi", "PanelLobby/Play");
    pilot_.setSteering(true);
    long frames = 0;
    // Counts into a local so r.frames covers the race alone, without lobby and panel waits. The
    // total is brought up to date further down.
    while (frames < kTimeoutFrames && !closed_) {
        frame();
        ++frames;
        int panel = shownPanel();
        if (panel == 2 || panel == 3) break;
    }
    pilot_.setSteering(false);
    // Read again after the loop: when time ran out or the run was closed, it is neither 2 nor 3
    // and the result is Timeout.
    int panel = shownPanel();
    // The player's figures are copied before any further frame runs, so they are those of the
    // moment the race ended.
    auto* racer = PlayerScript::Instance.get();
    r.planks = racer ? racer->plankCount() : 0;
    r.pickups = racer ? racer->pickupsTaken : 0;
    r.knocked = racer ? racer->knockedOut : 0;
    if (panel == 2) {
        r.outcome = RaceResult::Outcome::Finished;
        // rankPlayer counts from 0, so rank 0 is reported as place 1.
        if (auto* lv = loadLevel::Instance.get()) r.place = lv->rankPlayer + 1;
        r.coins = racer ? racer->cointWin : 0;
        // The field races on to the end while the result panel is up, so the rank board fills.
        waitFor([] { return !fieldStillRacing(); }, kFieldFrames);
        r.opponents = readOpponents();
        // The rate prompt may come up 0.8 s after the panel; answer it as a player would, then go on.
        waitFor([] { return false; }, 60);
        // The 60 frames before this are one second, enough to cover the 0.8 s delay. If the prompt
        // did not come up and the tap fails, the extra pause is skipped.
        if (pilot_.tap("PlayUi", "PanelResult/PanelRate/PopUp/Close")) waitFor([] { return false; }, 30);
        pilot_.tap("PlayUi", "PanelResult/Next");
    } else if (panel == 3) {
        r.outcome = RaceResult::Outcome::Fell;
        // The player is out, but the opponents get the same time to finish as after a win, so
        // their outcomes can be compared between races.
        waitFor([] { return !fieldStillRacing(); }, kFieldFrames);
        r.opponents = readOpponents();
        waitFor([] { return false; }, 30);
        pilot_.tap("PlayUi", "PanelLose/Retry");
    } else {
        r.outcome = RaceResult::Outcome::Timeout;
        r.opponents = readOpponents();
        // Left as a player would leave a race that never ends: Home, back to the lobby on the same level.
        // Only rebuilding the level left the race panel up, so every later race timed out as well.
        Object* ui = Engine::current().findRoot("PlayUi");
        if (auto* home = ui ? ui->getComponentInChildren<panelPause>(true) : nullptr) home->eventHome();
        else if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    }
    r.frames = frames;
    // Adds the race loop's frames alone; the waits around it have been counted by waitFor().
    totalFrames_ += frames;
    // Past the panel: the rebuild, the reset bar and any advert run before the next lobby.
    waitFor([] { return shownPanel() != 2 && shownPanel() != 3; }, 600);
    return r;
}

// --- The lobby between races ----------------------------------------------------------------------

bool RaceRunner::tapAndWait(const std::string& path, int frames) {
    // False means the tap was not made, and then no frames are spent. True does not say that the
    // tap had the wanted effect, so callers that care compare the coins or the day before and
    // after.
    if (!pilot_.tap("PlayUi", path)) return false;
    waitFor([] { return false; }, frames); // press, release, and the frames the panel needs to react
    return true;
}

void RaceRunner::logEvent(const nlohmann::ordered_json& line) {
    if (log_) log_->write(line);
}

// The panels that may cover the lobby are dealt with first, then the gift, and the shop last so
// that coins just paid out can be spent.
void RaceRunner::lobbyChores() {
    const int before = infoPlayer::cointPlayer;
    skinProgress();
    dailyReward();
    onlineGift();
    // Compared before the shop, because spending could hide a payout: 50 coins in and 50 out would
    // look like no change.
    const bool paid = infoPlayer::cointPlayer != before;
    buyUpgrades();
    // Coins paid out fly to the counter for 1.7 s; a player watches them land before pressing play.
    if (paid) waitFor([] { return false; }, 105);
}

void RaceRunner::skinProgress() {
    const std::string panel = "PanelSkinProgress";
    if (!shownUi(panel)) return;
    Object* o = uiObject(panel);
    auto* progress = o ? o->getComponent<eventProcessPanel>() : nullptr;
    // Lets the progress bar come to rest so the number logged is the final one, but gives up after
    // 600 frames. Without the component it goes on at once.
    waitFor([progress] { return !progress || progress->settled(); }, 600);
    const bool allOpen = shownUi(panel + "/Card/AllOpen");
    // Rounded to three decimals to keep the log short: 0.33333 becomes 0.333. With every skin open
    // the value is fixed at 1.
    const double f = allOpen ? 1.0 : std::round(static_cast<double>(infoPlayer::processPanelNow) * 1000) / 1000;
    logEvent({{"event", "skin"}, {"progress", f}});
    waitFor([] { return false; }, 30); // read before it is closed
    // Takes the new skin when that button can be tapped; otherwise Continue closes the panel.
    if (!tapAndWait(panel + "/Card/Buttons/UseNow", 4)) tapAndWait(panel + "/Card/Buttons/Continue", 4);
}

void RaceRunner::dailyReward() {
    const std::string panel = "PanelDaily";
    if (!shownUi(panel)) return;
    if (shownUi(panel + "/Card/Give")) {
        const int before = infoPlayer::cointPlayer;
        const int dayBefore = Preferences::getInt(key::countDayDaily, 0);
        tapAndWait(panel + "/Card/Give/Claim", 4);
        const int day = Preferences::getInt(key::countDayDaily, 0);
        // The day counter shows whether the claim went through, so a tap without effect leaves no
        // event in the log.
        if (day != dayBefore) logEvent({{"event", "daily"}, {"day", day}, {"coins", infoPlayer::cointPlayer - before}});
    }
    // Tapped whether or not there was a reward to claim, so the panel does not stay over the
    // lobby.
    tapAndWait(panel + "/Card/Close", 4);
}

void RaceRunner::onlineGift() {
    // Needs both the gift to be due and its button to be visible.
    if (!eventGifOnline::ready() || !shownUi("PanelLobby/Gift")) return;
    tapAndWait("PanelLobby/Gift", 4);
    waitFor([] { return false; }, 66); // the popup grows to its full size in one second
    // Taken after the popup has opened, so the difference is what Collect paid.
    const int before = infoPlayer::cointPlayer;
    tapAndWait("PopupGift/Card/Collect", 4);
    if (infoPlayer::cointPlayer != before) logEvent({{"event", "gift"}, {"coins", infoPlayer::cointPlayer - before}});
    tapAndWait("PopupGift/Card/Close", 4);
}

void RaceRunner::buyUpgrades() {
    auto* bonus = eventCheckBonus::Intance.get();
    if (!bonus) return;
    // The cheaper of the two first, as long as either is affordable; a bounded number per visit.
    for (int i = 0; i < 20; ++i) {
        // Asked again on every pass, since a purchase changes both the coins and the next price.
        const bool speedOk = usableButton("PanelLobby/Upgrades/Speed/Buy");
        const bool planksOk = usableButton("PanelLobby/Upgrades/Planks/Buy");
        if (!speedOk && !planksOk) return;
        // Both prices are read before the tap, because buying moves the bonus on to another row.
        const int speedPrice = bonus->timeRow(infoPlayer::levelBonusTimeSpeed).price;
        const int planksPrice = bonus->panelRow(infoPlayer::levelBonusPanel).price;
        // With speed at 100 and planks at 80, planks are bought; at equal prices speed goes first.
        // When one button is unusable the other is taken whatever it costs.
        const bool speed = speedOk && (!planksOk || speedPrice <= planksPrice);
        const int before = infoPlayer::cointPlayer;
        tapAndWait(speed ? "PanelLobby/Upgrades/Speed/Buy" : "PanelLobby/Upgrades/Planks/Buy", 4);
        const int paid = before - infoPlayer::cointPlayer;
        // A free row is let through: it costs 0 coins and is still logged as a purchase.
        if (paid <= 0 && (speed ? speedPrice : planksPrice) > 0) return; // the tap did not buy: stop trying
        // The level is read after the tap, so it is the one reached, while the price is what was
        // really taken from the coins.
        logEvent({{"event", "buy"},
                  {"what", speed ? "speed" : "planks"},
                  {"level", speed ? infoPlayer::levelBonusTimeSpeed : infoPlayer::levelBonusPanel},
                  {"price", paid}});
    }
}

namespace {
// These words appear in both the printed line and the JSON log, so changing one changes both
// formats. Timeout leaves the switch and falls to the last return, which gives every path a value.
const char* outcomeName(RaceResult::Outcome o) {
    switch (o) {
    case RaceResult::Outcome::Finished: return "finished";
    case RaceResult::Outcome::Fell: return "fell";
    case RaceResult::Outcome::Timeout: break;
    }
    return "timeout";
}

const char* outcomeName(OpponentResult::Outcome o) {
    switch (o) {
    case OpponentResult::Outcome::Finished: return "finished";
    case OpponentResult::Outcome::Fell: return "fell";
    case OpponentResult::Outcome::Knocked: return "knocked";
    case OpponentResult::Outcome::Running: break;
    }
    return "running";
}

// Places count from 1, so 0 or less means no place and becomes null in the log instead of a
// misleading number.
nlohmann::ordered_json placeOrNull(int place) {
    return place > 0 ? nlohmann::ordered_json(place) : nlohmann::ordered_json(nullptr);
}
} // namespace

void printRaceLine(std::ostream& out, int race, const RaceResult& r) {
    using O = OpponentResult::Outcome;
    int sp = 0, spa = 0;
    // The comma keeps both counts under the one if: spa grows only for spline racers that
    // finished, so it cannot exceed sp.
    for (const OpponentResult& o : r.opponents)
        if (o.spline) ++sp, spa += o.outcome == O::Finished;
    // Names and values alternate, separated by spaces, and a missing place prints as "-" so the
    // columns keep their positions. The flush puts the line out as soon as the race is over.
    out << "race " << race << " level " << r.level << " " << outcomeName(r.outcome) << " place "
        << (r.place > 0 ? std::to_string(r.place) : "-") << " coins " << r.coins << " frames " << r.frames
        << " opponents " << r.opponents.size() << " arrived " << r.opponentsWith(O::Finished) << " fell "
        << r.opponentsWith(O::Fell) << " knocked " << r.opponentsWith(O::Knocked) << " spline " << sp
        << " splineArrived " << spa << "\n"
        << std::flush;
}

void RaceRunner::logRace(int race, const RaceResult& r) {
    if (!log_) return;
    nlohmann::ordered_json player = {{"name", infoPlayer::namePlayer},
                                     {"flag", flagName(PlayerScript::Instance ? PlayerScript::Instance->idFlag : 0)},
                                     {"outcome", outcomeName(r.outcome)},
                                     {"place", placeOrNull(r.place)},
                                     {"coins", r.coins},
                                     {"planks", r.planks},
                                     {"pickups", r.pickups},
                                     {"knocked", r.knocked}};
    // Made an array from the start, so a race without opponents is logged as [] and not as null.
    auto opponents = nlohmann::ordered_json::array();
    // For "by", the player comes first, then a slot number; slot 0 is a real opponent, hence the
    // test for 0 or more.
    for (const OpponentResult& o : r.opponents)
        opponents.push_back({{"slot", o.slot},
                             {"kind", o.spline ? "spline" : "pathFinding"},
                             {"name", o.name},
                             {"flag", o.flag},
                             {"outcome", outcomeName(o.outcome)},
                             {"place", placeOrNull(o.place)},
                             {"coins", o.coins},
                             {"by", o.byPlayer      ? nlohmann::ordered_json("player")
                                    : o.bySlot >= 0 ? nlohmann::ordered_json(o.bySlot)
                                                    : nlohmann::ordered_json(nullptr)}});
    log_->write({{"race", race},
                 {"level", r.level},
                 {"frames", r.frames},
                 {"player", std::move(player)},
                 {"opponents", std::move(opponents)},
                 {"skill", skillName(pilot_.skill())}});
}

// Plays up to `races` races, fewer if the run is closed. Returns 1 when at least one of them timed
// out and 0 otherwise; falling or losing is a normal result.
int RaceRunner::run(int races) {
    pilot_.install();
    const auto start = std::chrono::steady_clock::now();
    // Loads the first scene when none is active, so a scene that is already running is kept.
    if (engine_.scenes().activeScene().empty()) engine_.scenes().loadNow(content::kFirstScene);
    int finished = 0, fell = 0, timeout = 0, played = 0;
    int opponents = 0, arrived = 0, sank = 0, knocked = 0, splines = 0, splinesArrived = 0;
    for (int i = 1; i <= races && !closed_; ++i) {
        RaceResult r = playOne();
        // A race during which the run was closed may be incomplete, so it is neither counted nor
        // printed nor logged.
        if (closed_) break;
        ++played;
        finished += r.outcome == RaceResult::Outcome::Finished;
        fell += r.outcome == RaceResult::Outcome::Fell;
        timeout += r.outcome == RaceResult::Outcome::Timeout;
        using O = OpponentResult::Outcome;
        opponents += static_cast<int>(r.opponents.size());
        arrived += r.opponentsWith(O::Finished);
        sank += r.opponentsWith(O::Fell);
        knocked += r.opponentsWith(O::Knocked);
        for (const OpponentResult& o : r.opponents)
            if (o.spline) ++splines, splinesArrived += o.outcome == O::Finished;
        printRaceLine(out_, i, r);
        logRace(i, r);
    }
    // Real time from a clock that does not jump when the system time is set, unlike the frame
    // counts, which are simulated time.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", wall);
    // The frames here include lobby, panel and loading waits, so they exceed the sum of the race
    // lines. For example, 36000 frames in 12 seconds print as fps 3000. The test for wall > 0
    // avoids a division by zero.
    out_ << "summary races " << played << " finished " << finished << " fell " << fell << " timeout " << timeout
         << " frames " << totalFrames_ << " seconds " << buf << " fps "
         << static_cast<long>(wall > 0 ? totalFrames_ / wall : 0) << " opponents " << opponents << " arrived "
         << arrived << " fell " << sank << " knocked " << knocked << " spline " << splines << " splineArrived "
         << splinesArrived << "\n";
    return timeout > 0 ? 1 : 0;
}

} // namespace plankway
