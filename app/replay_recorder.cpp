/*
 * Builds a replay out of a running game, frame by frame, and stores finished recordings on disk. A
 * level build blanks the recording and notes the engine's clock, random state and the racer's
 * leftovers; lobby frames then collect until the panel goes from 0 to 1, and race frames until it
 * shows 2 or 3, when the result is handed to onRace. For this, beforeFrame has to run ahead of
 * each engine step and afterFrame behind it with the same dt. The capture functions have restore
 * twins that must read exactly what was written. The shelf is separate: it gets an encoded replay,
 * numbers it and drops old ones.
 */
#include "app/replay_recorder.h"

#include <filesystem>

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "opponents/eventLoadAi.h"
#include "platform/core/resources.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace pw;

namespace plankway {

namespace {
// What a race reads from the profile besides the name: the course and the coins, the look, the plank skin
// and the theme, the upgrades, the skin bar and the rating prompt's memory.
const std::vector<std::string>& raceKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {key::levelPlayer,
                                      key::idPanelBridge,
                                      key::idCharacterPlayer,
                                      key::cointPlayer,
                                      key::idColorMap,
                                      key::loadedColorMap,
                                      key::fourStar,
                                      key::fiveStar,
                                      key::muteSound,
                                      key::levelBonusPanel,
                                      key::levelBonusTimeSpeed,
                                      key::saveTimeItemSpeed,
                                      key::indexPanelOpen,
                                      key::processPanelNow,
                                      key::indexImg7};
        for (int i = 0; i < 8; ++i) k.push_back(key::Character(i));
        return k;
    }();
    return keys;
}
} // namespace

// Decides which getter captureProfile uses, so a float key added to raceKeys has to be named here
// too, or it is read as an int.
bool replayKeyIsFloat(const std::string& k) { return k == key::saveTimeItemSpeed || k == key::processPanelNow; }

// The values go in by position, so their order has to follow the members of ReplayMoment;
// restoreMoment sets the same eight by name.
ReplayMoment captureMoment(Engine& e) {
    const TimeState& t = e.time();
    return {e.random().state(),   t.time,      t.unscaledTime,     t.frameCount, t.timeScale,
            e.fixedAccumulator(), t.deltaTime, t.unscaledDeltaTime};
}

void restoreMoment(Engine& e, const ReplayMoment& m) {
    e.random().restore(m.random);
    TimeState& t = e.time();
    t.time = m.time;
    t.unscaledTime = m.unscaledTime;
    t.frameCount = m.frameCount;
    t.timeScale = m.timeScale;
    e.setFixedAccumulator(m.fixedAccumulator);
    t.deltaTime = m.deltaTime;
    t.unscaledDeltaTime = m.unscaledDeltaTime;
}

namespace {
// The racer's figures a new level leaves as they were, in the order of Replay::racerFigures.
std::array<float*, Replay::kRacerFigures> racerFigures(PlayerScript& p) {
    // Slots 0 to 6 point at floats. The last three belong to a bool, an int and a bool, which no
    // float pointer can reach, so captureRacer and restoreRacer handle 7, 8 and 9 by index.
    return {&p.timer,
            &p.sizeYWoodPanel,
            &p.posPreWoodPanel.x,
            &p.posPreWoodPanel.y,
            &p.posPreWoodPanel.z,
            &p.countDowntTimeSpeed,
            &p.countDowntTimeBoxing,
            nullptr,
            nullptr,
            nullptr};
}
} // namespace

void captureRacer(Replay& r) {
    auto* racer = PlayerScript::Instance.get();
    if (!racer) return;
    // Packs the body into one int: constraints in the two low bits, gravity as 4, kinematic as 8.
    // Constraints 2 with gravity on and not kinematic gives 2 | 4 = 6, which restoreRacer splits
    // into 6 & 3 = 2, gravity true, kinematic false. The layout has room for constraint values 0
    // to 3.
    if (Rigidbody* body = racer->rb.get())
        r.racerBody =
            static_cast<int>(body->constraints()) | (body->useGravity() ? 4 : 0) | (body->isKinematic() ? 8 : 0);
    auto figures = racerFigures(*racer);
    for (std::size_t i = 0; i < figures.size(); ++i) r.racerFigures[i] = figures[i] ? *figures[i] : 0.0f;
    r.racerFigures[7] = racer->isGetSizeYWoodPanel ? 1.0f : 0.0f;
    // A float holds whole numbers exactly up to 16,777,216, so a count below that survives the
    // round trip.
    r.racerFigures[8] = static_cast<float>(racer->countPanelBuild);
    r.racerFigures[9] = racer->isCollisionBoxEnemy ? 1.0f : 0.0f;
}

