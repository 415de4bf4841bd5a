// The economy as the play scene builds it: a first start's calendar over the lobby, a claim paid through
// the coin effect, the upgrade cards and the gift box counting.
#include "tests/support/play_scene.h"

#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventDaily.h"
#include "progression/eventGifOnline.h"
#include "progression/infoPlayer.h"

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
