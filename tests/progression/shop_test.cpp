// The shop in the real game: opened from the lobby on either page, tiles locked, owned and selected, the tick
// and the previews, scrolling, spinning, the random character unlock, coins for a video, and the way back.
#include "tests/support/play_scene.h"

#include "platform/audio/audio.h"
#include "platform/ui/ui_system.h"
#include "progression/eventLoadSceneShop.h"
#include "progression/eventOpenCharacter.h"
#include "progression/itemProductCharacter.h"
#include "progression/itemProductPanel.h"
#include "progression/linkShop.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "progression/rotateDetailShop.h"
#include "race/loadLevel.h"
#include "values/catalog.h"

#include <gtest/gtest.h>

#include <set>

using namespace pw;
using pw::test::audioCount;
using pw::test::PlayScene;

namespace {

// A running total since the scene began, so tests compare it before and after a press.
int clicks(PlayScene& g) { return audioCount(g.w.engine, AudioEvent::Kind::Play, "All", "click"); }

// The play scene with helpers for the shop. Apart from open and coins' stored half, the helpers
// reach through loadItemShop::Instance, so open must have returned true first, and references
// taken from them last only as long as that shop scene.
struct Shop : PlayScene {
    using PlayScene::PlayScene;

    // The lobby's shop button for the page, then frames until the shop has built and its bar is gone.
    bool open(int page) {
        // Page 0 is the characters, page 1 the planks. It goes through the lobby's button host, so
        // it works again after each return to the lobby.
        if (!lobbyReady) return false;
        Transform* host = w.engine.findRoot("PlayUi")->transform().find("PanelLobby/ShopButtons");
        if (!host) return false;
        host->object().getComponent<eventLoadSceneShop>()->loadShop(page);
        return stepUntil([] {
            auto* lg = loadingGame::Instance.get();
            return loadItemShop::Instance && lg && !lg->panelLoading->activeSelf();
        });
    }
    loadItemShop& shop() const { return *loadItemShop::Instance.get(); }
    eventOpenCharacter& unlock() const { return *shop().panelShopCharacter->getComponent<eventOpenCharacter>(); }

    // The child index is the character's id. Only the page that was opened has tiles, so this is
    // for page 0 and panelTile for page 1.
    itemProductCharacter& characterTile(int k) const {
        return *shop().parentProductCharacter->child(k)->object().getComponent<itemProductCharacter>();
    }
    itemProductPanel& panelTile(int k) const {
        return *shop().parentProductPanel->child(k)->object().getComponent<itemProductPanel>();
    }
    // Reads the tick from where it hangs in the hierarchy: the holder's place among its siblings
    // is the tile's id, and -1 means nothing is ticked.
    [[nodiscard]] int tickedTile() const {
        Transform* holder = shop().tickHolder();
        return holder ? holder->siblingIndex() : -1;
    }
    [[nodiscard]] int shownModel() const {
        // With models 2 and 5 both active, shown goes from -1 to 2 and then to -2, and stays there
        // for any further one, so a leftover model cannot pass for a valid id.
        int shown = -1;
        Transform* models = shop().parentPosPrbCharacter.get();
        for (int i = 0; i < models->childCount(); ++i)
            if (models->child(i)->object().activeSelf()) shown = shown == -1 ? i : -2; // -2: more than one
        return shown;
    }
    // The names of the live preview copies on the plank turntable.
    [[nodiscard]] std::vector<std::string> plankPreviews() const {
        // Gathers copies from all places into one list, so comparing it with a single name also
        // proves that no second preview is left anywhere. Copies already destroyed are skipped
        // because they can still hang under their parent.
        std::vector<std::string> names;
        for (Transform* place : shop().parentPosPrbPanel->children())
            for (Transform* copy : place->children())
                if (!copy->object().isDestroyed()) names.push_back(copy->object().name());
        return names;
    }
    // The layout is run first because a tile built or moved in this frame may not have its final
    // rectangle yet, and a tap at the old centre would miss.
    [[nodiscard]] Vec2 centreOf(Object& o) {
        w.engine.subsystem<UiSystem>().layoutNow();
        return o.getComponent<RectTransform>()->screenRect().center();
    }
    // Press and release each get a frame of their own, so the UI sees the button go down and come
    // up.
    void tap(Vec2 at) {
        w.press(at);
        w.step();
        w.release();
        w.step();
    }
    // The balance lives both in the store and in infoPlayer, and the unlock button is only
    // re-evaluated when asked, so all three are set together. This adds a write of its own: clear
    // the recorded writes after it, not before.
    void coins(int n) {
        w.engine.prefs().setInt(key::cointPlayer, n);
        infoPlayer::cointPlayer = n;
        shop().updateBtnRandomCharacter();
    }
};

// The catalogue is read through the engine: only once a test has one.
int characters() { return static_cast<int>(content::catalog().looks.size()); }
int skins() { return static_cast<int>(content::catalog().skins.size()); }

// A returning player: level 5, character 2 owned and chosen, plank skin 1 chosen, 340 coins.
void returning(Prefs& p) {
    p.setInt(key::levelPlayer, 5);
    p.setInt("Character2", 1);
    p.setInt(key::idCharacterPlayer, 2);
    p.setInt(key::idPanelBridge, 1);
    p.setInt(key::cointPlayer, 340);
}

} // namespace