void restoreRacer(const Replay& r) {
    auto* racer = PlayerScript::Instance.get();
    if (!racer) return;
    // A racer without a body still gets its figures back below; just the physics part is skipped.
    if (Rigidbody* body = racer->rb.get()) {
        body->setConstraints(static_cast<RigidbodyConstraints>(r.racerBody & 3));
        body->setUseGravity(r.racerBody & 4);
        body->setKinematic(r.racerBody & 8);
    }
    auto figures = racerFigures(*racer);
    for (std::size_t i = 0; i < figures.size(); ++i)
        if (figures[i]) *figures[i] = r.racerFigures[i];
    racer->isGetSizeYWoodPanel = r.racerFigures[7] != 0;
    racer->countPanelBuild = static_cast<int>(r.racerFigures[8]);
    racer->isCollisionBoxEnemy = r.racerFigures[9] != 0;
}

std::vector<ReplayValue> captureProfile() {
    std::vector<ReplayValue> out;
    for (const std::string& k : raceKeys()) {
        // A key that was never set is left out instead of stored as 0, so the replay can tell the
        // two apart.
        if (!Preferences::hasKey(k)) continue;
        out.push_back({k, replayKeyIsFloat(k) ? static_cast<double>(Preferences::getFloat(k))
                                              : static_cast<double>(Preferences::getInt(k))});
    }
    return out;
}

namespace {
// Chains the path and then the text onto h, so the same text under another path gives another
// number. A file that cannot be read adds a "-" in place of its text.
std::uint64_t fileIdentity(Engine& e, const std::string& path, std::uint64_t h) {
    auto text = e.resources().text(path);
    h = fnv1a(path, h);
    return text ? fnv1a(*text, h) : fnv1a("-", h);
}
} // namespace

std::uint64_t levelIdentity(Engine& e, int level) {
    const std::string base = "levels/Level" + std::to_string(level);
    // The innermost call runs first: for level 7 that is Level7.json, then Level7.nav. Each hash
    // feeds the next, so swapping them changes the identity of unchanged files.
    return fileIdentity(e, base + ".nav", fileIdentity(e, base + ".json", fnv1a("level")));
}

std::uint64_t catalogueIdentity(Engine& e) {
    std::uint64_t h =
        fileIdentity(e, "planks/skins.json", fileIdentity(e, "characters/looks.json", fnv1a("catalogue")));
    // Themes count from 0 up to the first missing number, 16 at most: with theme_0 to theme_4
    // present, theme_5 ends the loop. A theme behind a gap does not enter the hash.
    for (int t = 0; t < 16; ++t) {
        const std::string path = "themes/theme_" + std::to_string(t) + ".json";
        if (!std::filesystem::exists(e.resources().file(path))) break; // the last theme: asked quietly
        h = fileIdentity(e, path, h);
    }
    return h;
}

int builtLevel() {
    auto* lv = loadLevel::Instance.get();
    Transform* a = lv ? lv->posLevel.get() : nullptr;
    if (!a || a->childCount() == 0) return 0;
    // Only the last child of the anchor counts. "Level12" gives atoi("12") = 12; a name that does
    // not begin with "Level" gives 0.
    const std::string& n = a->child(a->childCount() - 1)->object().name();
    return n.rfind("Level", 0) == 0 ? std::atoi(n.c_str() + 5) : 0;
}

int shownPanel() {
    auto* p = hideShowPanel::Instance.get();
    return p ? p->shownPanel() : -1;
}

std::vector<Vec3> racerPositions() {
    std::vector<Vec3> out;
    if (auto* player = PlayerScript::Instance.get()) out.push_back(player->transform().position());
    if (auto* roster = eventLoadAi::Instance.get())
        for (std::size_t i = 1; i < roster->characterGame.size(); ++i)
            if (Transform* t = roster->characterGame[i].get()) out.push_back(t->position());
    return out;
}

