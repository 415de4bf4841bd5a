// The in-house ads: one surviving UI object per engine holds the banner and the full-screen screen.
//
// Sections: 1. the screen component; 2. building its UI; 3. the facade.
#include "platform/services/ads.h"
#include "platform/core/translations.h"
#include "platform/ui/translated_text.h"

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <cmath>
#include <utility>
#include <vector>

namespace pw {

namespace {

// Read only at the moment a screen opens, and kept outside the provider so a provider built for
// another engine starts with the same lengths.
float gInterstitialSeconds = 3;
float gRewardedSeconds = 5;

// ---------------------------------------------------------------------------------------------------
// 1. The screen component
// ---------------------------------------------------------------------------------------------------

class AdsScreen : public Component {
public:
    // Set once by build(). Each use checks get() for null first, so a widget that is gone is
    // skipped while the countdown and the callbacks still work.
    Ref<Object> banner, screen;
    Ref<UiText> title, countdown;
    Ref<UiImage> timeBar;
    Ref<UiButton> closeButton;

    // None means no screen is up; the facade tests this, not the object's active flag, to decide
    // whether a request can open now or must wait.
    Ads::Screen kind = Ads::Screen::None;
    // Seconds remaining and the full length; refresh() needs both to work out the bar.
    float left = 0, total = 0;
    std::function<void()> onClosed;
    std::function<void(bool, const std::string&)> onDone;
    // Answers to requests that came while a screen was up; run at the next frame, never inside the request.
    std::vector<std::function<void()>> deferred;

    // The caller stores its callback before this and must have seen kind as None. A negative
    // length becomes 0, which the next update() closes as run out.
    void open(Ads::Screen what, float seconds, const std::string& heading) {
        kind = what;
        total = left = std::max(0.0f, seconds);
        if (auto* t = title.get()) t->text = heading;
        if (Object* s = screen.get()) s->setActive(true);
        refresh();
    }

    // Ends the screen. `ranOut`: the countdown ended (a rewarded video is then completed).
    void close(bool ranOut) {
        // Makes a second close harmless: each callback runs at most once per screen.
        if (kind == Ads::Screen::None) return;
        // kind is reset before the callbacks run, so one that asks for another advert finds no
        // screen up and opens it at once. The old value is kept here to choose which callback to
        // run, even if a new screen has opened meanwhile.
        const Ads::Screen was = kind;
        kind = Ads::Screen::None;
        left = 0;
        if (Object* s = screen.get()) s->setActive(false);
        // Taken out before the call: the step may well ask for the next advert.
        auto closed = std::exchange(onClosed, nullptr);
        auto done = std::exchange(onDone, nullptr);
        if (was == Ads::Screen::Rewarded && done) done(ranOut, Ads::kNetworkName);
        if (was == Ads::Screen::Interstitial && closed) closed();
    }

    // Runs with no advert showing too, because the component sits on the root and only its banner
    // and screen children are switched off. That lets deferred answers go out at any time.
    void update() override {
        if (!deferred.empty()) {
            // The list is swapped out first: a callback may request an advert and be deferred
            // again, and adding to the vector being walked would break the loop. The new entry
            // waits for the next frame.
            auto calls = std::exchange(deferred, {});
            for (auto& fn : calls) fn();
        }
        // Tested after the deferred calls, since one of them may have just opened a screen.
        if (kind == Ads::Screen::None) return;
        left -= Time::unscaledDeltaTime();
        if (left <= 0) {
            close(true);
            return;
        }
        refresh();
    }

