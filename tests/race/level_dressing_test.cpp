/*
 * Checks the course's colour theme and the progress bar, which both work in groups of five levels.
 * The theme component moves to its next slot when a new group begins and stores that slot in the
 * profile, and the bar reads the slot to choose the pictures at its two ends. Both take the level
 * from infoPlayer::levelPlayer, which counts from 0, so the tests set it before each call.
 * Pictures can also come from a decode callback that runs when a theme is first needed.
 */
#include "race/changeColorMap.h"
#include "race/eventProcess.h"

#include "progression/profile_keys.h"
#include "tests/race/race_world.h"

#include <gtest/gtest.h>

using namespace pw;
using racetest::RaceWorld;

namespace {
struct Dressing {
    changeColorMap* theme;
    eventProcess* bar;
};

Dressing addDressing(RaceWorld& w, int slots) {
    auto& t = w.create("Theme").addComponent<changeColorMap>();
    for (int i = 0; i < slots; ++i) {
        auto pic = std::make_shared<Image>();
        pic->name = "theme" + std::to_string(i);
        // Just the bar picture is filled in; its name is enough to tell the slots apart.
        t.ingredientMaps.push_back(ingredientMap{nullptr, nullptr, nullptr, nullptr, pic});
        // The slots are used in plain order, so slot i shows theme i.
        t.process.push_back(i);
    }
    auto& barObj = w.create("Bar");
    auto& bar = barObj.addComponent<eventProcess>();
    bar.imgFinishProcess = Ref<UiImage>(w.create("Fill", barObj).addComponent<UiImage>());
    bar.bgProcessFirst = Ref<UiImage>(w.create("First", barObj).addComponent<UiImage>());
    bar.bgProcessLast = Ref<UiImage>(w.create("Last", barObj).addComponent<UiImage>());
    for (int i = 0; i < 5; ++i)
        bar.txtProcess.emplace_back(w.create("T" + std::to_string(i), barObj).addComponent<UiText>());
    w.step();
    return {&t, &bar};
}

// Joins the five labels into one string, so that a whole row can be compared at once.
std::string texts(const eventProcess& bar) {
    std::string s;
    for (auto& t : bar.txtProcess) s += (s.empty() ? "" : " ") + t->text;
    return s;
}
} // namespace

TEST(ThemeAdvance, AdvancesAtSixElevenSixteenAndNotOnARetry) {
    RaceWorld w;
    auto d = addDressing(w, 3);
    // levelPlayer at each build; a repeated value is a retry or home on the same level.
    struct Build {
        int levelPlayer;
        int slot;
    };
    // levelPlayer 5, 10 and 15 are levels 6, 11 and 16. The repeated 5 and 10 must keep their
    // slot, and 15 wraps from slot 2 back to 0 because there are three slots.
    const Build builds[] = {{0, 0}, {1, 0}, {4, 0}, {5, 1}, {5, 1}, {6, 1}, {10, 2}, {10, 2}, {15, 0}, {16, 0}};
    for (Build b : builds) {
        infoPlayer::levelPlayer = b.levelPlayer;
        d.theme->eventChangeColor();
        // The slot lives in three places, the profile mirror, the stored preferences and the
        // component, and they must agree after every build.
        EXPECT_EQ(infoPlayer::idColorMap, b.slot) << "levelPlayer " << b.levelPlayer;
        EXPECT_EQ(w.engine.prefs().getInt(key::idColorMap, 0), b.slot);
        EXPECT_EQ(d.theme->idColor, b.slot);
    }
    // The last build was at 16, yet 15 is stored: the key keeps the level count of the latest
    // advance, not of the latest build.
    EXPECT_EQ(w.engine.prefs().getInt(key::loadedColorMap, 0), 15);
}

