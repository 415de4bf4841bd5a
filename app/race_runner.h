#pragma once
// Plays whole races headless with the autopilot, from the lobby's play button to the result or the lose
// panel, and on with "next" or "retry"; prints one line per race and a summary.

#include "app/autopilot.h"
#include "app/race_log.h"
#include "platform/core/engine.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace plankway {

// The lobby is up and takes input: its panel shown, a level built, and no loading bar or advert over it.
bool lobbyTakesInput();
// A race is on screen: its panel shown, from the countdown until the result or the lose panel.
bool raceOnScreen();

// One opponent as the race left it, in slot order.
struct OpponentResult {
    enum class Outcome { Finished, Fell, Knocked, Running } outcome = Outcome::Running;
    int slot = 0;
    bool spline = false; // the spline-path kind, else path-finding
    std::string name, flag;
    int place = 0; // 0: none
    int coins = 0;
    // Who knocked it out: the player, or the opponent in slot bySlot (-1: nobody, or not known).
    bool byPlayer = false;
    int bySlot = -1;
};

struct RaceResult {
    enum class Outcome { Finished, Fell, Timeout } outcome = Outcome::Timeout;
    int level = 0;
    int place = 0; // 0: none
    int coins = 0;
    long frames = 0;
    int planks = 0;  // carried at the end of the race
    int pickups = 0; // speed pickups and gloves the player took
    int knocked = 0; // opponents the player knocked out
    std::vector<OpponentResult> opponents;
    [[nodiscard]] int opponentsWith(OpponentResult::Outcome o) const;
};

// The field of the level now running, in slot order; whether any of it is still on the course.
std::vector<OpponentResult> readOpponents();
bool fieldStillRacing();
// The race line (README): `race N level L finished|fell|timeout place P|- coins C frames F opponents M ...`.
void printRaceLine(std::ostream& out, int race, const RaceResult& r);

// How long the field may race on after the player is done.
inline constexpr int kFieldFrames = 40 * 60;

class RaceRunner {
public:
    RaceRunner(pw::Engine& e, std::ostream& out);
    // How one frame is made. Headless: one engine step of 1/60 s. In a window the app also pumps events and
    // presents; the function returns false when the player closed the window.
    void setFrame(std::function<bool()> frame) { frame_ = std::move(frame); }
    // Where race lines and lobby events go as JSON; none by default.
    void setRaceLog(RaceLog* log) { log_ = log; }
    // How the autopilot plays; `seed` is the run's.
    void setSkill(Skill skill, std::uint64_t seed) { pilot_.setSkill(skill, seed); }
    // Returns the exit status: 0 when every race ended (finished or fell), 1 when one timed out.
    int run(int races);
    RaceResult playOne();

private:
    // Between races, as a player would: closes the plank-skin progress, claims the daily reward, collects a
    // ready gift and buys every upgrade the balance covers; one race-log line per event.
    void lobbyChores();
    void skinProgress();
    void dailyReward();
    void onlineGift();
    void buyUpgrades();
    bool tapAndWait(const std::string& path, int frames);
    void logEvent(const nlohmann::ordered_json& line);
    bool waitFor(const std::function<bool()>& ready, int maxFrames);
    bool frame();
    void logRace(int race, const RaceResult& r);
    pw::Engine& engine_;
    std::ostream& out_;
    Autopilot pilot_;
    long totalFrames_ = 0;
    std::function<bool()> frame_;
    bool closed_ = false;
    RaceLog* log_ = nullptr;
};

} // namespace plankway