// Character 2 and skin 1 are seeded as different ids, so a tick or preview that read the wrong one
// of the two would show.
TEST(Shop, OpensOnEitherPageWithTheStoredChoicesTickedAndBothPreviewsSet) {
    for (int page : {0, 1}) {
        SCOPED_TRACE(page == 0 ? "character page" : "plank page");
        Shop g(returning);
        ASSERT_TRUE(g.open(page));
        EXPECT_EQ(g.w.engine.scenes().activeScene(), "ShopScene");
        loadItemShop& shop = g.shop();
        EXPECT_EQ(shop.panelShopCharacter->activeSelf(), page == 0);
        EXPECT_EQ(shop.panelShopPanel->activeSelf(), page != 0);
        if (page == 0) {
            ASSERT_EQ(shop.parentProductCharacter->childCount(), characters());
            EXPECT_EQ(shop.parentProductPanel->childCount(), 0) << "only the chosen page is built";
            EXPECT_EQ(g.tickedTile(), 2);
            EXPECT_EQ(g.characterTile(2).imgBg->sprite, g.characterTile(2).bgSelect);
            // State 2 is the chosen tile; 1 is owned but not chosen and 0 is locked.
            EXPECT_EQ(g.characterTile(2).state, 2);
        } else {
            ASSERT_EQ(shop.parentProductPanel->childCount(), skins());
            EXPECT_EQ(shop.parentProductCharacter->childCount(), 0);
            EXPECT_EQ(g.tickedTile(), 1);
            EXPECT_EQ(g.panelTile(1).imgBg->sprite, g.panelTile(1).bgSelect);
            EXPECT_EQ(g.panelTile(0).imgBg->sprite, g.panelTile(0).bgUnSelect);
        }
        // Whatever the page, the stage shows the racer as it will run.
        EXPECT_EQ(g.shownModel(), 2);
        EXPECT_EQ(g.plankPreviews(), std::vector<std::string>{"Skin1"});
        EXPECT_EQ(shop.txtCoint->text, "340");
    }
}

