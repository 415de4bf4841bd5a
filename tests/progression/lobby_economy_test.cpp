// The economy as the play scene builds it: a first start's calendar over the lobby, a claim paid through
// the coin effect, the upgrade cards and the gift box counting, a bought boost at once, the gift through a
// shop visit.
#include "tests/support/play_scene.h"

#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventDaily.h"
#include "progression/eventGifOnline.h"
#include "progression/eventLoadSceneShop.h"
#include "progression/infoPlayer.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "race/countDownTimeItem.h"
#include "values/tuning.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::PlayScene;

namespace {
// Follows a new player through the economy in the real play scene: the calendar pays the first
// day, the coins reach the counter, an upgrade is bought and the gift box is counting. The checks
// build on one another within a single scene, so their order matters. The lookup below returns
// null when the interface root or the path is missing, which lets a test fail with a message
// instead of crashing.
Object* ui(const std::string& path) {
    Object* root = Engine::current().findRoot("PlayUi");
    Transform* t = root ? root->transform().find(path) : nullptr;
    return t ? &t->object() : nullptr;
}
} // namespace

TEST(LobbyEconomy, AFirstStartClaimsDayOneAndBuysItsFirstPlank) {
    PlayScene g({}, true);
    ASSERT_TRUE(g.lobbyReady);
    Object* calendar = ui("PanelDaily");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->activeSelf()) << "a first start opens the calendar";
    auto* daily = calendar->getComponent<eventDaily>();
    ASSERT_NE(daily, nullptr);

    daily->eventGif(false);
    // The balance is paid at once and only the display waits, so coins are not lost if the effect
    // never ends.
    EXPECT_EQ(infoPlayer::cointPlayer, 50);
    EXPECT_EQ(g.start()->txtCoint->text, "0") << "the counter waits for the coins to land";
    g.w.stepSeconds(1.55f);
    EXPECT_EQ(g.start()->txtCoint->text, "50");
    daily->openPanelDaily();
    EXPECT_FALSE(calendar->activeSelf());

    auto* bonus = eventCheckBonus::Intance.get();
    ASSERT_NE(bonus, nullptr);
    EXPECT_FALSE(bonus->btnBonusPanel->interactable) << "50 coins buy nothing yet";
    infoPlayer::payCoins(100);
    // The balance is now 50 + 100 = 150. The upgrade panel is told to look at it again before its
    // button is checked.
    bonus->updateBonus();
    ASSERT_TRUE(bonus->btnBonusPanel->interactable);
    const int planks = g.racer()->plankCount();
    g.start()->eventBonusPanel();
    EXPECT_EQ(g.racer()->plankCount(), planks + 1);
    EXPECT_EQ(infoPlayer::levelBonusPanel, 1);
    // Checked without stepping a frame: unlike a payout, a purchase shows in the counter
    // immediately.
    EXPECT_EQ(g.start()->txtCoint->text, std::to_string(infoPlayer::cointPlayer));

    ASSERT_TRUE(countDowntTimeGiftOnline::Instance);
    ASSERT_TRUE(eventGifOnline::Instance);
    // Compared with the timer's own value, since the time that has passed in the scene by now is
    // not fixed here.
    EXPECT_EQ(eventGifOnline::Instance->txtTimeOnline->text,
              countDowntTimeGiftOnline::timeText(countDowntTimeGiftOnline::Instance->timeRemaining));
}

// The speed pickup's timer reads the bought time when the play scene starts; a purchase in the lobby
// lengthens the very next boost, not only the one after a scene load.
TEST(LobbyEconomy, ABoughtSpeedUpgradeLengthensTheNextBoostAtOnce) {
    PlayScene g([](Prefs& p) { p.setInt(key::cointPlayer, 1000); });
    ASSERT_TRUE(g.lobbyReady);
    auto* timers = countDownTimeItem::Instance.get();
    ASSERT_NE(timers, nullptr);
    const float before = timers->timeItemSpeed;
    EXPECT_FLOAT_EQ(before, content::tuning().timeSpeedNormal);
    g.start()->eventBonusTimeSpeed();
    const float added = content::tuning().bonusTime[1].time;
    ASSERT_GT(added, 0.5f);
    EXPECT_FLOAT_EQ(timers->timeItemSpeed, before + added);

    // A boost taken now (the racer standing in the lobby, no pickup on its way) runs the new length.
    g.racer()->eventItem(0);
    g.w.stepSeconds(before + added - 0.3f);
    EXPECT_TRUE(g.racer()->isItemSpeed) << "the boost lasts the new, longer time";
    g.w.stepSeconds(0.5f);
    EXPECT_FALSE(g.racer()->isItemSpeed);
}

// The play scene unloads for the shop: the gift's countdown keeps the time played before it.
TEST(LobbyEconomy, TheGiftKeepsItsPlayedTimeThroughAShopVisit) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    g.w.stepSeconds(30);
    ASSERT_TRUE(countDowntTimeGiftOnline::Instance);
    const float left = countDowntTimeGiftOnline::Instance->timeRemaining;
    ASSERT_LT(left, content::tuning().giftWait - 25);
    Object* shops = ui("PanelLobby/ShopButtons");
    ASSERT_NE(shops, nullptr);
    shops->getComponent<eventLoadSceneShop>()->loadShop(0);
    ASSERT_TRUE(g.stepUntil([] { return loadItemShop::Instance.get() != nullptr; }));
    g.w.step(10);
    loadItemShop::Instance->backLobly();
    ASSERT_TRUE(g.stepUntil([&] {
        auto* lg = loadingGame::Instance.get();
        return g.panel() == 0 && eventGifOnline::Instance && lg && !lg->panelLoading->activeSelf();
    }));
    ASSERT_TRUE(countDowntTimeGiftOnline::Instance);
    EXPECT_LE(countDowntTimeGiftOnline::Instance->timeRemaining, left + 0.01f);
    EXPECT_GT(countDowntTimeGiftOnline::Instance->timeRemaining, left - 5);
}