// Hashes the exact bits of each coordinate, not rounded values, so replayed positions have to
// match to the last bit.
std::uint32_t racersCheck() {
    std::uint64_t h = fnv1a("racers");
    for (const Vec3& p : racerPositions())
        for (float v : {p.x, p.y, p.z}) {
            // A racer that stood at -0 after the last race stands at +0 in a fresh game: the same place.
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(v + 0.0f);
            h = fnv1a(std::string_view(reinterpret_cast<const char*>(&bits), sizeof bits), h);
        }
    // Folds the upper half into the lower one, so that both count in the 32 bits kept.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// --- The shelf ------------------------------------------------------------------------------------------

std::optional<Replay> readReplayFile(const std::filesystem::path& p, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) {
        if (error) *error = "cannot read " + p.string();
        return std::nullopt;
    }
    // Asked before reading, so an oversized file never gets into memory; exactly 4 MiB (4,194,304
    // bytes) still passes.
    if (size > 4u * 1024 * 1024) {
        if (error) *error = "not a replay file (too large)";
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Catches a file that would not open. An empty file sets the fail bit on s instead, and goes
    // on to decodeReplay as an empty string.
    if (!in) {
        if (error) *error = "cannot read " + p.string();
        return std::nullopt;
    }
    return decodeReplay(s.str(), error);
}

namespace {
// Writes beside the target and renames over it, so a reader finds the old file or the new one, not
// a half-written one. The ".tmp" ending also keeps the temporary file out of races().
bool writeAtomically(const std::filesystem::path& p, const std::string& bytes) {
    const std::filesystem::path tmp = p.string() + ".tmp";
    {
        // The block closes the stream, which writes out its buffer, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

std::string twoDigits(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}
} // namespace

std::vector<std::filesystem::path> ReplayShelf::races() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // A missing folder sets ec, so the loop does not run and the list is empty.
    for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        // 19 characters are "race-" (5), seven digits and ".replay" (7). The zero padding makes
        // the sort by name below a sort by number.
        if (n.size() == 19 && n.rfind("race-", 0) == 0 && n.ends_with(".replay")) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path ReplayShelf::newest() const {
    auto all = races();
    return all.empty() ? std::filesystem::path() : all.back();
}

std::filesystem::path ReplayShelf::bestOf(int level) const {
    return dir_ / ("best-level" + twoDigits(level) + ".replay");
}

bool ReplayShelf::keep(const Replay& r, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    auto all = races();
    long next = 1;
    // Counts on from the newest file, not from how many there are: "race-0000041.replay" read from
    // its sixth character gives 41, so the next is 42. The modulo below keeps the name at the
    // seven digits races() looks for.
    if (!all.empty()) next = std::atol(all.back().filename().string().c_str() + 5) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "race-%07ld.replay", next % 10000000);
    const std::string bytes = encodeReplay(r);
    if (!writeAtomically(dir_ / name, bytes)) {
        if (error) *error = "cannot write a replay in " + dir_.string();
        return false;
    }
    all.push_back(dir_ / name);
    // Oldest first: with 21 files only i = 0 meets 0 + 20 < 21. Adding on the left, instead of
    // subtracting from size(), avoids an unsigned wrap when there are fewer than 20.
    for (std::size_t i = 0; i + kKeepRaces < all.size(); ++i) std::filesystem::remove(all[i], ec);
    if (r.finished()) {
        const auto best = bestOf(r.level);
        // A best file that cannot be read or decoded counts as none and is replaced. If writing
        // the new best fails, keep returns false although the numbered race is already stored.
        auto old = std::filesystem::exists(best, ec) ? readReplayFile(best, nullptr) : std::nullopt;
        if ((!old || r.betterThan(*old)) && !writeAtomically(best, bytes)) {
            if (error) *error = "cannot write a replay in " + dir_.string();
            return false;
        }
    }
    return true;
}

// --- The recorder ---------------------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(Engine& e) : engine_(e) {
    // The hook is a single slot for the whole program and captures this, so only one recorder may
    // live at a time and the destructor has to empty it.
    loadLevel::beforeBuild = [this] { levelBuilt(); };
}

ReplayRecorder::~ReplayRecorder() { loadLevel::beforeBuild = nullptr; }

// Whatever was being recorded is dropped, even in the middle of a race.
void ReplayRecorder::levelBuilt() {
    replay_ = Replay{};
    replay_.atBuild = captureMoment(engine_);
    captureRacer(replay_);
    lobbyTimes_.clear();
    pending_.clear();
    phase_ = Phase::Lobby;
}

void ReplayRecorder::beforeFrame() {
    // While the pointer is up, the possible start moves along with every lobby frame; once it is
    // held, the start stays put and afterFrame piles up frames. With 100 lobby frames done, a
    // press in frame 101 and a release in 104 that opens the race, lobbyFrames gets 100 entries
    // and the race begins with frames 101 to 104.
    if (phase_ != Phase::Lobby || engine_.input().held) return;
    pendingStart_ = captureMoment(engine_);
    pendingLobbyFrames_ = lobbyTimes_.size();
    pendingInput_ = engine_.input();
    pending_.clear();
}

void ReplayRecorder::afterFrame(float dt) {
    const int panel = shownPanel();
    // Kept up to date in every phase, Waiting included, so that the change from 0 to 1 is seen in
    // the frame it happens.
    const int before = lastPanel_;
    lastPanel_ = panel;
    switch (phase_) {
    case Phase::Waiting: return;
    case Phase::Lobby:
        if (lobbyTimes_.size() < static_cast<std::size_t>(Replay::kMaxLobbyFrames)) lobbyTimes_.push_back(dt);
        else phase_ = Phase::Waiting; // a lobby left open for hours: that race is not kept
        if (static_cast<int>(pending_.size()) >= Replay::kMaxFrames) pending_.clear();
        pending_.push_back({engine_.lastSample(), dt});
        if (panel == 1 && before == 0) raceStarted();
        return;
    case Phase::Race:
        replay_.frames.push_back({engine_.lastSample(), dt});
        if (auto* gm = GameManager::Instance.get(); gm && gm->startGame && PlayerScript::Instance) {
            // The increment comes after the test, so the first frame with the start signal gives
            // the first track point.
            if (sinceStart_++ % Replay::kTrackEvery == 0)
                replay_.track.push_back(PlayerScript::Instance->transform().position());
        }
        // Counts all recorded frames, the press on PLAY included, so entry i of checks belongs to
        // frame (i + 1) * kCheckEvery.
        if (replay_.frames.size() % Replay::kCheckEvery == 0) replay_.checks.push_back(racersCheck());
        // Tested before the frame limit, so a race that ends on the last frame allowed is still
        // kept.
        if (panel == 2 || panel == 3) raceEnded(panel);
        // Home from the pause menu, a race past every limit, or a level built under it: no race to keep.
        else if (panel == 0 || static_cast<int>(replay_.frames.size()) >= Replay::kMaxFrames) phase_ = Phase::Waiting;
        return;
    }
}

void ReplayRecorder::raceStarted() {
    ++races_;
    replay_.version = PLANKWAY_VERSION;
    replay_.level = std::clamp(builtLevel(), 1, 50);
    replay_.race = races_;
    replay_.levelHash = levelIdentity(engine_, replay_.level);
    replay_.catalogueHash = catalogueIdentity(engine_);
    replay_.name = infoPlayer::namePlayer;
    replay_.profile = captureProfile();
    // Stops at the frame before the press; the later lobby times are in pending_ already and would
    // otherwise play twice.
    replay_.lobbyFrames.assign(lobbyTimes_.begin(),
                               lobbyTimes_.begin() + static_cast<std::ptrdiff_t>(pendingLobbyFrames_));
    replay_.atStart = pendingStart_;
    // The input as it stood before the press, matching pendingStart_, so the first recorded sample
    // acts as a fresh press.
    replay_.held = pendingInput_.held;
    replay_.claimedByUi = pendingInput_.claimedByUi;
    replay_.position = pendingInput_.position;
    replay_.steer = pendingInput_.steer;
    replay_.frames = std::move(pending_);
    // A moved-from vector has no promised content; clearing makes it surely empty.
    pending_.clear();
    replay_.checks.clear();
    replay_.track.clear();
    sinceStart_ = 0;
    // Zeros keep checks in step with the frame count: were there a check every 30 frames, 65 lobby
    // frames would give two zeros and the first real check would come at frame 90.
    for (std::size_t i = Replay::kCheckEvery; i <= replay_.frames.size(); i += Replay::kCheckEvery)
        replay_.checks.push_back(0); // frames of the lobby, before the press on PLAY let go: not checked
    phase_ = Phase::Race;
}

void ReplayRecorder::raceEnded(int panel) {
    auto* racer = PlayerScript::Instance.get();
    replay_.outcome = panel == 2 ? 0 : 1;
    // rankPlayer counts from 0, so rank 0 is stored as place 1; a lost race gets no place here.
    if (auto* lv = loadLevel::Instance.get(); lv && panel == 2) replay_.place = lv->rankPlayer + 1;
    replay_.coins = panel == 2 && racer ? racer->cointWin : 0;
    // Set before the callback, so that a level built inside onRace can move the phase to Lobby and
    // have it stay. The callback gets a reference to replay_, which the next build blanks: it has
    // to copy what it wants to keep.
    phase_ = Phase::Waiting;
    if (onRace) onRace(replay_);
}

} // namespace plankway
