// The plank-skin progress after each finished race: steps per skin from the opening levels, the count-up,
// "use now" on a full bar, and the panel once every skin is open.
#include "tests/progression/economy_world.h"

#include "progression/allProductShop.h"
#include "progression/eventProcessPanel.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::Economy;

namespace {

struct SkinProgress : Economy {
    eventProcessPanel* progress = nullptr;
    Object* panel = nullptr;
    std::vector<std::string> seen; // every percentage text the count-up showed

    explicit SkinProgress(const std::vector<int>& openLevels) {
        auto& shop = add<allProductShop>("Catalogue");
        for (std::size_t i = 0; i < openLevels.size(); ++i) {
            auto icon = std::make_shared<Image>();
            icon->name = "skin" + std::to_string(i);
            shop.allPanelWoods.push_back(panelWoods{icon, "", ""});
        }
        shop.levelOpenPanel = openLevels;
        panel = &w.create("ProcessPanel");
        panel->setActive(false);
        progress = &panel->addComponent<eventProcessPanel>();
        progress->imgProcess = Ref<UiImage>(add<UiImage>("Bar", panel));
        progress->imgProcess->fillAmount = 0;
        progress->txtProcess = Ref<UiText>(add<UiText>("Percent", panel));
        progress->imgIconPanel = Ref<UiImage>(add<UiImage>("Icon", panel));
        Object& use = w.create("UseNow", *panel);
        use.setActive(false);
        progress->btnUseNow = Ref<Object>(use);
        Object& all = w.create("AllOpen", *panel);
        all.setActive(false);
        progress->txtAllOpen = Ref<Object>(all);
    }

    // One showing after a race, to the end of its count-up; returns the bar's fill when it began.
    float show() {
        panel->setActive(true);
        const float from = progress->imgProcess->fillAmount;
        seen.clear();
        for (int i = 0; i < 600 && !progress->settled(); ++i) {
            w.step();
            const std::string& t = progress->txtProcess->text;
            if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
        }
        return from;
    }
    void close() { progress->eventContinue(); }
    [[nodiscard]] bool useNowShown() const { return progress->btnUseNow->activeSelf(); }
    [[nodiscard]] std::string icon() const { return progress->imgIconPanel->sprite->name; }
};

} // namespace

TEST(SkinProgress, StepsFollowTheOpeningLevelsAndAFullBarOffersTheSkin) {
    SkinProgress s({0, 3, 7, 12});
    EXPECT_FLOAT_EQ(s.show(), 0);
    EXPECT_EQ(s.icon(), "skin1");
    EXPECT_EQ(s.seen.front(), "1 %");
    EXPECT_EQ(s.seen.back(), "33 %");
    EXPECT_EQ(s.seen.size(), 33u) << "one point at a time";
    EXPECT_NEAR(s.progress->imgProcess->fillAmount, 0.33f, 1e-3);
    EXPECT_NEAR(Preferences::getFloat("processPanelNow", 0), 1.0f / 3, 1e-6);
    EXPECT_FALSE(s.useNowShown());
    s.close();
    EXPECT_FALSE(s.panel->activeSelf());

    EXPECT_NEAR(s.show(), 1.0f / 3, 1e-4) << "the bar starts from the progress before the step";
    EXPECT_EQ(s.seen.back(), "66 %") << "the count-up shows the old progress plus what it counted";
    s.close();
    s.show();
    EXPECT_EQ(s.seen.back(), "100 %");
    EXPECT_TRUE(s.useNowShown());
    s.close();

    // Continuing on a full bar leaves the skin unselected; the next showing moves on, a quarter a race.
    s.show();
    EXPECT_EQ(infoPlayer::idPanelBridge, 0);
    EXPECT_EQ(infoPlayer::indexPanelOpen, 1);
    EXPECT_EQ(Preferences::getInt("indexPanelOpen", 0), 1);
    EXPECT_EQ(s.icon(), "skin2");
    EXPECT_EQ(s.seen.back(), "25 %");
    EXPECT_FALSE(s.useNowShown()) << "the finished skin's button does not offer the next one";
}

TEST(SkinProgress, UseNowSelectsTheCompletedSkin) {
    SkinProgress s({0, 1, 3});
    s.show();
    ASSERT_EQ(s.seen.back(), "100 %");
    ASSERT_TRUE(s.useNowShown());
    s.progress->eventUseNow();
    EXPECT_EQ(infoPlayer::idPanelBridge, 1);
    EXPECT_EQ(Preferences::getInt("idPanelBridge", 0), 1);
    EXPECT_FALSE(s.useNowShown());
    EXPECT_FALSE(s.panel->activeSelf());
}

// Past the last skin there is no icon or opening level to read: the panel says every skin is open.
TEST(SkinProgress, OnceTheLastSkinIsReachedThePanelSaysEverySkinIsOpen) {
    SkinProgress s({0, 2});
    s.show();
    s.close();
    s.show();
    ASSERT_TRUE(s.useNowShown());
    s.progress->eventUseNow();
    EXPECT_FALSE(s.progress->txtAllOpen->activeSelf());
    for (int race = 0; race < 3; ++race) {
        s.show();
        EXPECT_TRUE(s.progress->txtAllOpen->activeSelf()) << race;
        EXPECT_FALSE(s.useNowShown()) << race;
        EXPECT_EQ(s.progress->txtProcess->text, "100 %");
        EXPECT_EQ(s.icon(), "skin1");
        EXPECT_EQ(infoPlayer::idPanelBridge, 1) << "the last skin stays selected";
        s.close();
    }
    EXPECT_EQ(infoPlayer::indexPanelOpen, 1);

    // A stored index past the tables (an edited profile) reads the same.
    infoPlayer::indexPanelOpen = 9;
    s.show();
    EXPECT_TRUE(s.progress->txtAllOpen->activeSelf());
}

TEST(SkinProgress, PercentagesRoundHalfToEven) {
    EXPECT_EQ(eventProcessPanel::percent(0.125f), 12);
    EXPECT_EQ(eventProcessPanel::percent(0.375f), 38);
    EXPECT_EQ(eventProcessPanel::percent(1.0f / 3), 33);
    EXPECT_EQ(eventProcessPanel::percent(0.999f), 100);
}
