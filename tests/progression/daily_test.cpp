// The daily calendar: the date rules of the cycle, the claims (plain, through a video, day 7) and the
// opening on a new date.
#include "tests/progression/economy_world.h"

#include "platform/services/ads.h"
#include "progression/allProductShop.h"
#include "progression/autoShowDaily.h"
#include "progression/eventDaily.h"
#include "progression/profile_keys.h"
#include "progression/scrDayDaily.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::Economy;

namespace {

// The tests tell sprites apart by name alone, so the image gets no size and no pixels.
ImagePtr picture(const std::string& name) {
    auto img = std::make_shared<Image>();
    img->name = name;
    return img;
}

const DateTime kMonday{2026, 3, 9, 10, 0, 0};

// Counts in whole days of 86400 s from the epoch, so month ends work out and `days` may be
// negative. Then the time is set to `hour`:59, whatever the hour of `t`: one day after `kMonday`
// at hour 0 is 10 March, 00:59.
DateTime dayAfter(DateTime t, int days, int hour) {
    DateTime d = DateTime::fromSecondsSinceEpoch(t.secondsSinceEpoch() + std::int64_t(days) * 86400);
    d.hour = hour;
    d.minute = 59;
    return d;
}

// The calendar of the lobby, hidden until opened, with `characters` characters of which `owned` are owned.
struct Calendar : Economy {
    eventDaily* daily = nullptr;
    Object* panel = nullptr;
    std::vector<UiImage*> tiles;
    std::vector<UiText*> amounts;

    // Character 0 is not listed in `owned`, yet the tests count it as owned: with three
    // characters, {1, 2} leaves nothing to win. Ownership is stored before `infoPlayer` is added,
    // the order a saved profile would have.
    explicit Calendar(int characters = 4, const std::vector<int>& owned = {}) {
        for (int id : owned) Preferences::setInt(key::Character(id), 1);
        w.create("Profile").addComponent<infoPlayer>().allCharacter = characters;
        auto& shop = add<allProductShop>("Catalogue");
        for (int i = 0; i < characters; ++i)
            shop.allCharacterShop.push_back(character{picture("character" + std::to_string(i))});
        w.setClock(kMonday);

        panel = &w.create("PanelDaily");
        // Hidden before `eventDaily` is added, so the panel first becomes active when a test opens
        // it, with every reference below in place.
        panel->setActive(false);
        daily = &panel->addComponent<eventDaily>();
        daily->panelDaily = Ref<Object>(panel);
        // Six amounts for the six coin days; day 7 pays a character. As they differ, a total tells
        // which days were paid: 30 is days 1 and 2, 210 all six.
        daily->rewardCointDaily = {10, 20, 30, 40, 50, 60};
        daily->bgDayNormal = picture("normal");
        daily->bgDaySelect = picture("select");
        daily->bgDay7Normal = picture("day7normal");
        daily->bgDay7Select = picture("day7select");
        daily->sprNomalImageIconDay7 = picture("mystery");
        Object& days = w.create("Days", *panel);
        daily->parentDay = Ref<Transform>(days.transform());
        for (int k = 0; k < 7; ++k) {
            Object& tile = w.create("Day" + std::to_string(k + 1), days);
            tiles.push_back(&tile.addComponent<UiImage>());
            // The light is expected on a child of a tile, not on the tile itself; `lightOn` climbs
            // two parents to get back to the day.
            w.create("Spot", tile);
            auto& amount = w.create("Amount", tile).addComponent<UiText>();
            amounts.push_back(&amount);
            // The seventh tile gets no `scrDayDaily`, having no coin amount to show. Its text is
            // still in `amounts`, which keeps both vectors in step with the day index.
            if (k < 6) tile.addComponent<scrDayDaily>().txtPlusCoint = Ref<UiText>(amount);
            w.create("Tick", tile).setActive(false);
        }
        auto& icon = w.create("Reward", days.transform().child(6)).addComponent<UiImage>();
        icon.sprite = daily->sprNomalImageIconDay7;
        daily->imgIconDay7 = Ref<UiImage>(icon);
        Object& light = w.create("Light", *panel);
        light.setActive(false);
        daily->light = Ref<Object>(light);
        Object& give = w.create("Give", *panel);
        daily->allBtnGive = Ref<Object>(give);
        // A child of "Give", so hiding "Give" hides both claim buttons at once, while the video
        // button can also be hidden alone, as on day 7.
        daily->btnClaimX2 = Ref<Object>(w.create("ClaimX2", give));
        Object& comeBack = w.create("ComeBack", *panel);
        comeBack.setActive(false);
        daily->txtComeBack = Ref<Object>(comeBack);
    }