TEST(ProgressBar, TextsAndFillForTheLevelAboutToBePlayed) {
    RaceWorld w;
    auto d = addDressing(w, 3);
    struct Case {
        int levelPlayer;
        const char* texts;
        float fill;
    };
    // The fill is the number of levels done in the group over five. For 7 the group starts at
    // level 6 and two are done, giving 2 / 5 = 0.4.
    for (Case c : {Case{0, "1 2 3 4 5", 0.0f}, Case{4, "1 2 3 4 5", 0.8f}, Case{5, "6 7 8 9 10", 0.0f},
                   Case{7, "6 7 8 9 10", 0.4f}, Case{49, "46 47 48 49 50", 0.8f}}) {
        infoPlayer::levelPlayer = c.levelPlayer;
        d.bar->updateProcess();
        EXPECT_EQ(texts(*d.bar), c.texts) << "levelPlayer " << c.levelPlayer;
        EXPECT_NEAR(d.bar->imgFinishProcess->fillAmount, c.fill, 1e-5f);
    }
    // With the last slot current the far end shows slot 0.
    infoPlayer::idColorMap = 2;
    d.bar->updateProcess();
    EXPECT_EQ(d.bar->bgProcessFirst->sprite->name, "theme2");
    EXPECT_EQ(d.bar->bgProcessLast->sprite->name, "theme0");
}

TEST(ProgressBar, FinishAnimatesOneFifthAndTurnsTheGroupAtItsEnd) {
    struct Case {
        int levelPlayerAfterFinish;
        float from, to;
        bool turnsGroup;
    };
    // The level count has already gone up when the animation starts, so it runs up to the new
    // value: 3 goes from 2/5 to 3/5. For 5 it must end at a full bar, not at the empty bar of the
    // next group.
    for (Case c : {Case{1, 0.0f, 0.2f, false}, Case{3, 0.4f, 0.6f, false}, Case{5, 0.8f, 1.0f, true}}) {
        RaceWorld w;
        auto d = addDressing(w, 3);
        infoPlayer::levelPlayer = c.levelPlayerAfterFinish;
        d.bar->updateProcess1();
        w.step();
        const float early = d.bar->imgFinishProcess->fillAmount;
        EXPECT_NEAR(early, c.from, 0.01f) << "levelPlayer " << c.levelPlayerAfterFinish;
        // One fifth in about 67 frames is roughly 0.003 a frame, so 30 frames add about 0.09:
        // clearly moving, but not yet at the end.
        w.step(30);
        EXPECT_GT(d.bar->imgFinishProcess->fillAmount, early + 0.05f) << "it moves once per frame";
        EXPECT_LT(d.bar->imgFinishProcess->fillAmount, c.to);
        w.step(40); // about 67 frames for one fifth
        EXPECT_NEAR(d.bar->imgFinishProcess->fillAmount, c.to, 0.005f);
        EXPECT_EQ(w.logged("CHUYENMAP"), c.turnsGroup);
    }
}

// A theme's pictures are decoded when it is first shown (on the course or as the bar's picture), once.
TEST(ThemeAdvance, PicturesAreDecodedOnFirstUseOnly) {
    RaceWorld w;
    auto d = addDressing(w, 3);
    auto ground = makeMaterial(Vec3(1));
    d.theme->materialGroundTop = ground;
    int decoded[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        auto& m = d.theme->ingredientMaps[static_cast<std::size_t>(i)];
        // Removes the ready-made picture, so a picture seen later can only have come from the
        // callback.
        m.imgBgProcess = nullptr;
        // The index is captured by value because the callback outlives this loop pass; the
        // counters are captured by reference and live until the test ends.
        m.decode = [i, &decoded](ingredientMap& into) {
            ++decoded[i];
            auto pic = std::make_shared<Image>();
            pic->name = "top" + std::to_string(i);
            into.groundTop = pic;
            into.imgBgProcess = pic;
        };
    }
    infoPlayer::levelPlayer = 0;
    infoPlayer::idColorMap = 0;
    d.theme->eventChangeColor();
    // A second build on the same theme, which must reuse the decoded pictures.
    d.theme->eventChangeColor();
    EXPECT_EQ(ground->texture("_MainTex")->name, "top0");
    // Slot 0 is already decoded, so this call should decode slot 1 alone.
    d.theme->changeBgProcess(); // this theme and the next on the bar
    EXPECT_EQ(d.bar->bgProcessLast->sprite->name, "top1");
    EXPECT_EQ(decoded[0], 1);
    EXPECT_EQ(decoded[1], 1);
    EXPECT_EQ(decoded[2], 0) << "a theme not shown yet stays undecoded";
}