TEST(Shop, SelectingATileStoresItMovesTheTickAndThePreviewAndTheTickedTileChangesNothing) {
    Shop g(returning);
    ASSERT_TRUE(g.open(0));
    g.w.step(2);
    // The ticked tile: the click and nothing else.
    int before = clicks(g);
    // Drops what opening the shop recorded, so an empty list below speaks for this one press.
    g.prefs->writes.clear();
    g.characterTile(2).eventSelectCharacter();
    EXPECT_EQ(clicks(g), before + 1);
    EXPECT_TRUE(g.prefs->writes.empty());
    EXPECT_EQ(g.tickedTile(), 2);

    // Character 0 through its tile's button, as a player taps it.
    g.tap(g.centreOf(g.characterTile(0).object()));
    // The choice must reach both the store and the running value: the first serves the next start,
    // the second the scenes loaded in this one.
    EXPECT_EQ(g.w.engine.prefs().getInt(key::idCharacterPlayer, -1), 0);
    EXPECT_EQ(infoPlayer::idCharacterPlayer, 0);
    EXPECT_EQ(g.tickedTile(), 0);
    EXPECT_EQ(g.characterTile(0).imgBg->sprite, g.characterTile(0).bgSelect);
    EXPECT_EQ(g.characterTile(2).imgBg->sprite, g.characterTile(2).bgUnSelect);
    EXPECT_EQ(g.shownModel(), 0);
    // A frame for the layout to place the tick under its new parent before its rectangle is read.
    g.w.step();
    // The tick sits in the new tile's corner, where it sat on the old one.
    auto* tick = g.shop().instanceIconTick->getComponent<RectTransform>();
    auto* spot = g.characterTile(0).posTick->object().getComponent<RectTransform>();
    EXPECT_NEAR(glm::distance(tick->screenRect().center(), spot->screenRect().center()), 0, 0.5f);
}

TEST(Shop, APlankSkinAboveThePlayersLevelStaysLockedAndTheStoredOneIsTickedEvenWhileLocked) {
    // Skin 4 chosen through the unlock progress at level 2, though the shop opens it later.
    const int locked = 4;
    // Level and choice are seeded independently, so the two rules meet on one tile: locked by
    // level, yet ticked as the stored choice.
    Shop g([&](Prefs& p) {
        p.setInt(key::levelPlayer, 2);
        p.setInt(key::idPanelBridge, locked);
    });
    const int open = content::catalog().skins[locked].openLevel;
    // Guards the premise: if the catalogue opened this skin by level 2, the lock checks below
    // would be about nothing.
    ASSERT_GT(open, 2);
    ASSERT_TRUE(g.open(1));
    g.w.step(2);
    itemProductPanel& tile = g.panelTile(locked);
    EXPECT_TRUE(tile.bgLock->activeSelf());
    EXPECT_FALSE(tile.btnPanel->interactable);
    EXPECT_EQ(tile.txtLevel->text, "Lvl. " + std::to_string(open));
    EXPECT_EQ(g.tickedTile(), locked);
    EXPECT_EQ(tile.imgBg->sprite, tile.bgSelect);
    EXPECT_EQ(g.plankPreviews(), std::vector<std::string>{"Skin" + std::to_string(locked)});
    // The first skin is open from the start; a tap on the locked one changes nothing.
    EXPECT_FALSE(g.panelTile(0).bgLock->activeSelf());
    EXPECT_TRUE(g.panelTile(0).btnPanel->interactable);
    // The tap goes to tile 5 rather than to the ticked 4, because a tap that wrongly selected tile
    // 4 would leave the stored choice at 4 and go unseen.
    g.tap(g.centreOf(g.panelTile(locked + 1).object()));
    EXPECT_EQ(infoPlayer::idPanelBridge, locked);

    // Two skins tapped in one frame leave one preview, of the second.
    g.panelTile(0).eventSelectPanel();
    g.panelTile(1).eventSelectPanel();
    // Gives the replaced preview a frame to go, so the list shows what the player would be left
    // with.
    g.w.step();
    EXPECT_EQ(g.plankPreviews(), std::vector<std::string>{"Skin1"});
}