    // Passes through the inactive state so that the panel is enabled anew on each call, even if an
    // earlier opening left it active.
    void open() {
        panel->setActive(false);
        panel->setActive(true);
    }
    // The clock has to be set first, because opening the panel is what judges the date.
    void openOn(const DateTime& t) {
        w.setClock(t);
        open();
    }
    // Looks at the whole hierarchy, so it is also false while the panel is closed. `x2Shown` reads
    // the button's own flag and says nothing about its parents.
    [[nodiscard]] bool canClaim() const { return daily->allBtnGive->activeInHierarchy(); }
    [[nodiscard]] bool x2Shown() const { return daily->btnClaimX2->activeSelf(); }
    // Index of the lit day from 0, or -1 while the light is off. For day 3 the path is light,
    // child of the tile, tile "Day3", whose sibling index is 2.
    [[nodiscard]] int lightOn() const {
        Object* l = daily->light.get();
        if (!l->activeSelf()) return -1;
        return l->transform().parent()->parent()->siblingIndex();
    }
    [[nodiscard]] bool comeBackShown() const { return daily->txtComeBack->activeInHierarchy(); }
    [[nodiscard]] std::vector<int> ticked() const {
        std::vector<int> on;
        for (int k = 0; k < 7; ++k)
            if (daily->parentDay->child(k)->find("Tick")->object().activeSelf()) on.push_back(k);
        return on;
    }
    // The number of days claimed in this cycle, and so also the index of the next tile to claim:
    // after two claims it is 2, the third tile. It stays 7 on the date of the last claim.
    [[nodiscard]] int day() const { return Preferences::getInt(key::countDayDaily, 0); }
    // Claims day after day, one date apart, from `from`; returns the date of the last claim.
    DateTime claimDays(int n, DateTime from) {
        // Each claim falls at 12:59 on its date, and the hour of `from` is ignored. Six claims
        // from `kMonday` cover 9 to 14 March and return the 14th. `n` must be at least 1, as 0
        // would return the day before `from`.
        for (int i = 0; i < n; ++i) {
            openOn(dayAfter(from, i, 12));
            daily->eventGif(false);
        }
        return dayAfter(from, n - 1, 12);
    }
};

} // namespace