    void refresh() {
        // Rounded up, so 2.1 seconds left reads 3 and 0 is shown only when nothing is left.
        const int secs = static_cast<int>(std::ceil(std::max(0.0f, left)));
        if (auto* c = countdown.get())
            c->text = tr(kind == Ads::Screen::Rewarded ? "ad.reward_in" : "ad.closes_in", {std::to_string(secs)});
        // The bar grows as time passes: with 2 of 5 seconds left it is at 0.6. A zero total gives
        // a full bar instead of a division by zero.
        if (auto* b = timeBar.get()) b->fillAmount = total > 0 ? 1.0f - left / total : 1.0f;
    }
};

// The reference outlives any one engine, so both callers compare the component's engine with the
// running one before using it.
Ref<AdsScreen>& current() {
    static Ref<AdsScreen> ref;
    return ref;
}

// ---------------------------------------------------------------------------------------------------
// 2. Building the UI
// ---------------------------------------------------------------------------------------------------

UiImage& panel(Object& o, Vec4 colour, float radius) {
    auto& img = o.addComponent<UiImage>();
    img.color = colour;
    img.cornerRadius = radius;
    return img;
}

AdsScreen& build(Engine& e) {
    Object& root = e.create("AdsProvider");
    // Keeps the root, and with it an open screen and its waiting callbacks, across scene loads.
    root.dontDestroyOnLoad("pw.ads");
    root.addComponent<RectTransform>();
    root.addComponent<Canvas>().sortOrder = 1000; // above every screen of the game
    auto& ads = root.addComponent<AdsScreen>();

    // Banner: a full-width strip; it lets presses through so it never steals a steering touch.
    Object& banner = uiElement(root, "Banner");
    banner.getComponent<RectTransform>()->anchor({0, 0}, {1, 0}, {0.5f, 0}).place({0, 0}, {0, 130});
    panel(banner, {0.07f, 0.23f, 0.36f, 0.94f}, 0).raycastTarget = false;
    Object& tag = uiElement(banner, "Tag");
    // Wide enough for the word in every language ("ANZEIGE", "PUBBLICITÀ" at its smallest).
    tag.getComponent<RectTransform>()->anchor({0, 0.5f}).place({40, 0}, {180, 56});
    panel(tag, {1, 0.78f, 0.2f, 1}, 14).raycastTarget = false;
    translate(fillText(tag, "Text", "", 34, {0.1f, 0.12f, 0.2f, 1}), "ad.tag");
    auto& bt = fillText(banner, "Text", "", 42, {1, 1, 1, 1});
    translate(bt, "ad.banner");
    // The left inset of 240 clears the tag, which ends at 40 + 180 = 220.
    bt.object().getComponent<RectTransform>()->stretch(240, 20, 0, 0);
    banner.setActive(false);

    // The full-screen screen: an opaque backdrop that takes every press, a card, the countdown, close.
    Object& screen = uiElement(root, "Screen");
    screen.getComponent<RectTransform>()->stretch();
    panel(screen, {0.03f, 0.06f, 0.12f, 0.97f}, 0);

    Object& card = uiElement(screen, "Card");
    card.getComponent<RectTransform>()->place({0, 80}, {860, 1000});
    auto& cardImg = panel(card, {0.22f, 0.62f, 0.9f, 1}, 60);
    cardImg.shadow = true;
    cardImg.raycastTarget = false;
    auto& name = fillText(card, "Name", "PLANKWAY", 120, {1, 1, 1, 1});
    name.outline = true;
    name.object().getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1}).place({0, -90}, {0, 160});
    // A little bridge of planks over the card's sea.
    Object& sea = uiElement(card, "Sea");
    sea.getComponent<RectTransform>()->anchor({0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}).place({0, -20}, {-120, 150});
    panel(sea, {0.1f, 0.38f, 0.68f, 1}, 30).raycastTarget = false;
    // The planks are centred on the strip from its own width, so the last one never runs off its end.
    constexpr int kPlanks = 7;
    // kSeaWidth repeats the card's 860 less the 120 taken off the strip above; change them
    // together. The planks span 6 * 96 + 80 = 656 of 740, so kFirst is 42 and the last ends at
    // 698, 42 short of the edge.
    constexpr float kSeaWidth = 860 - 120, kPlankWidth = 80, kStep = 96;
    constexpr float kFirst = (kSeaWidth - ((kPlanks - 1) * kStep + kPlankWidth)) / 2;
    for (int i = 0; i < kPlanks; ++i) {
        Object& plank = uiElement(sea, "Plank" + std::to_string(i));
        plank.getComponent<RectTransform>()->anchor({0, 0.5f}).place({kFirst + i * kStep, 10.0f + i * 6.0f},
                                                                     {kPlankWidth, 34});
        panel(plank, {0.78f, 0.52f, 0.28f, 1}, 8).raycastTarget = false;
    }
    // Measured up from the card's bottom, the bar takes 70 to 106, the countdown 140 to 220 and
    // this title 250 to 390, so a taller one needs the others moved.
    auto& title = fillText(card, "Title", "", 56, {1, 1, 1, 1});
    title.object()
        .getComponent<RectTransform>()
        ->anchor({0, 0}, {1, 0}, {0.5f, 0})
        .place({0, 250}, {-60, 140}); // two lines, under the sea
    auto& countdown = fillText(card, "Countdown", "", 52, {1, 0.9f, 0.45f, 1});
    countdown.object().getComponent<RectTransform>()->anchor({0, 0}, {1, 0}, {0.5f, 0}).place({0, 140}, {-60, 80});
    Object& barBack = uiElement(card, "TimeBar");
    barBack.getComponent<RectTransform>()->anchor({0.5f, 0}).place({0, 70}, {640, 36});
    panel(barBack, {0.05f, 0.15f, 0.3f, 0.7f}, 18).raycastTarget = false;
    Object& barFill = uiElement(barBack, "Fill");
    barFill.getComponent<RectTransform>()->stretch(5, 5, 5, 5);
    // Radius 13 is the back's 18 less the inset of 5, which keeps the two outlines parallel.
    auto& fill = panel(barFill, {1, 0.78f, 0.2f, 1}, 13);
    fill.raycastTarget = false;
    fill.fill = UiImage::Fill::Horizontal;

