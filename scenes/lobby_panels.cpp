// The lobby's economy panels, laid out for the 1080 x 1920 portrait reference screen around the lobby of
// play_scene.cpp: the two upgrade cards above the steering hint, the calendar and gift buttons down the left
// edge under the settings button, and the popups as dimmed cards over the whole screen.
#include "scenes/lobby_panels.h"

#include "core/playGame.h"
#include "platform/ui/translated_text.h"
#include "progression/allProductShop.h"
#include "progression/autoShowDaily.h"
#include "progression/cointHightLight.h"
#include "progression/countDowntTimeGiftOnline.h"
#include "progression/eventCheckBonus.h"
#include "progression/eventDaily.h"
#include "progression/eventGifOnline.h"
#include "progression/eventHightLightCoint.h"
#include "progression/eventProcessPanel.h"
#include "progression/scrDayDaily.h"
#include "scenes/content.h"
#include "scenes/ui_kit.h"

using namespace pw;

namespace content {

namespace {

// Deduces the component type, so the references the ui_kit builders return can go straight into
// the Ref fields of the progression components.
template <class T> Ref<T> ref(T& c) { return Ref<T>(&c); }

// A full-screen dim that takes every press, holding a card in the middle.
Object& modal(Object& root, const std::string& name, Vec2 cardSize, const char* title, Object*& card) {
    // The caller gets two objects: the shade as the result, which is what is shown and hidden, and
    // the card through `card`, which is where the contents go. Switching the shade off takes the
    // card with it.
    Object& shade = shadeOver(root, name);
    // The card goes in before anything else is added to the shade. The gift popup's opening
    // animation works on the shade's first child, so keep it first.
    auto& c = panel(shade, "Card", Anchor::center(), {0, 0}, cardSize, kPanel, 48);
    text(c.object(), "Title", Anchor::top(), {0, -40}, {cardSize.x - 40, 120}, Key(title), 84, kGold);
    card = &c.object();
    return shade;
}

void closeButton(Object& card, std::function<void()> onClick) {
    // The positive offset from the top right corner lets the button stick out of the card by 20
    // units each way, clear of the title.
    auto& close =
        button(card, "Close", Anchor::topRight(), {20, 20}, {110, 110}, "ui/button_red", "", std::move(onClick));
    icon(close.object(), "ui/icon_close", {70, 70});
    // The Back key does the same as pressing the cross, so `onClick` is the single way out for
    // both.
    close.shortcut = UiButton::Shortcut::Back;
}

// --- Upgrades --------------------------------------------------------------------------------------

struct Offer {
    // Pointers to widgets that belong to the card's objects, not to this struct. They only carry
    // the widgets from upgradeCard to buildUpgrades, which turns them into Refs at once.
    UiText* level;
    UiText* price;
    UiButton* buy;
};

// `side` is -1 for the left card and 1 for the right one; it mirrors both the anchor and the
// offset. The card itself knows nothing of levels or prices: it returns the widgets that show
// them, for the caller to wire up.
Offer upgradeCard(Object& lobby, const std::string& name, float side, const std::string& iconSprite, const char* title,
                  std::function<void()> onBuy) {
    // Narrow cards at the sides, so the racer stays in sight between them: 345 from the middle on the
    // portrait screen. Part of the distance follows the screen's width, so a landscape window, whose racer
    // stands larger, moves the cards out beside it instead of against its legs.
    constexpr float kApart = 345, kWidthShare = 0.14f, kReferenceWidth = 1080;
    // For the right card the anchor is at 0.64 of the width and x is 345 - 151.2 = 193.8. On a
    // screen 1080 wide that gives 691.2 + 193.8 = 885, which is 345 from the middle; at a width of
    // 1920 it is 268.8 + 193.8 = 462.6 from the middle.
    const Anchor beside{{0.5f + side * kWidthShare, 0}, {0.5f + side * kWidthShare, 0}, {0.5f, 0}};
    const float x = side * (kApart - kWidthShare * kReferenceWidth);
    auto& card = panel(lobby, name, beside, {x, 780}, {340, 250}, kShade, 40);
    Object& c = card.object();
    image(c, "Icon", Anchor::topLeft(), {16, -16}, {84, 84}, iconSprite);
    auto& t = text(c, "Title", Anchor::topLeft(), {108, -12}, {220, 56}, Key(title), 42, kWhite);
    t.align = UiText::Align::Left;
    auto& level = text(c, "Level", Anchor::topLeft(), {108, -64}, {220, 50}, "Level 1", 36, kGold);
    level.align = UiText::Align::Left;
    auto& buy = button(c, "Buy", Anchor::bottom(), {0, 18}, {300, 112}, "ui/button_green", "", std::move(onBuy));
    image(buy.object(), "Coin", Anchor::center(), {-80, 4}, {66, 66}, "ui/coin");
    auto& price = text(buy.object(), "Price", Anchor::center(), {36, 6}, {180, 100}, "0", 52, kWhite);
    price.align = UiText::Align::Left;
    return {&level, &price, &buy};
}

void buildUpgrades(Object& lobby) {
    // The host fills the lobby, so the cards' anchors, which are shares of their parent's width,
    // still measure the whole lobby. It also carries eventCheckBonus, which therefore hides
    // together with the cards.
    Object& host = rect(lobby, "Upgrades", Anchor::fill(), {0, 0}, {0, 0});
    auto& bonus = host.addComponent<eventCheckBonus>();
    bonus.bonusTime = tuning().bonusTime;
    bonus.bonusPanel = tuning().bonusPanel;
    // The running playGame is looked up at the press, not captured here, so a press does nothing
    // when there is none.
    Offer speed = upgradeCard(host, "Speed", -1, "ui/icon_speed", "upgrade.speed", [] {
        if (auto* p = playGame::Instance.get()) p->eventBonusTimeSpeed();
    });
    Offer planks = upgradeCard(host, "Planks", 1, "ui/icon_plank", "upgrade.planks", [] {
        if (auto* p = playGame::Instance.get()) p->eventBonusPanel();
    });
    // eventCheckBonus gets the labels and buttons of both cards here. Speed goes to the BonusTime
    // fields and planks to the BonusPanel fields; mixing them up would show one upgrade's price on
    // the other's card.
    bonus.txtLevelBonusTime = ref(*speed.level);
    bonus.txtCointBonusTime = ref(*speed.price);
    bonus.btnBonusTime = ref(*speed.buy);
    bonus.txtLevelBonusPanel = ref(*planks.level);
    bonus.txtCointBonusPanel = ref(*planks.price);
    bonus.btnBonusPanel = ref(*planks.buy);
}

// --- Daily calendar --------------------------------------------------------------------------------

eventDaily& buildCalendar(Object& root) {
    // The calendar component sits on the shade itself, so `panelDaily` is its own object and the
    // returned reference is enough for both the lobby button and the automatic opener.
    Object* card = nullptr;
    Object& shade = modal(root, "PanelDaily", {980, 1010}, "daily.title", card);
    auto& daily = shade.addComponent<eventDaily>();
    daily.panelDaily = Ref<Object>(shade);
    // Must match the number of tiles the loop below creates.
    daily.countDay = 7;
    daily.rewardCointDaily = tuning().rewardCointDaily;
    daily.bgDayNormal = sprite("ui/tile");
    daily.bgDaySelect = sprite("ui/tile_selected");
    daily.bgDay7Normal = sprite("ui/tile");
    daily.bgDay7Select = sprite("ui/tile_selected");
    daily.sprNomalImageIconDay7 = sprite("ui/icon_gift");

    Object& days = rect(*card, "Days", Anchor::top(), {0, -180}, {900, 760});
    daily.parentDay = Ref<Transform>(days.transform());
    // Four tiles a row; day 7 takes the width of two.
    const Vec2 tile(200, 240);
    for (int k = 0; k < 7; ++k) {
        const int row = k / 4, col = k % 4;
        const bool last = k == 6;
        const Vec2 size = last ? Vec2(420, 240) : tile;
        // Columns are 220 apart and centred on the card: -330, -110, 110, 330. Day 7 is k = 6, so
        // row 1 and column 2: 110 + 110 = 220, and with a width of 420 it spans 10 to 430, exactly
        // the places of columns 2 and 3.
        const float x = -330.0f + 220.0f * col + (last ? 110.0f : 0.0f);
        Object& t = rect(days, "Day" + std::to_string(k + 1), Anchor::top(), {x, -20.0f - 280.0f * row}, size);
        auto& bg = t.addComponent<UiImage>();
        bg.sprite = daily.bgDayNormal;
        bg.raycastTarget = false;
        rect(t, "Spot", Anchor::center(), {0, 0}, size); // the glow sits here, behind the labels
        // The day number is an argument of the translation key, so each language decides where it
        // stands in the text.
        translate(text(t, "Day", Anchor::top(), {0, -8}, {size.x, 60}, "", 40, kInk, false), "daily.day",
                  {std::to_string(k + 1)});
        // Day 7 gives a picture instead of an amount. It has no scrDayDaily, so only the first six
        // tiles carry one, and the calendar reaches the picture through imgIconDay7.
        if (last) {
            auto& picture = image(t, "Reward", Anchor::center(), {0, -20}, {150, 150}, "ui/icon_gift");
            daily.imgIconDay7 = ref(picture);
        } else {
            image(t, "Coin", Anchor::center(), {0, -6}, {90, 90}, "ui/coin");
            auto& amount = text(t, "Amount", Anchor::bottom(), {0, 10}, {size.x, 60}, "+0", 44, kInk, false);
            t.addComponent<scrDayDaily>().txtPlusCoint = ref(amount);
        }
        // A badge on the reward itself, clear of the day and amount labels.
        auto& tick = image(t, "Tick", Anchor::center(), {last ? 72.0f : 50.0f, -18}, {68, 68}, "ui/tick");
        tick.object().setActive(false);
    }
    // One glow serves all days. It is added after the seven tiles, so children 0 to 6 of "Days"
    // are the days in order. At 220 x 260 it shows as a rim of 10 around a 200 x 240 tile.
    auto& glow = panel(days, "Light", Anchor::center(), {0, 0}, {220, 260}, Vec4(kGold.r, kGold.g, kGold.b, 0.55f), 30);
    glow.shadow = false;
    glow.object().setActive(false);
    daily.light = Ref<Object>(glow.object());

    // Both claim buttons share this parent so they can be hidden in one step. The "ComeBack" text
    // below takes the same place and size, so only one of the two should be visible at a time.
    Object& give = rect(*card, "Give", Anchor::bottom(), {0, 60}, {900, 170});
    daily.allBtnGive = Ref<Object>(give);
    // The handlers hold a Ref and check it at each press, so a button does not call into a
    // calendar that is gone.
    Ref<eventDaily> self(daily);
    button(
        give, "Claim", Anchor::center(), {-220, 0}, {400, 160}, "ui/button_green", Key("daily.claim"),
        [self] {
            if (auto* d = self.get()) d->eventGif(false);
        },
        64)
        .shortcut = UiButton::Shortcut::Main;
    // Only the plain claim has the Main shortcut; the doubled reward has to be pressed on purpose.
    auto& x2 = button(
        give, "ClaimX2", Anchor::center(), {220, 0}, {400, 160}, "ui/button_orange", "  x2",
        [self] {
            if (auto* d = self.get()) d->eventGif(true);
        },
        64);
    image(x2.object(), "Video", Anchor::center(), {-90, 4}, {90, 90}, "ui/icon_video");
    daily.btnClaimX2 = Ref<Object>(x2.object());
    auto& comeBack =
        text(*card, "ComeBack", Anchor::bottom(), {0, 60}, {900, 170}, Key("daily.tomorrow"), 60, kInk, false);
    comeBack.object().setActive(false);
    daily.txtComeBack = Ref<Object>(comeBack.object());
    // Closing calls the same openPanelDaily as the lobby button, so that one method serves both
    // directions.
    closeButton(*card, [self] {
        if (auto* d = self.get()) d->openPanelDaily();
    });
    shade.setActive(false);
    return daily;
}

// --- Online gift -----------------------------------------------------------------------------------

// The box is the lobby button; its popup is a card over the whole screen.
eventGifOnline& buildGift(Object& root, Object& lobby) {
    Object* card = nullptr;
    Object& shade = modal(root, "PopupGift", {820, 820}, "gift.title", card);
    card->transform().setLocalScale(Vec3(0.5f)); // the popup's first child grows in when it opens

    // The button is made without a handler because the handler needs the eventGifOnline component,
    // which is added to the button's own object just after. The component lives in the lobby, not
    // in the popup, so it does not go inactive with the hidden popup.
    auto& boxBtn = button(lobby, "Gift", Anchor::topLeft(), {36, -640}, {130, 130}, "ui/button_blue", "", nullptr);
    auto& box = boxBtn.object().addComponent<eventGifOnline>();
    Ref<eventGifOnline> self(box);
    boxBtn.onClick = [self] {
        if (auto* b = self.get()) b->eventOpenBoxGift();
    };
    box.btnGifOnline = ref(boxBtn);
    box.popupGiftOnline = Ref<Object>(shade);
    box.cointGiveGift = tuning().giftCoins;
    box.countTimeOnline = tuning().giftWait;
    // Added before the gift icon, so the icon is drawn over the glow.
    auto& glow = panel(boxBtn.object(), "Light", Anchor::center(), {0, 0}, {170, 170},
                       Vec4(kGold.r, kGold.g, kGold.b, 0.8f), 46);
    glow.shadow = false;
    glow.object().setActive(false);
    box.light = Ref<Object>(glow.object());
    box.imgBox = Ref<Object>(icon(boxBtn.object(), "ui/icon_gift", {90, 90}).object());
    // Shows the full wait from the first frame. This label, the popup's countdown, the box and the
    // timer object all start from the same tuning value; change it there, not in one of them.
    box.txtTimeOnline = ref(text(boxBtn.object(), "Time", Anchor::bottom(), {0, -58}, {220, 56},
                                 countDowntTimeGiftOnline::timeText(tuning().giftWait), 44, kWhite));

    image(*card, "Gift", Anchor::center(), {0, 120}, {260, 260}, "ui/icon_gift");
    image(*card, "Coin", Anchor::center(), {-130, -70}, {90, 90}, "ui/coin");
    auto& amount = text(*card, "Amount", Anchor::center(), {40, -70}, {400, 110}, "+0", 80, kGold);
    box.txtCointGive = ref(amount);
    box.posStartHightLightCoint = Ref<Transform>(amount.transform());
    // The popup covers the box and its countdown, so the wait shows here too.
    box.txtTimePopup = ref(text(*card, "TimeLeft", Anchor::center(), {0, -170}, {700, 70}, "", 48, kInk, false));
    translate(*box.txtTimePopup, "gift.ready_in", {countDowntTimeGiftOnline::timeText(tuning().giftWait)});
    auto& collect = button(
        *card, "Collect", Anchor::bottom(), {0, 40}, {480, 160}, "ui/button_green", Key("gift.collect"),
        [self] {
            if (auto* b = self.get()) b->eventGiveGiftOnline();
        },
        64);
    // A new box still has its whole wait ahead, so collecting starts switched off. The component
    // gets the button through btnGiveGif.
    collect.interactable = false;
    collect.shortcut = UiButton::Shortcut::Main;
    box.btnGiveGif = ref(collect);
    // As with the calendar, the cross calls the method that the lobby button calls to open the
    // popup.
    closeButton(*card, [self] {
        if (auto* b = self.get()) b->eventOpenBoxGift();
    });
    shade.setActive(false);
    return box;
}

void buildCalendarButton(Object& lobby, eventDaily& daily) {
    Ref<eventDaily> calendar(daily);
    auto& cal = button(lobby, "Daily", Anchor::topLeft(), {36, -480}, {130, 130}, "ui/button_orange", "", [calendar] {
        if (auto* d = calendar.get()) d->openPanelDaily();
    });
    icon(cal.object(), "ui/icon_calendar", {88, 88});
}

// --- Plank-skin progress ---------------------------------------------------------------------------

void buildSkinProgress(Object& root, playGame& pg) {
    // This popup has no close button and so no Back shortcut: "use now" and "continue" are its
    // only ways out. At least one of them has to stay visible, or the shade would keep taking
    // every press.
    Object* card = nullptr;
    Object& shade = modal(root, "PanelSkinProgress", {900, 960}, "skin.title", card);
    auto& progress = shade.addComponent<eventProcessPanel>();
    auto& iconBg =
        panel(*card, "IconBg", Anchor::center(), {0, 150}, {260, 260}, Vec4(kInk.r, kInk.g, kInk.b, 0.12f), 40);
    iconBg.shadow = false;
    progress.imgIconPanel = ref(image(iconBg.object(), "Icon", Anchor::center(), {0, 0}, {220, 220}, "planks/icon_1"));
    image(*card, "Track", Anchor::center(), {0, -50}, {700, 56}, "ui/bar_bg").preserveAspect = false;
    // The fill has the track's place and size and comes after it, so it is drawn on top. It is
    // uncovered from 0 to 1 by fillAmount rather than resized, and aspect is ignored on both so
    // the sprites stretch to the same 700 x 56.
    auto& fill = image(*card, "Fill", Anchor::center(), {0, -50}, {700, 56}, "ui/bar_fill");
    fill.preserveAspect = false;
    fill.fill = UiImage::Fill::Horizontal;
    fill.fillAmount = 0;
    progress.imgProcess = ref(fill);
    progress.txtProcess = ref(text(*card, "Percent", Anchor::center(), {0, -140}, {600, 100}, "0 %", 72, kInk, false));
    // Stands on the same spot as the percentage, so it starts hidden; showing both would print one
    // over the other.
    auto& allOpen =
        text(*card, "AllOpen", Anchor::center(), {0, -140}, {820, 100}, Key("skin.all_open"), 54, kInk, false);
    allOpen.object().setActive(false);
    progress.txtAllOpen = Ref<Object>(allOpen.object());
    Ref<eventProcessPanel> self(progress);
    // One row for both buttons: with "use now" hidden, "continue" stands alone in the middle.
    Object& row = rect(*card, "Buttons", Anchor::bottom(), {0, 60}, {760, 150});
    auto& rowLayout = row.addComponent<UiGridLayout>();
    // Two cells and the gap fill the row exactly: 360 + 40 + 360 = 760. A change to the button
    // width has to be made here and in the row's width too.
    rowLayout.cellSize = {360, 150};
    rowLayout.spacing = {40, 0};
    rowLayout.columns = 2;
    rowLayout.fitHeight = false;
    rowLayout.centerRows = true;
    auto& use = button(
        row, "UseNow", Anchor::bottom(), {-200, 60}, {360, 150}, "ui/button_orange", Key("skin.use_now"),
        [self] {
            if (auto* p = self.get()) p->eventUseNow();
        },
        54);
    use.object().setActive(false);
    progress.btnUseNow = Ref<Object>(use.object());
    button(
        row, "Continue", Anchor::bottom(), {200, 60}, {360, 150}, "ui/button_green", Key("skin.continue"),
        [self] {
            if (auto* p = self.get()) p->eventContinue();
        },
        54)
        .shortcut = UiButton::Shortcut::Main;
    shade.setActive(false);
    // playGame is given the shade object, not the component, so showing the panel is a matter of
    // switching that object on.
    pg.processPanel = Ref<Object>(shade);
}

// --- Coin effect -----------------------------------------------------------------------------------

void buildCoinEffect(Object& root, playGame& pg, Transform* counter) {
    // 540, 960 from the bottom left corner is the middle of the 1080 x 1920 reference screen.
    Object& group = rect(root, "CoinEffect", Anchor::bottomLeft(), {540, 960}, {10, 10});
    group.addComponent<eventHightLightCoint>();
    // A loose ring of coins around the start point.
    const Vec2 spots[] = {{0, 0}, {-70, 40}, {60, 60}, {-40, -60}, {80, -30}, {10, 90}, {-90, -10}, {40, -90}};
    for (std::size_t i = 0; i < std::size(spots); ++i) {
        auto& coin = image(group, "Coin" + std::to_string(i), Anchor::center(), spots[i], {80, 80}, "ui/coin");
        // The coins are active but have no size, so nothing is seen until something scales them
        // up.
        coin.transform().setLocalScale(Vec3(0));
        coin.object().addComponent<cointHightLight>().posEnd = Ref<Transform>(counter);
    }
    pg.cointHightLight = Ref<Object>(group);
}

} // namespace

// Order matters here. The calendar must exist before its button, which refers to it. The coin
// group is built after the three popups on the same canvas, so its coins are drawn over them.
void buildLobbyEconomy(Object& root, Object& lobby, playGame& pg) {
    buildUpgrades(lobby);
    eventDaily& daily = buildCalendar(root);
    buildCalendarButton(lobby, daily);
    buildGift(root, lobby);
    buildSkinProgress(root, pg);
    // The lobby must already have its coin counter when this runs. If the path is not found, the
    // coins head for the lobby panel itself, so their target is never empty.
    Transform* counter = lobby.transform().find("Coins/CoinIcon");
    buildCoinEffect(root, pg, counter ? counter : &lobby.transform());

    // The calendar opens by itself on a new date; the gift counts on through races, so its timer is not
    // inside a panel that hides.
    Object& opener = rect(root, "DailyOpener", Anchor::fill(), {0, 0}, {0, 0});
    opener.addComponent<autoShowDaily>().panelDaily = Ref<Object>(daily.object());
    // Created straight from the engine with no parent, so hiding the lobby or the canvas does not
    // stop it.
    Object& timer = root.engine().create("GiftTimer");
    timer.addComponent<countDowntTimeGiftOnline>().countTimeOnline = tuning().giftWait;
}

} // namespace content
