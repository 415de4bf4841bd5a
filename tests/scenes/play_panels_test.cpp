// What the play scene's panels show a player: cards that hide what is behind them, the current level's dot,
// the race's own marks put away for the win run, a board after a lost race, the rank board's counts
// labelled, and a rewarded video that says what it pays.
#include "tests/support/play_scene.h"

#include "app/autopilot.h"
#include "opponents/eventLoadAi.h"
#include "progression/eventDaily.h"
#include "progression/gameSettings.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/ItemRank.h"
#include "race/eventPanelLose.h"
#include "race/eventPanelWin.h"
#include "race/finalWin.h"
#include "race/loadLevel.h"
#include "values/palette.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::PlayScene;

namespace {

bool raceStarted(PlayScene& g) {
    g.play();
    if (!g.stepUntil([&] { return g.level() && g.level()->startGame; }, 400)) return false;
    g.w.step(5);
    return g.racer()->isStartGame;
}

void crossFinish() { finalWin::Instance->onTriggerEnter(*PlayerScript::Instance->capsulerPlayer); }

Object& playUi(PlayScene& g) { return *g.w.engine.findRoot("PlayUi"); }

void collect(Transform& t, const std::string& name, std::vector<Object*>& out) {
    if (t.object().name() == name) out.push_back(&t.object());
    for (Transform* c : t.children()) collect(*c, name, out);
}

} // namespace

// Every pop-up card of the lobby and the race (the calendar, the gift, the new planks, the rate prompt,
// the pause menu, the settings) is opaque: the shade behind it dims the scene, the card hides it.
TEST(PlayPanels, PopUpCardsAreOpaque) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    std::vector<Object*> cards;
    collect(playUi(g).transform(), "Card", cards);
    collect(playUi(g).transform(), "PopUp", cards);
    ASSERT_GE(cards.size(), 5u);
    for (Object* c : cards) {
        auto* img = c->getComponent<UiImage>();
        ASSERT_NE(img, nullptr) << c->name();
        EXPECT_EQ(img->color.a, 1.0f) << c->transform().parent()->object().name() << "/" << c->name();
    }
}

// The lobby's level bar marks the level the player races next; the others stay plain.
TEST(PlayPanels, TheCurrentLevelsDotStandsOut) {
    PlayScene g([](Prefs& p) { p.setInt(key::levelPlayer, 7); }); // level 8 next: dots 6..10
    ASSERT_TRUE(g.lobbyReady);
    Transform* bar = playUi(g).transform().find("LevelProgress");
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 5; ++i) {
        Transform* dot = bar->find("Level" + std::to_string(i));
        ASSERT_NE(dot, nullptr);
        const bool current = i == 2;
        EXPECT_EQ(dot->find("Number")->object().getComponent<UiText>()->text, std::to_string(6 + i));
        EXPECT_EQ(dot->object().getComponent<UiImage>()->color, current ? content::kGold : content::kWhite) << i;
        EXPECT_FLOAT_EQ(dot->localScale().x, current ? 1.25f : 1.0f) << i;
    }
}

// The rank and the boost bars stand where the level bar comes up for the win run: they go with the finish
// and are back for the next race.
TEST(PlayPanels, TheRaceMarksMakeWayForTheLevelBarAtTheFinish) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    ASSERT_TRUE(raceStarted(g));
    Object* hud = g.start()->hudRace.get();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->activeInHierarchy());
    for (int i = 0; i < 3; ++i) g.racer()->bonusPanel();
    crossFinish();
    g.w.step();
    EXPECT_FALSE(hud->activeInHierarchy());
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 2; }, 1500));
    g.play();
    EXPECT_TRUE(hud->activeSelf());
}