TEST(Daily, AFirstStartOpensTheCalendarOnDayOneUntilItIsClaimed) {
    Calendar c;
    // A lobby built with the opener shows the calendar at once on a fresh profile.
    Object& lobby = c.w.create("Lobby");
    // Inactive while the reference is set, so the opener first runs with its panel known. No frame
    // is stepped before the check: activating the lobby must open the calendar by itself.
    lobby.setActive(false);
    lobby.addComponent<autoShowDaily>().panelDaily = Ref<Object>(c.panel);
    lobby.setActive(true);
    ASSERT_TRUE(c.panel->activeSelf());
    EXPECT_EQ(c.tiles[0]->sprite->name, "select");
    for (int k = 1; k < 6; ++k) EXPECT_EQ(c.tiles[k]->sprite->name, "normal") << k;
    EXPECT_EQ(c.tiles[6]->sprite->name, "day7normal");
    EXPECT_EQ(c.amounts[2]->text, "+30");
    EXPECT_EQ(c.lightOn(), 0);
    EXPECT_TRUE(c.canClaim());
    EXPECT_TRUE(c.x2Shown());

    // The lobby loading again before the claim opens it again; after the claim, not on the same date.
    c.panel->setActive(false);
    // A new lobby object plays the part of the scene loading again. The clock has not moved, so
    // between this one and the third only the claim makes the difference.
    auto& again = c.w.create("Lobby2");
    again.setActive(false);
    again.addComponent<autoShowDaily>().panelDaily = Ref<Object>(c.panel);
    again.setActive(true);
    EXPECT_TRUE(c.panel->activeSelf());
    c.daily->eventGif(false);
    EXPECT_EQ(infoPlayer::cointPlayer, 10);
    EXPECT_EQ(Preferences::getString(key::timeDailySave, ""), "2026:03:09");
    c.panel->setActive(false);
    auto& third = c.w.create("Lobby3");
    third.setActive(false);
    third.addComponent<autoShowDaily>().panelDaily = Ref<Object>(c.panel);
    third.setActive(true);
    EXPECT_FALSE(c.panel->activeSelf());
}

TEST(Daily, ClaimsMustFallOnConsecutiveDates) {
    struct Case {
        const char* what;
        int daysLater, hour;
        int dayAfterOpening; // countDayDaily once opened
        bool claimable;
    };
    // The claim was made on Monday at 12:59. Tuesday 00:59 is only 12 hours later and Tuesday
    // 23:59 is 35, yet both continue the cycle; Wednesday 00:59, at 36 hours, starts it over. The
    // calendar date decides, not the hours that passed.
    const Case cases[] = {
        {"the same date", 0, 23, 1, false},      {"the next date, early", 1, 0, 1, true},
        {"the next date, late", 1, 23, 1, true}, {"two dates later", 2, 0, 0, true},
        {"a week later", 7, 12, 0, true},
    };
    for (const Case& k : cases) {
        // A new calendar for each case, so that one case's claim and date cannot affect the next.
        Calendar c;
        c.claimDays(1, kMonday);
        c.openOn(dayAfter(kMonday, k.daysLater, k.hour));
        EXPECT_EQ(c.day(), k.dayAfterOpening) << k.what;
        EXPECT_EQ(c.canClaim(), k.claimable) << k.what;
        if (k.claimable) {
            EXPECT_EQ(c.lightOn(), k.dayAfterOpening) << k.what;
        }
    }
}

TEST(Daily, TwoOpeningsOnOneDateAfterAClaimKeepTheButtonsHidden) {
    Calendar c;
    c.claimDays(2, kMonday);
    for (int i = 0; i < 2; ++i) {
        // Tuesday at 20:59 and then 21:59, both after that day's claim at 12:59.
        c.openOn(dayAfter(kMonday, 1, 20 + i));
        EXPECT_FALSE(c.canClaim());
        EXPECT_EQ(c.tiles[1]->sprite->name, "select") << "the claimed days stay highlighted";
        EXPECT_EQ(c.tiles[2]->sprite->name, "normal");
    }
    // Hiding the buttons is not enough: `eventGif` must itself refuse a claim when none is open,
    // leaving the count at 2 and the coins at 10 + 20.
    c.daily->eventGif(false); // a key press reaching a hidden button
    EXPECT_EQ(c.day(), 2);
    EXPECT_EQ(infoPlayer::cointPlayer, 30);
}

