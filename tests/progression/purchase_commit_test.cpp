// What a kill in the middle of a purchase, a reward or an unlock leaves in the profile file: all of it or
// none. The real lobby runs on a file store, and the file is copied before every write the game makes and
// before every commit: what a SIGKILL at that moment would leave, since each commit reaches the system
// before the write returns. Every copy must read as the profile before the act or as the one after it.
#include "tests/support/play_scene.h"

#include "core/PlayerScript.h"
#include "platform/core/log.h"
#include "progression/eventDaily.h"
#include "progression/eventGifOnline.h"
#include "progression/eventLoadSceneShop.h"
#include "progression/eventOpenCharacter.h"
#include "progression/eventProcessPanel.h"
#include "progression/infoPlayer.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "race/finalWin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace pw;
using pw::test::PlayScene;

namespace {

namespace fs = std::filesystem;

// Holds one throwaway directory per case. When mkdtemp fails, path stays empty, and the test
// asserts on that before it builds any path under it.
struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "pw-commit-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
        // writable buffer.
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        // With an error_code, a failed deletion is reported there and ignored, where the other
        // overload would throw out of a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The write-ahead log has to travel with the database: a commit can sit in profile.db-wal alone
// until SQLite checkpoints it, so profile.db by itself could read as an older state. Either file
// may be absent, and is then skipped.
void copyProfile(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const char* name : {"profile.db", "profile.db-wal"})
        if (fs::exists(from / name)) fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
}

// The keys as a copy of the file holds them: "key=i:5", "key=f:2.5", "key=s:text", "key=-" when absent.
std::string readKeys(const fs::path& dir, const std::vector<std::string>& keys) {
    // Opens a store of its own on the copied directory, so reading never touches the live file.
    // The silent log keeps the many openings out of the test output.
    LogSink log;
    log.echo = false;
    auto p = openSqlitePrefs(dir, log);
    std::string out;
    for (const auto& k : keys) {
        out += k + "=";
        // The stored kind is found by trying the getters in turn: a fallback that comes back means
        // the key is not of that kind. INT_MIN + 7 and NaN serve because the profile values
        // compared here do not use them; a key that really held one would be printed as a later
        // kind.
        constexpr std::int32_t noInt = INT_MIN + 7;
        if (!p->hasKey(k)) out += "-";
        else if (const std::int32_t i = p->getInt(k, noInt); i != noInt) out += "i:" + std::to_string(i);
        else if (const float f = p->getFloat(k, NAN); !std::isnan(f)) out += "f:" + std::to_string(f);
        else out += "s:" + p->getString(k, "");
        out += " ";
    }
    return out;
}

// 86400 seconds is one day. The date comes from a plain EngineClock and is written by the
// calendar's own dateText, so the seeded text has the form the game stores.
std::string yesterday() {
    const DateTime t = DateTime::fromSecondsSinceEpoch(EngineClock{}.now().secondsSinceEpoch() - 86400);
    return eventDaily::dateText(t);
}
// Seeds a calendar with the given number of days claimed, the last of them yesterday. The date
// goes in twice, as text and as year, month and day, and the two must agree.
void claimedYesterday(Prefs& p, int days) {
    const DateTime t = DateTime::fromSecondsSinceEpoch(EngineClock{}.now().secondsSinceEpoch() - 86400);
    p.setInt(key::countDayDaily, days);
    p.setInt(key::isFinishWaitTimeDaily, 1);
    p.setString(key::timeDailySave, yesterday());
    p.setInt(key::yearSave, t.year);
    p.setInt(key::monthSave, t.month);
    p.setInt(key::daySave, t.day);
}

// Looked up anew at each call, so it belongs to whichever scene is current; null when the lobby's
// UI or the panel is not there.
eventDaily* calendar() {
    Object* ui = Engine::current().findRoot("PlayUi");
    Transform* t = ui ? ui->transform().find("PanelDaily") : nullptr;
    return t ? t->object().getComponent<eventDaily>() : nullptr;
}

// Returns only when the shop exists and the loading panel is hidden, so writes made while the
// scenes change fall before the probe.
bool openCharacterShop(PlayScene& g) {
    Transform* host = g.w.engine.findRoot("PlayUi")->transform().find("PanelLobby/ShopButtons");
    if (!host) return false;
    host->object().getComponent<eventLoadSceneShop>()->loadShop(0);
    return g.stepUntil([] {
        auto* lg = loadingGame::Instance.get();
        return loadItemShop::Instance && lg && !lg->panelLoading->activeSelf();
    });
}

// Gets a race past its start within a bounded wait, then confirms that the racer itself has
// started, since the finish trigger is only of interest for a running racer.
bool raceRunning(PlayScene& g) {
    g.play();
    if (!g.stepUntil([&] { return g.level() && g.level()->startGame; }, 400)) return false;
    g.w.step(5);
    return g.racer()->isStartGame;
}

// Adds the ownership keys of characters 1 to 7. The draw may land on any of them, so all are
// compared; character 0 is open without a key.
std::vector<std::string> characterKeys(std::vector<std::string> more) {
    for (int i = 1; i < 8; ++i) more.push_back(key::Character(i));
    return more;
}