// After a fall the panel shows the race so far: a row per racer, the player's highlighted and "fell", the
// field still running behind it; the board follows an opponent that crosses the line meanwhile.
TEST(PlayPanels, ALostRaceShowsTheStandingsSoFar) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    ASSERT_TRUE(raceStarted(g));
    PlayerScript& racer = *g.racer();
    racer.transform().setPosition(racer.transform().position() + Vec3(30, -2.5f, 0)); // into the sea
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 3; }, 600));
    auto* lose = playUi(g).getComponentInChildren<eventPanelLose>();
    ASSERT_NE(lose, nullptr);
    const int field = static_cast<int>(g.level()->parentAi->childCount()) + 1;
    ASSERT_GE(field, 2);
    auto rowShown = [&](std::size_t i) { return lose->rowsStanding[i].bg->object().activeSelf(); };
    int shown = 0, fell = 0;
    for (std::size_t i = 0; i < lose->rowsStanding.size(); ++i) {
        if (!rowShown(i)) continue;
        ++shown;
        const auto& row = lose->rowsStanding[i];
        const bool player = row.name->text == racer.nameCharacter;
        EXPECT_EQ(row.bg->sprite, player ? lose->sprBgRankPlayer : lose->sprBgRankAi) << i;
        if (player) {
            ++fell;
            EXPECT_EQ(row.state->text, "fell");
        } else {
            EXPECT_EQ(row.state->text, "running") << row.name->text;
            EXPECT_EQ(row.place->text, "-");
        }
    }
    EXPECT_EQ(shown, std::min(field, 8));
    EXPECT_EQ(fell, 1);

    // The first opponent crosses the line: it heads the board with its place.
    Transform* first = eventLoadAi::Instance->characterGame[1].get();
    ASSERT_NE(first, nullptr);
    finalWin::Instance->indexPeople = 0;
    Collider* body = first->object().getComponentInChildren<Collider>();
    ASSERT_NE(body, nullptr);
    finalWin::Instance->onTriggerEnter(*body);
    g.stepUntil([] { return false; }, 40);
    EXPECT_EQ(lose->rowsStanding[0].place->text, "1st");
    EXPECT_EQ(lose->rowsStanding[0].state->text, "finished");
}

// The board's last column counts the planks each racer carried over the line, under a plank; the player's
// row shows the coins it was paid, under a coin.
TEST(PlayPanels, TheRankBoardSaysWhatItsLastColumnCounts) {
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    ASSERT_TRUE(raceStarted(g));
    loadLevel& lv = *loadLevel::Instance;
    lv.setInfoRank(0, "Ingrid", 28, false); // an opponent in first
    finalWin::Instance->indexPeople = 1;
    for (int i = 0; i < 6; ++i) g.racer()->bonusPanel();
    crossFinish();
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 2; }, 1500));
    auto row = [&](int i) { return lv.listRank->child(i)->object().getComponent<ItemRank>(); };
    EXPECT_EQ(row(0)->imgCoint->sprite, lv.sprRankPlanks);
    EXPECT_EQ(row(0)->txtCoint->text, "28");
    EXPECT_EQ(row(1)->imgCoint->sprite, lv.sprRankCoins);
    EXPECT_EQ(row(1)->txtCoint->text, std::to_string(infoPlayer::cointWin));
}

// Each rewarded video says what it pays.
TEST(PlayPanels, ARewardedVideoSaysWhatItPays) {
    PlayScene g(nullptr, true); // the calendar open, day 1 to claim
    ASSERT_TRUE(g.lobbyReady);
    auto* daily = playUi(g).getComponentInChildren<eventDaily>(true);
    ASSERT_NE(daily, nullptr);
    daily->eventGif(true);
    EXPECT_EQ(Ads::shownTitle(), "Watch to double today's reward");
    Ads::closeScreen();
    g.closeDaily();
    g.w.step();

    ASSERT_TRUE(raceStarted(g));
    for (int i = 0; i < 3; ++i) g.racer()->bonusPanel();
    crossFinish();
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 2; }, 1500));
    g.stepUntil([] { return false; }, 60);
    playUi(g).getComponentInChildren<eventPanelWin>()->adsVideoX2();
    EXPECT_EQ(Ads::shownTitle(), "Watch to double your coins");
}

