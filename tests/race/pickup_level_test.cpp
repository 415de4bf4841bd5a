// The pickups in the real game: a shipped level's anchors each carry a pickup that a racer can run
// through, and the race panel's timers know the boost's length, bought time included.
#include "tests/support/play_scene.h"

#include "platform/physics/collider.h"
#include "progression/profile_keys.h"
#include "race/countDownTimeItem.h"
#include "race/loadLevel.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::PlayScene;

TEST(PickupsInTheGame, EveryAnchorOfTheLevelCarriesATakeablePickup) {
    constexpr int kLevel = 12;
    // The profile is written before the game reads it. levelPlayer counts from zero, so 11 brings
    // up level 12; the 2 are seconds of bought boost time.
    PlayScene g([](Prefs& p) {
        p.setInt(key::levelPlayer, kLevel - 1);
        p.setFloat(key::saveTimeItemSpeed, 2);
    });
    ASSERT_TRUE(g.lobbyReady);
    auto data = content::levelData(kLevel);
    ASSERT_TRUE(data);
    ASSERT_GT(data->pickups.boxingGloves, 0);
    // With at least one glove and more anchors than gloves, both kinds of pickup have to appear.
    ASSERT_GT(static_cast<int>(data->pickups.anchors.size()), data->pickups.boxingGloves);
    Transform* anchor = loadLevel::Instance->posLevel.get();
    // The current level is the anchor's last child.
    Transform* pickups = anchor->child(anchor->childCount() - 1)->find("Pickups");
    ASSERT_NE(pickups, nullptr);
    ASSERT_EQ(pickups->childCount(), static_cast<int>(data->pickups.anchors.size()));
    int gloves = 0, speeds = 0;
    for (int i = 0; i < pickups->childCount(); ++i) {
        Transform* a = pickups->child(i);
        ASSERT_EQ(a->childCount(), 1);
        Object& item = a->child(0)->object();
        // Each comparison adds 0 or 1. An item with neither tag leaves the speed count short in
        // the sums below.
        gloves += item.compareTag(tag::itemBoxing);
        speeds += item.compareTag(tag::itemSpeed);
        auto* box = item.getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // A trigger reports the racer's touch without blocking the way.
        EXPECT_TRUE(box->isTrigger());
        EXPECT_TRUE(item.activeInHierarchy());
    }
    EXPECT_EQ(gloves, data->pickups.boxingGloves);
    EXPECT_EQ(speeds, static_cast<int>(data->pickups.anchors.size()) - gloves);

    auto* timers = countDownTimeItem::Instance.get();
    ASSERT_NE(timers, nullptr);
    // The two stored seconds must arrive on top of the tuned base time.
    EXPECT_FLOAT_EQ(timers->timeItemSpeed, content::tuning().timeSpeedNormal + 2);
    EXPECT_TRUE(timers->imgItemSpeed && timers->imgItemBoxing);
}