TEST(Daily, ClaimedDaysAreTickedAndAClaimedTodaySaysWhenToComeBack) {
    Calendar c;
    c.openOn(kMonday);
    EXPECT_TRUE(c.ticked().empty());
    EXPECT_FALSE(c.comeBackShown());
    c.daily->eventGif(false);
    // Read without opening the panel again, so the claim has to update the tick, the message and
    // the buttons itself.
    EXPECT_EQ(c.ticked(), std::vector<int>{0}) << "the claim marks its day at once";
    EXPECT_TRUE(c.comeBackShown());
    EXPECT_FALSE(c.canClaim());
    c.openOn(dayAfter(kMonday, 0, 22));
    EXPECT_TRUE(c.comeBackShown()) << "opening again on the claim date";

    c.openOn(dayAfter(kMonday, 1, 9));
    EXPECT_EQ(c.ticked(), std::vector<int>{0});
    EXPECT_FALSE(c.comeBackShown());
    EXPECT_TRUE(c.canClaim());
    c.daily->eventGif(false);
    EXPECT_EQ(c.ticked(), (std::vector<int>{0, 1}));

    // The last claim was on Tuesday and this is Thursday, so Wednesday was missed and the old
    // ticks go.
    c.openOn(dayAfter(kMonday, 3, 9)); // a missed date starts the cycle over
    EXPECT_TRUE(c.ticked().empty());
    EXPECT_FALSE(c.comeBackShown());
}

TEST(Daily, AVideoClaimPaysTwiceAndAnAbortedOnePaysNothing) {
    Calendar c;
    c.openOn(kMonday);
    // With `true` the call only asks for the video. The frame after it brings up the ad screen,
    // and the two frames after the screen ends let the result reach the calendar.
    c.daily->eventGif(true);
    c.w.step();
    ASSERT_EQ(Ads::shownScreen(), Ads::Screen::Rewarded);
    Ads::closeScreen();
    c.w.step(2);
    EXPECT_TRUE(c.w.logged("notFinish"));
    EXPECT_EQ(infoPlayer::cointPlayer, 0);
    EXPECT_EQ(c.day(), 0);
    EXPECT_TRUE(c.canClaim());

    // The same claim is tried again on the same date: an aborted video must not use up the day.
    // Finishing it pays 2 x 10 and counts as one day, not two.
    c.daily->eventGif(true);
    c.w.step();
    Ads::finishScreen();
    c.w.step(2);
    EXPECT_EQ(infoPlayer::cointPlayer, 20);
    EXPECT_EQ(c.day(), 1);
    EXPECT_FALSE(c.canClaim());
}

TEST(Daily, DaySevenGrantsACharacterAndTheNextDateStartsOver) {
    // Of characters 0 to 3 only number 2 is still free, so the draw can have just one result and
    // the checks can name it.
    Calendar c(4, {1, 3});
    const DateTime sixth = c.claimDays(6, kMonday);
    EXPECT_EQ(infoPlayer::cointPlayer, 10 + 20 + 30 + 40 + 50 + 60);
    const DateTime seventh = dayAfter(sixth, 1, 9);
    c.openOn(seventh);
    EXPECT_FALSE(c.x2Shown()) << "day 7 has no video claim";
    EXPECT_EQ(c.lightOn(), 6);
    EXPECT_EQ(c.tiles[6]->sprite->name, "day7select");
    // Asks for the video claim although its button is hidden; on day 7 the argument must make no
    // difference.
    c.daily->eventGif(true);
    EXPECT_EQ(Ads::shownScreen(), Ads::Screen::None) << "either button grants the character at once";
    EXPECT_EQ(infoPlayer::cointPlayer, 210) << "no coins on day 7";
    EXPECT_EQ(Preferences::getInt("Character2", 0), 1) << "the one character not owned";
    EXPECT_EQ(infoPlayer::indexImg7, 2);
    EXPECT_EQ(infoPlayer::arlCharacter.back(), 2);
    EXPECT_EQ(infoPlayer::idCharacterPlayer, 0) << "owned, not selected";
    EXPECT_EQ(c.daily->imgIconDay7->sprite->name, "character2");
    // Opening again on the same date must not reset the finished cycle: the count stays 7 and the
    // icon keeps the prize. Only the next date, below, brings back day 1 and the mystery picture.
    c.openOn(dayAfter(seventh, 0, 22));
    EXPECT_EQ(c.daily->imgIconDay7->sprite->name, "character2") << "the prize stays on the tile that date";
    EXPECT_EQ(c.day(), 7);

    c.openOn(dayAfter(seventh, 1, 8));
    EXPECT_EQ(c.day(), 0);
    EXPECT_TRUE(c.canClaim());
    EXPECT_TRUE(c.x2Shown());
    EXPECT_EQ(c.lightOn(), 0);
    EXPECT_EQ(c.daily->imgIconDay7->sprite->name, "mystery");
    EXPECT_EQ(infoPlayer::indexImg7, 0);
}