// Only character 3 has an ownership key here, so tile 0 must open without one.
TEST(Shop, CharacterZeroIsNeverLockedAndOnlyOwnedTilesOpen) {
    Shop g([](Prefs& p) {
        p.setInt("Character3", 1);
        p.setInt(key::idCharacterPlayer, 3);
    });
    ASSERT_TRUE(g.open(0));
    g.w.step(2);
    for (int k = 0; k < characters(); ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        const bool owned = k == 0 || k == 3;
        EXPECT_EQ(g.characterTile(k).bgLock->activeSelf(), !owned);
        EXPECT_EQ(g.characterTile(k).btnPanel->interactable, owned);
        // Tile 3 is chosen and expects 2, tile 0 is owned and expects 1, and the rest expect 0.
        EXPECT_EQ(g.characterTile(k).state, k == 3 ? 2 : owned ? 1 : 0);
    }
}

TEST(Shop, ScrollPositionBringsTheTileIntoViewTopToBottom) {
    struct Case {
        int s, n;
        float position;
    };
    // The position runs from 1 at the top to 0 at the bottom. The rows fit 1 - 1.1 * s / n held at
    // zero: 5 of 10 gives 1 - 0.55 = 0.45, 9 of 10 gives 0.01, and 11 of 12 would fall just below
    // zero and is held to 0. An empty list gives 1 and must not divide by zero.
    for (Case c : {Case{0, 10, 1}, Case{5, 10, 0.45f}, Case{9, 10, 0.01f}, Case{11, 12, 0}, Case{0, 0, 1}})
        EXPECT_NEAR(loadItemShop::scrollPosition(c.s, c.n), c.position, 1e-5f) << c.s << " of " << c.n;

    Shop g([](Prefs& p) {
        p.setInt("Character5", 1);
        p.setInt(key::idCharacterPlayer, 5);
    });
    ASSERT_TRUE(g.open(0));
    // The formula is covered above; this checks that the shop feeds it the stored character and
    // the real number of tiles.
    EXPECT_NEAR(g.shop().scrollCharacter->verticalNormalizedPosition, loadItemShop::scrollPosition(5, characters()),
                1e-5f);
}

TEST(Shop, ADragOnTheStageSpinsThePreviewsADragOnTheTilesDoesNot) {
    Shop g;
    ASSERT_TRUE(g.open(0));
    auto spinners = g.w.engine.findRoot("CharacterStage")->getComponentsInChildren<rotateDetailShop>();
    // Exactly one spinner turns the whole stage; with a second one the drag would have to be
    // checked on both.
    ASSERT_EQ(spinners.size(), 1u);
    Transform& spin = spinners[0]->transform();
    const float yaw0 = spin.euler().y;
    // 30 pixels to the right over the stage: 30 degrees about the vertical.
    g.w.press({300, 450});
    // Three moves of 10 pixels end at x = 330, which makes the 30 pixels at one degree each.
    for (int i = 1; i <= 3; ++i) g.w.hold({300.0f + 10 * i, 450});
    g.w.release();
    g.w.step(5);
    // Adding 360 before the remainder handles a wrap: from 350 to 20 the difference is -330, which
    // becomes 30, and an unwrapped 30 becomes 390 and then 30 again.
    EXPECT_NEAR(std::fmod(spin.euler().y - yaw0 + 360, 360), 30, 0.01f);
    EXPECT_NEAR(glm::length(spin.up() - Vec3(0, 1, 0)), 0, 1e-4f) << "it stays upright";

    const float yaw1 = spin.euler().y;
    const Vec2 tile = g.centreOf(g.characterTile(4).object());
    g.w.press(tile);
    // A sideways drag of 120 pixels, far more than the one that turned the stage, so a spinner
    // that listened everywhere could not stay within the tolerance.
    for (int i = 1; i <= 3; ++i) g.w.hold(tile + Vec2(40 * i, 0));
    g.w.release();
    g.w.step(5);
    EXPECT_NEAR(spin.euler().y, yaw1, 1e-3f);
}