TEST(PlayPanels, ReplayOnTheResultAndTheLosePanelShowsWhereRacesAreKeptAndPlaysTheRace) {
    for (const auto& [panel, path] : std::vector<std::pair<int, std::string>>{{2, "PanelResult"}, {3, "PanelLose"}}) {
        for (const bool kept : {false, true}) {
            SCOPED_TRACE(path + (kept ? " with replays" : " without"));
            int asked = 0;
            hideShowPanel::watchAgain = kept ? std::function<void()>([&] { ++asked; }) : nullptr;
            PlayScene g;
            ASSERT_TRUE(g.lobbyReady);
            hideShowPanel::Instance->eventHideShowPanel(panel);
            g.w.step();
            Transform* button = playUi(g).transform().find(path + "/Replay");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->object().activeInHierarchy(), kept);
            if (kept) {
                plankway::Autopilot pilot(g.w.engine);
                pilot.install();
                ASSERT_TRUE(pilot.tap("PlayUi", path + "/Replay"));
                g.w.step(3);
                EXPECT_EQ(asked, 1);
            }
            hideShowPanel::watchAgain = nullptr;
        }
    }
}

// The colour-blind-safe look: the boost bars turn blue and orange inside dark rims, the current level's dot
// wears a ring, the player's row on the standings a frame; switched off, the usual look is back at once.
TEST(PlayPanels, TheColourBlindLookOutlinesWhatColourAloneTold) {
    PlayScene g([](Prefs& p) { p.setInt(key::settingsColourBlind, 1); });
    ASSERT_TRUE(g.lobbyReady);
    EXPECT_TRUE(gameSettings::values.colourBlind);
    Transform& ui = playUi(g).transform();
    auto shown = [&](const std::string& path) { return ui.find(path) && ui.find(path)->object().activeSelf(); };
    auto fill = [&](const char* bar) {
        return ui.find(std::string("PanelRace/Hud/") + bar + "/Fill")->object().getComponent<UiImage>()->color;
    };
    g.w.step();
    EXPECT_TRUE(shown("LevelProgress/Ring0")) << "level 1 is the current one";
    EXPECT_FALSE(shown("LevelProgress/Ring1"));
    ASSERT_TRUE(raceStarted(g));
    EXPECT_EQ(fill("BarSpeed"), content::kSpeedFillSafe);
    EXPECT_EQ(fill("BarBoxing"), content::kBoxingFillSafe);
    EXPECT_TRUE(shown("PanelRace/Hud/BarSpeed/Outline"));
    PlayerScript& racer = *g.racer();
    racer.transform().setPosition(racer.transform().position() + Vec3(30, -2.5f, 0)); // into the sea
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 3; }, 600));
    g.w.step();
    auto* lose = playUi(g).getComponentInChildren<eventPanelLose>();
    int framed = 0;
    for (std::size_t i = 0; i < lose->rowsStanding.size(); ++i) {
        const bool player = lose->rowsStanding[i].bg->object().activeSelf() &&
                            lose->rowsStanding[i].bg->sprite == lose->sprBgRankPlayer;
        EXPECT_EQ(shown("PanelLose/Card/StandingsFrames/Frame" + std::to_string(i)), player) << i;
        framed += player;
    }
    EXPECT_EQ(framed, 1);

    gameSettings::toggleColourBlind();
    g.w.step();
    EXPECT_EQ(fill("BarSpeed"), content::kSpeedFill);
    EXPECT_FALSE(shown("PanelRace/Hud/BarSpeed/Outline"));
    for (std::size_t i = 0; i < lose->rowsStanding.size(); ++i)
        EXPECT_FALSE(shown("PanelLose/Card/StandingsFrames/Frame" + std::to_string(i)));
}