// With nothing left to draw the day would never end: it pays twice day 6's coins instead.
TEST(Daily, DaySevenWithEveryCharacterOwnedPaysTwiceDaySix) {
    Calendar c(3, {1, 2});
    const DateTime sixth = c.claimDays(6, kMonday);
    // 210 coins after six claims, so the seventh day must bring the total to 330. The character
    // list stays at three entries because nothing is granted.
    const int before = infoPlayer::cointPlayer;
    c.openOn(dayAfter(sixth, 1, 9));
    c.daily->eventGif(false);
    EXPECT_EQ(infoPlayer::cointPlayer, before + 2 * 60);
    EXPECT_EQ(c.day(), 7);
    EXPECT_EQ(infoPlayer::arlCharacter.size(), 3u);
    EXPECT_EQ(infoPlayer::indexImg7, 0);
}

TEST(Daily, ACountTheCycleCannotReachStartsItOver) {
    Calendar c;
    // A cycle counts from 0 to 7, so 40 matches no tile. Opening must put it back to 0 before the
    // count is used to pick a reward, and the claim then pays day 1.
    Preferences::setInt(key::countDayDaily, 40);
    c.openOn(kMonday);
    EXPECT_EQ(c.day(), 0);
    c.daily->eventGif(false);
    EXPECT_EQ(infoPlayer::cointPlayer, 10);
}

// Moving the clock back and forth must not pay a day again: a claim dated after today is not a new day,
// and nothing opens until the clock passes it.
TEST(Daily, AClockSetBackBeforeTheLastClaimOpensNothingUntilItPassesIt) {
    Calendar c;
    c.claimDays(2, kMonday); // Monday and Tuesday claimed
    // Monday differs from the saved date, Tuesday, so a rule that only asked whether the date had
    // changed would pay on every round. Each opening is followed by a claim attempt, since hidden
    // buttons alone do not prove that nothing is paid.
    for (int round = 0; round < 3; ++round) {
        c.openOn(dayAfter(kMonday, 0, 12)); // back to Monday
        EXPECT_FALSE(c.canClaim()) << "round " << round;
        EXPECT_TRUE(c.comeBackShown());
        c.daily->eventGif(false);
        c.openOn(dayAfter(kMonday, 1, 18)); // forward to Tuesday, the last claim's date
        EXPECT_FALSE(c.canClaim()) << "round " << round;
        c.daily->eventGif(false);
    }
    EXPECT_EQ(c.day(), 2);
    EXPECT_EQ(infoPlayer::cointPlayer, 30) << "Monday's 10 and Tuesday's 20, once each";
    EXPECT_EQ(c.ticked(), (std::vector<int>{0, 1}));

    // A week back keeps the cycle too: the missed-day rule counts only days that passed.
    c.openOn(dayAfter(kMonday, -7, 12));
    EXPECT_FALSE(c.canClaim());
    EXPECT_EQ(c.day(), 2);
    // The first date after the last claim, so the cycle goes on as if the clock had never moved:
    // day 3 pays 30, and 30 + 30 makes 60.
    c.openOn(dayAfter(kMonday, 2, 9)); // Wednesday: the next day opens
    EXPECT_TRUE(c.canClaim());
    c.daily->eventGif(false);
    EXPECT_EQ(c.day(), 3);
    EXPECT_EQ(infoPlayer::cointPlayer, 60);
}