TEST(Shop, TheRandomUnlockPicksOnlyCharactersNotOwnedAndTakesThePriceExactly) {
    // Drawn from a fresh profile until every character is owned: never one owned already.
    Shop g;
    ASSERT_TRUE(g.open(0));
    const int price = g.shop().priceCharacter;
    ASSERT_GT(price, 0);
    // Enough for one unlock more than there are characters left to draw. The odd 7 coins never pay
    // for anything and must survive each subtraction, which shows that the price is taken exactly.
    g.coins(price * characters() + 7);
    // Character 0 is owned from the start, so drawing it counts as a repeat.
    std::set<int> owned{0};
    for (int n = 1; n < characters(); ++n) {
        g.unlock().eventOpenRandom();
        g.w.step();
        // An unlock appends to the owned list, so its last entry is the character just drawn.
        const int got = infoPlayer::arlCharacter.back();
        EXPECT_EQ(owned.count(got), 0u) << "drew character " << got << " again";
        owned.insert(got);
        EXPECT_EQ(g.w.engine.prefs().getInt(key::Character(got), 0), 1);
        // The new one is owned, selected, shown and ticked; the balance is lower by the price exactly.
        EXPECT_EQ(infoPlayer::idCharacterPlayer, got);
        EXPECT_EQ(g.w.engine.prefs().getInt(key::idCharacterPlayer, -1), got);
        EXPECT_EQ(g.tickedTile(), got);
        EXPECT_EQ(g.shownModel(), got);
        EXPECT_FALSE(g.characterTile(got).bgLock->activeSelf());
        // After n draws, n prices are gone. The last draw, n = characters() - 1, leaves one price
        // and 7 coins, which is what the check with everything owned relies on.
        EXPECT_EQ(infoPlayer::cointPlayer, price * (characters() - n) + 7);
        EXPECT_EQ(g.w.engine.prefs().getInt(key::cointPlayer, 0), infoPlayer::cointPlayer);
        EXPECT_EQ(g.shop().txtCoint->text, std::to_string(infoPlayer::cointPlayer));
    }
    EXPECT_EQ(static_cast<int>(owned.size()), characters());

    // Everything owned: the press plays its click and takes nothing, even with the price in hand.
    const int left = infoPlayer::cointPlayer;
    ASSERT_GE(left, price);
    g.prefs->writes.clear();
    const int before = clicks(g);
    g.unlock().eventOpenRandom();
    EXPECT_EQ(clicks(g), before + 1);
    EXPECT_EQ(infoPlayer::cointPlayer, left);
    EXPECT_TRUE(g.prefs->writes.empty());
    // The press that finds nothing to draw must not leave the unlock marked as under way.
    EXPECT_FALSE(g.unlock().isRandom);
}

TEST(Shop, WithOneCharacterLeftTheUnlockAlwaysPicksIt) {
    // A draw that picked among all characters could hit the right one by luck under a single seed;
    // several seeds make that unlikely to pass.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int last = 6;
        // characters() reads the catalogue through the engine, so it is called inside the seed
        // function, when the scene's engine is there, and not before the Shop is built.
        Shop g([&](Prefs& p) {
            for (int k = 1; k < characters(); ++k)
                if (k != last) p.setInt(key::Character(k), 1);
        });
        ASSERT_TRUE(g.open(0));
        // Seeded right before the draw, so the outcome does not depend on how many random numbers
        // loading the scenes has used.
        g.w.engine.random().seed(seed);
        // Exactly one price, which also checks that a balance equal to the price is enough and
        // ends at zero.
        g.coins(g.shop().priceCharacter);
        g.unlock().eventOpenRandom();
        EXPECT_EQ(infoPlayer::arlCharacter.back(), last);
        EXPECT_EQ(infoPlayer::cointPlayer, 0);
        EXPECT_FALSE(g.shop().btnRandomCharacter->interactable) << "nothing left to pay with";
    }
}