    Object& close = uiElement(screen, "Close");
    close.getComponent<RectTransform>()->anchor({1, 1}).place({-100, -110}, {120, 120});
    panel(close, {1, 1, 1, 0.92f}, 60).shadow = true;
    auto& closeBtn = close.addComponent<UiButton>();
    fillText(close, "Text", "X", 64, {0.1f, 0.12f, 0.2f, 1});
    screen.setActive(false);

    ads.banner = banner;
    ads.screen = screen;
    ads.title = title;
    ads.countdown = countdown;
    ads.timeBar = fill;
    ads.closeButton = closeBtn;
    // The handler goes through a checked reference, so a press after the component is gone does
    // nothing.
    Ref<AdsScreen> self(ads);
    closeBtn.onClick = [self] {
        if (auto* a = self.get()) a->close(false);
    };
    return ads;
}

// The provider of the running engine, built on first use.
AdsScreen& provider() {
    Engine& e = Engine::current();
    AdsScreen* a = current().get();
    // Builds again when the stored component has gone or belongs to another engine.
    if (!a || &a->engine() != &e) {
        a = &build(e);
        current() = Ref<AdsScreen>(a);
    }
    return *a;
}

// Unlike provider(), never builds anything, so asking about or hiding adverts before first use
// creates no UI.
AdsScreen* existing() {
    AdsScreen* a = current().get();
    Engine* e = Engine::currentOrNull();
    return a && e && &a->engine() == e ? a : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// 3. The facade
// ---------------------------------------------------------------------------------------------------

void Ads::initialize() { (void)provider(); }

void Ads::showBanner(BannerPosition where) {
    AdsScreen& a = provider();
    Object* b = a.banner.get();
    if (!b) return;
    auto* rt = b->getComponent<RectTransform>();
    // Used as both anchor and pivot, so the strip lies flush inside the chosen edge; calling again
    // moves a banner already shown.
    const float y = where == BannerPosition::Bottom ? 0.0f : 1.0f;
    rt->anchor({0, y}, {1, y}, {0.5f, y});
    b->setActive(true);
}

void Ads::hideBanner() {
    if (AdsScreen* a = existing())
        if (Object* b = a->banner.get()) b->setActive(false);
}

void Ads::showInterstitial(std::function<void()> onClosed) {
    AdsScreen& a = provider();
    // Checked before onClosed is stored, or the request would replace the callback of the screen
    // that is up.
    if (a.kind != Screen::None) {
        if (onClosed) a.deferred.push_back(std::move(onClosed));
        return;
    }
    a.onClosed = std::move(onClosed);
    a.open(Screen::Interstitial, gInterstitialSeconds, tr("ad.interstitial"));
}

void Ads::showRewardedVideo(const std::string& reward, std::function<void(bool, const std::string&)> onDone) {
    AdsScreen& a = provider();
    if (a.kind != Screen::None) {
        // Wrapped so the late answer says not completed, whatever becomes of the screen now
        // showing.
        if (onDone) a.deferred.push_back([fn = std::move(onDone)] { fn(false, kNetworkName); });
        return;
    }
    a.onDone = std::move(onDone);
    a.open(Screen::Rewarded, gRewardedSeconds, reward);
}

Ads::Screen Ads::shownScreen() {
    AdsScreen* a = existing();
    return a ? a->kind : Screen::None;
}

bool Ads::bannerShown() {
    AdsScreen* a = existing();
    Object* b = a ? a->banner.get() : nullptr;
    return b && b->activeSelf();
}

float Ads::secondsLeft() {
    AdsScreen* a = existing();
    return a && a->kind != Screen::None ? std::max(0.0f, a->left) : 0.0f;
}

std::string Ads::shownTitle() {
    AdsScreen* a = existing();
    // The widget keeps its last text after closing, so kind decides whether there is a title to
    // report.
    UiText* t = a && a->kind != Screen::None ? a->title.get() : nullptr;
    return t ? t->text : std::string();
}

void Ads::closeScreen() {
    if (AdsScreen* a = existing()) a->close(false);
}

void Ads::finishScreen() {
    // Closes directly rather than through update(), so the callback runs before this returns.
    if (AdsScreen* a = existing()) a->close(true);
}

void Ads::setDurations(float interstitialSeconds, float rewardedSeconds) {
    // A screen already open keeps the length it started with.
    gInterstitialSeconds = interstitialSeconds;
    gRewardedSeconds = rewardedSeconds;
}

Object* Ads::screenObject() {
    AdsScreen* a = existing();
    return a ? &a->object() : nullptr;
}

} // namespace pw