// One act to probe. The seed fills the store for the scene, prepare brings the scene to the point
// of the act, and only writes made by act are cut. The keys must cover everything that act changes
// together, or a half-stored state would go unnoticed.
struct Case {
    const char* what;
    std::function<void(Prefs&)> seed;
    bool keepDaily;
    std::function<bool(PlayScene&)> prepare; // before the probe: false when the lobby cannot get there
    std::function<void(PlayScene&)> act;
    std::vector<std::string> keys;
};

} // namespace

TEST(PurchaseCommit, AKillBetweenTheWritesOfAnyPurchaseRewardOrUnlockLeavesAllOfItOrNone) {
    const auto rich = [](Prefs& p) { p.setInt(key::cointPlayer, 5000); };
    const auto none = [](PlayScene&) { return true; };
    const Case cases[] = {
        {"speed upgrade",
         rich,
         false,
         none,
         [](PlayScene& g) { g.start()->eventBonusTimeSpeed(); },
         {key::cointPlayer, key::levelBonusTimeSpeed, key::saveTimeItemSpeed}},
        {"plank upgrade",
         rich,
         false,
         none,
         [](PlayScene& g) { g.start()->eventBonusPanel(); },
         {key::cointPlayer, key::levelBonusPanel}},
        {"daily coins",
         {},
         true,
         none,
         [](PlayScene&) { calendar()->eventGif(false); },
         {key::cointPlayer, key::countDayDaily, key::isFinishWaitTimeDaily, key::timeDailySave, key::yearSave,
          key::monthSave, key::daySave}},
        {"daily character", [](Prefs& p) { claimedYesterday(p, 6); }, true, none,
         [](PlayScene&) { calendar()->eventGif(false); },
         characterKeys(
             {key::indexImg7, key::countDayDaily, key::isFinishWaitTimeDaily, key::timeDailySave, key::daySave})},
        {"gift",
         [](Prefs& p) { p.setInt(key::isGiveGif, 1); },
         false,
         none,
         [](PlayScene&) { eventGifOnline::Instance->eventGiveGiftOnline(); },
         {key::cointPlayer, key::isGiveGif, key::timeRemaining}},
        {"plank skin",
         [](Prefs& p) { p.setFloat(key::processPanelNow, 1.0f); },
         false,
         none,
         [](PlayScene& g) { g.start()->processPanel->getComponent<eventProcessPanel>()->updateProcess(); },
         {key::processPanelNow, key::indexPanelOpen}},
        {"finish behind the winner",
         {},
         false,
         [](PlayScene& g) {
             // The race, the extra planks and the earlier finisher are all set up here, so that
             // the only thing probed is the finish itself.
             if (!raceRunning(g)) return false;
             for (int i = 0; i < 3; ++i) g.racer()->bonusPanel(); // planks to be paid for
             finalWin::Instance->indexPeople = 1;                 // someone is in already
             return true;
         },
         [](PlayScene&) { finalWin::Instance->onTriggerEnter(*PlayerScript::Instance->capsulerPlayer); },
         {key::levelPlayer, key::cointPlayer}},
        {"random character", rich, false, openCharacterShop,
         [](PlayScene&) {
             loadItemShop::Instance->panelShopCharacter->getComponent<eventOpenCharacter>()->eventOpenRandom();
         },
         characterKeys({key::cointPlayer})},
    };
    for (const Case& c : cases) {
        // Declared before the scene and therefore destroyed after it, so the directory is removed
        // once the scene is gone. The store's log outlives the scene for the same reason.
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        const fs::path live = dir.path / "live";
        LogSink storeLog;
        storeLog.echo = false;
        PlayScene g(c.seed, c.keepDaily, openSqlitePrefs(live, storeLog));
        ASSERT_TRUE(g.lobbyReady) << c.what;
        ASSERT_TRUE(c.prepare(g)) << c.what;

        // Taken after prepare, so whatever prepare stored counts as the state before the act.
        copyProfile(live, dir.path / "before");
        int cuts = 0;
        // Copy number n shows the file just before write n + 1: cut0 is the untouched state, and a
        // later cut differs from it only if something has already been committed.
        g.prefs->beforeWrite = [&] { copyProfile(live, dir.path / ("cut" + std::to_string(cuts++))); };
        c.act(g);
        // The hook refers to cuts, which is declared after the scene and dies before it. Left in
        // place, a write during teardown would use a dead variable.
        g.prefs->beforeWrite = nullptr;
        copyProfile(live, dir.path / "after");

        const std::string before = readKeys(dir.path / "before", c.keys);
        const std::string after = readKeys(dir.path / "after", c.keys);
        // Without a difference between the two ends, each cut would match trivially and the case
        // would prove nothing.
        EXPECT_NE(before, after) << c.what << ": the act stored nothing";
        // One write and its commit already give two cuts, so fewer means that the hook missed part
        // of the act.
        EXPECT_GE(cuts, 2) << c.what;
        for (int i = 0; i < cuts; ++i) {
            const std::string cut = readKeys(dir.path / ("cut" + std::to_string(i)), c.keys);
            EXPECT_TRUE(cut == before || cut == after) << c.what << ", killed before write " << i + 1 << ":\n  " << cut
                                                       << "\nbefore: " << before << "\nafter:  " << after;
        }
    }
}