TEST(Shop, TheUnlockNeverTakesTheBalanceBelowZeroAndUnlocksOncePerPaidClick) {
    Shop g;
    ASSERT_TRUE(g.open(0));
    const int price = g.shop().priceCharacter;
    // Short of the price: the click and nothing else.
    g.coins(price - 1);
    EXPECT_FALSE(g.shop().btnRandomCharacter->interactable);
    // The handler is called directly, past the disabled button, so it is the handler's own check
    // of the balance that is tested. The owned list keeps its one entry, character 0.
    g.unlock().eventOpenRandom();
    EXPECT_EQ(infoPlayer::arlCharacter.size(), 1u);
    EXPECT_EQ(infoPlayer::cointPlayer, price - 1);

    // One and a half prices, two clicks in one frame (a press and a key): one unlock.
    g.coins(price + price / 2);
    EXPECT_TRUE(g.shop().btnRandomCharacter->interactable);
    g.unlock().eventOpenRandom();
    g.unlock().eventOpenRandom();
    EXPECT_EQ(infoPlayer::arlCharacter.size(), 2u);
    // One and a half prices less one price. A second unlock would have left price / 2 - price,
    // which is below zero.
    EXPECT_EQ(infoPlayer::cointPlayer, price / 2);
    EXPECT_FALSE(g.shop().btnRandomCharacter->interactable);
}

TEST(Shop, AWatchedVideoPaysExactlyItsCoinsAndAnAbortedOneNothing) {
    Shop g;
    ASSERT_TRUE(g.open(0));
    const int reward = g.shop().cointVideo;
    const int price = g.shop().priceCharacter;
    ASSERT_GT(reward, 0);
    // The reward then lands exactly on the price, so one missing coin would leave the button
    // disabled and one extra would fail the balance check.
    g.coins(price - reward); // one video short of an unlock

    g.unlock().getCointVideo();
    ASSERT_EQ(Ads::shownScreen(), Ads::Screen::Rewarded);
    // Closing before the end is the aborted case: the result must arrive and be logged, yet pay
    // nothing.
    Ads::closeScreen();
    // Frames for the video's result to reach the shop before the balance is read.
    g.w.step(2);
    EXPECT_TRUE(g.w.logged("notFinish"));
    EXPECT_EQ(infoPlayer::cointPlayer, price - reward);
    EXPECT_FALSE(g.shop().btnRandomCharacter->interactable);

    g.unlock().getCointVideo();
    ASSERT_EQ(Ads::shownScreen(), Ads::Screen::Rewarded);
    Ads::finishScreen();
    // The same wait as for the aborted video, so the two runs differ only in how the screen ended.
    g.w.step(2);
    EXPECT_TRUE(g.w.logged("Closed rewarded from: house -> Completed True"));
    EXPECT_EQ(infoPlayer::cointPlayer, price);
    EXPECT_EQ(g.w.engine.prefs().getInt(key::cointPlayer, 0), price);
    EXPECT_EQ(g.shop().txtCoint->text, std::to_string(price));
    EXPECT_TRUE(g.shop().btnRandomCharacter->interactable);
}

