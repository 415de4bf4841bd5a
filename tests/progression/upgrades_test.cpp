// The upgrade panel and the two purchases: the last level of each table, the button at a balance equal to
// a price, and a buy that checks the balance itself.
#include "progression/profile_keys.h"
#include "tests/progression/economy_world.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::Economy;

namespace {
const Vec4 kRed(1, 0.5f, 0.45f, 1);
const Vec4 kWhite(1, 1, 1, 1);
} // namespace

TEST(Upgrades, RowForALevelStopsAtTheLastRow) {
    const std::vector<priceBonusPanel> table{{10}, {20}, {30}};
    const struct { int level, price; } cases[] = {{0, 10}, {1, 20}, {2, 30}, {3, 30}, {40, 30}, {-2, 10}};
    for (auto c : cases) EXPECT_EQ(eventCheckBonus::rowFor(table, c.level).price, c.price) << "level " << c.level;
    EXPECT_EQ(eventCheckBonus::rowFor(std::vector<priceBonusPanel>{}, 3).price, 0) << "an empty table prices nothing";
}

TEST(Upgrades, PanelAtLevelZeroAndAtABalanceExactlyEqualToThePrice) {
    Economy e;
    e.coins(100);
    auto& b = e.upgrades({{0, 100}, {1, 150}}, {{100}, {0}});
    EXPECT_EQ(b.txtLevelBonusTime->text, "Level 1");
    EXPECT_EQ(b.txtCointBonusTime->text, "100");
    EXPECT_TRUE(b.btnBonusTime->interactable) << "a balance equal to the price buys";
    EXPECT_EQ(b.txtCointBonusTime->color, kWhite);

    e.start->eventBonusTimeSpeed();
    EXPECT_EQ(infoPlayer::cointPlayer, 0);
    EXPECT_EQ(Preferences::getInt(key::cointPlayer, -1), 0);
    EXPECT_EQ(e.coinCounter->text, "0");
    EXPECT_EQ(b.txtLevelBonusTime->text, "Level 2");
    EXPECT_EQ(b.txtCointBonusTime->text, "150");
    EXPECT_FALSE(b.btnBonusTime->interactable);
    EXPECT_EQ(b.txtCointBonusTime->color, kRed);
    EXPECT_FALSE(b.btnBonusPanel->interactable) << "the plank upgrade's 100 is out of reach too";

    // A next price of 0 keeps the button usable at 0 coins.
    e.coins(100);
    e.start->eventBonusPanel();
    EXPECT_EQ(infoPlayer::cointPlayer, 0);
    EXPECT_EQ(b.txtCointBonusPanel->text, "0");
    EXPECT_TRUE(b.btnBonusPanel->interactable);
}

// Every row is bought once: the last row's purchase is the last, and from there the price reads "MAX", the
// button stays unusable and a press (or a key) takes nothing.
TEST(Upgrades, EachUpgradeEndsWithItsTablesLastRowAndThenShowsMax) {
    {
        // One row only: the one purchase pays and adds row 0.
        Economy single;
        single.coins(100);
        single.upgrades({{1.5f, 80}}, {{50}});
        single.start->eventBonusTimeSpeed();
        EXPECT_EQ(infoPlayer::cointPlayer, 20);
        EXPECT_FLOAT_EQ(infoPlayer::saveTimeItemSpeed, 1.5f);
    }
    Economy e;
    e.coins(10000);
    auto& b = e.upgrades({{0.5f, 100}, {1.0f, 200}, {2.0f, 300}}, {{50}, {60}});
    const struct {
        int price;
        float time; // of the row of the level reached; past the table, the last row's
    } buys[] = {{100, 1.0f}, {200, 2.0f}, {300, 2.0f}};
    int spent = 0;
    float added = 0;
    for (auto buy : buys) {
        ASSERT_TRUE(b.btnBonusTime->interactable);
        e.start->eventBonusTimeSpeed();
        spent += buy.price;
        added += buy.time;
        EXPECT_EQ(infoPlayer::cointPlayer, 10000 - spent);
        EXPECT_FLOAT_EQ(infoPlayer::saveTimeItemSpeed, added);
    }
    EXPECT_EQ(b.txtCointBonusTime->text, "MAX");
    EXPECT_EQ(b.txtCointBonusTime->color, kWhite);
    EXPECT_FALSE(b.btnBonusTime->interactable);
    EXPECT_EQ(b.txtLevelBonusTime->text, "Level 4");
    e.start->eventBonusTimeSpeed();
    EXPECT_EQ(infoPlayer::cointPlayer, 10000 - spent) << "a press at the last level takes nothing";
    EXPECT_EQ(infoPlayer::levelBonusTimeSpeed, 3);
    EXPECT_EQ(Preferences::getInt(key::levelBonusTimeSpeed, 0), 3);
    EXPECT_FLOAT_EQ(Preferences::getFloat(key::saveTimeItemSpeed, 0), added);

    e.start->eventBonusPanel();
    e.start->eventBonusPanel();
    e.start->eventBonusPanel();
    EXPECT_EQ(infoPlayer::cointPlayer, 10000 - spent - 110);
    EXPECT_EQ(infoPlayer::levelBonusPanel, 2);
    EXPECT_EQ(b.txtCointBonusPanel->text, "MAX");
    EXPECT_FALSE(b.btnBonusPanel->interactable);

    // A profile from before the tables ended, past their last level, reads MAX too.
    infoPlayer::levelBonusTimeSpeed = 7;
    b.updateBonus();
    EXPECT_EQ(b.txtCointBonusTime->text, "MAX");
}

// The plank upgrade never gives more planks than a stack holds, however long its table.
TEST(Upgrades, ThePlankUpgradeEndsAtTheStackCap) {
    Economy e;
    e.coins(100);
    auto& b = e.upgrades({{0, 10}}, std::vector<priceBonusPanel>(infoPlayer::kMaxBonusPanel + 5, {1}));
    infoPlayer::levelBonusPanel = infoPlayer::kMaxBonusPanel - 1;
    b.updateBonus();
    ASSERT_TRUE(b.btnBonusPanel->interactable);
    e.start->eventBonusPanel();
    e.start->eventBonusPanel();
    EXPECT_EQ(infoPlayer::levelBonusPanel, infoPlayer::kMaxBonusPanel);
    EXPECT_EQ(infoPlayer::cointPlayer, 99);
    EXPECT_EQ(b.txtCointBonusPanel->text, "MAX");
}

// The button is usable when the frame's input arrives; two presses in that frame must not both pay.
TEST(Upgrades, ABuyChecksTheBalanceItselfAndNeverGoesBelowZero) {
    Economy e;
    e.coins(150);
    auto& b = e.upgrades({{0, 100}}, {{120}});
    ASSERT_TRUE(b.btnBonusTime->interactable);
    e.start->eventBonusTimeSpeed();
    e.start->eventBonusTimeSpeed();
    EXPECT_EQ(infoPlayer::cointPlayer, 50);
    EXPECT_EQ(infoPlayer::levelBonusTimeSpeed, 1) << "the second press bought nothing";
    e.start->eventBonusPanel();
    EXPECT_EQ(infoPlayer::cointPlayer, 50);
    EXPECT_EQ(infoPlayer::levelBonusPanel, 0);
    EXPECT_FALSE(Preferences::hasKey(key::levelBonusPanel)) << "nothing stored either";
}