TEST(Shop, BackInTheLobbyTheRacerWearsTheNewCharacterAndCarriesTheNewSkin) {
    Shop g([](Prefs& p) {
        // The level opens skins by the catalogue and has to be high enough for skin 2, which is
        // chosen on the second visit.
        p.setInt(key::levelPlayer, 10);
        p.setInt("Character4", 1);
    });
    ASSERT_TRUE(g.open(0));
    g.w.step(2);
    g.characterTile(4).eventSelectCharacter();
    // Escape presses the back button, as it closes every panel.
    g.w.input->pressKey(ScriptedInput::Key::Back);
    // Waits for the scene as well as the panel, because the second visit looks up its button in
    // the lobby's new UI.
    ASSERT_TRUE(g.stepUntil([&] { return g.panel() == 0 && g.w.engine.scenes().activeScene() == "SampleScene"; }));
    ASSERT_TRUE(g.open(1));
    g.w.step(2);
    g.panelTile(2).eventSelectPanel();
    // The first return went through the Back key; this one calls the button's handler directly, so
    // both ways out are covered.
    g.shop().backLobly();
    ASSERT_TRUE(g.stepUntil([&] {
        auto* lg = loadingGame::Instance.get();
        return g.panel() == 0 && g.racer() && g.level() && lg && !lg->panelLoading->activeSelf();
    }));
    EXPECT_EQ(linkShop::idShop, 1) << "the page choice stays until the next shop button";
    Transform* looks = loadLevel::Instance->parentArtCharacter.get();
    ASSERT_NE(looks, nullptr);
    // The looks hang in the order of their ids, so child 4 is the chosen character. Child 0 must
    // be off, or the racer would wear two at once.
    EXPECT_TRUE(looks->child(4)->object().activeSelf());
    EXPECT_FALSE(looks->child(0)->object().activeSelf());
    EXPECT_EQ(g.racer()->character.get(), &looks->child(4)->object());
    // Adds a plank so that the stack has one to look at; its name tells which skin it was made
    // from.
    g.racer()->bonusPanel();
    Transform* stack = g.racer()->parentWoodPanel.get();
    ASSERT_GT(stack->childCount(), 0);
    EXPECT_EQ(stack->child(0)->object().name(), "Skin2");
}

TEST(Shop, TheLobbyButtonsOpenTheirPagesThroughTheLoadingScreen) {
    for (int page : {0, 1}) {
        Shop g;
        ASSERT_TRUE(g.lobbyReady);
        Transform* host = g.w.engine.findRoot("PlayUi")->transform().find("PanelLobby/ShopButtons");
        ASSERT_NE(host, nullptr);
        // The buttons stand in page order under their host, so the page number is also the child
        // index.
        Object& button = host->child(page)->object();
        const int before = clicks(g);
        // A real tap at the button's centre, unlike open(), which calls the handler and would not
        // notice a button that is covered or not wired up.
        g.tap(g.centreOf(button));
        EXPECT_EQ(clicks(g), before + 1);
        EXPECT_EQ(linkShop::idShop, page);
        // The loading panel must be up right after the tap, before the shop exists.
        EXPECT_TRUE(loadingGame::Instance->panelLoading->activeSelf());
        ASSERT_TRUE(g.stepUntil([] { return loadItemShop::Instance.get() != nullptr; }));
        EXPECT_EQ(g.w.engine.scenes().activeScene(), "ShopScene");
        EXPECT_EQ(g.shop().panelShopPanel->activeSelf(), page == 1);
    }
}

TEST(Shop, AStoredChoiceWithNoTileBehindItOpensOnTheFirstAsTheRaceWearsIt) {
    for (int page : {0, 1}) {
        Shop g([](Prefs& p) {
            // One id past the end of the list and one below zero, so both bounds are tried. Both
            // previews are checked on each page, since the stage shows character and skin
            // whichever page is open.
            p.setInt(key::idCharacterPlayer, 99);
            p.setInt(key::idPanelBridge, -3);
        });
        ASSERT_TRUE(g.open(page));
        g.w.step(2);
        EXPECT_EQ(g.tickedTile(), 0);
        EXPECT_EQ(g.shownModel(), 0);
        EXPECT_EQ(g.plankPreviews(), std::vector<std::string>{"Skin0"});
    }
}

TEST(Shop, TheShopLinkSurvivesSceneLoadsAndASecondOneRemovesItself) {
    Shop g;
    ASSERT_TRUE(g.open(1));
    linkShop* first = linkShop::Instance.get();
    ASSERT_NE(first, nullptr);
    // Stands in for the link that a reloaded scene would bring along again.
    Object& copy = g.w.create("ShopLink");
    copy.addComponent<linkShop>();
    // Checked before any frame has passed: the second link must give way as soon as it is added,
    // and the frame after that must not take the first one or its page choice with it.
    EXPECT_TRUE(copy.isDestroyed());
    g.w.step();
    EXPECT_EQ(linkShop::Instance.get(), first);
    EXPECT_EQ(linkShop::idShop, 1);
}
