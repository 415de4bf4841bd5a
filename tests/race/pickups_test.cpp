// The pickups of a level: their placement over the anchors, a touched pickup's two seconds out of play,
// and the item timers' bars and boost length.
#include "tests/support/world_fixture.h"

#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"
#include "progression/infoPlayer.h"
#include "race/countDownTimeItem.h"
#include "race/eventItemBoxing.h"
#include "race/eventItemSpeed.h"
#include "race/eventLoadItem.h"
#include "values/tags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace pw;
using pw::test::WorldFixture;

namespace {

// Places pickups over `anchors` anchors and returns, anchor by anchor, the tag of the pickup it got ("" for
// none, "+" when it got more than one).
std::vector<std::string> placeOnce(std::uint64_t seed, int anchors, int gloves) {
    // Each call has a world of its own, so the layout depends on the seed and the counts alone.
    WorldFixture w(seed);
    auto& res = w.engine.resources();
    // The templates set nothing but a tag, because the tag is all that the result reports.
    res.registerTemplate("Test/Speed", [](Object& root) { root.setTag(tag::itemSpeed); });
    res.registerTemplate("Test/Boxing", [](Object& root) { root.setTag(tag::itemBoxing); });
    Object& level = w.create("Pickups");
    for (int i = 0; i < anchors; ++i) w.create("Anchor", level).transform().setLocalPosition(Vec3(0, 0, 4.0f * i));
    auto& items = level.addComponent<eventLoadItem>();
    items.prbItemSpeed = "Test/Speed";
    items.prbItemBoxing = "Test/Boxing";
    items.countItemBoxing = gloves;
    items.Item = Ref<Transform>(level.transform());
    // The pickups are placed during this step, so the template names, the glove count and the
    // parent must be set before it.
    w.step();
    EXPECT_EQ(items.countItem, anchors);
    std::vector<std::string> got;
    for (int i = 0; i < anchors; ++i) {
        Transform* a = level.transform().child(i);
        if (a->childCount() == 1) {
            got.push_back(a->child(0)->object().tag());
            // The templates leave their root at the origin, so a pickup that is not at zero under
            // its anchor was moved by the placement.
            EXPECT_EQ(a->child(0)->localPosition(), Vec3(0)) << "keeps the template's local placement";
        } else {
            got.push_back(a->childCount() == 0 ? "" : "+");
        }
    }
    return got;
}

// Builds the timers with their two bars and hands the bars back through the pointer references;
// the world owns them. The boost length is worked out by the end of the step, so a caller must set
// the bought time first.
countDownTimeItem& addTimers(WorldFixture& w, float timeSpeed, float timeBoxing, UiImage*& speed, UiImage*& boxing) {
    Object& o = w.create("ItemTimers");
    auto& t = o.addComponent<countDownTimeItem>();
    t.timeSpeedNormal = timeSpeed;
    t.timeItemBoxing = timeBoxing;
    speed = &w.create("Speed", o).addComponent<UiImage>();
    boxing = &w.create("Boxing", o).addComponent<UiImage>();
    // The bars start empty, so a fill seen later comes from eventFilled.
    speed->fillAmount = boxing->fillAmount = 0;
    t.imgItemSpeed = Ref<UiImage>(speed);
    t.imgItemBoxing = Ref<UiImage>(boxing);
    w.step();
    return t;
}

} // namespace

TEST(PickupPlacement, EveryAnchorGetsOnePickupAndTheFirstDrawnGetGloves) {
    struct Case {
        int anchors, gloves, expectGloves;
    };
    // Gloves are capped by the anchors: 3 anchors with 5 gloves give 3 gloves and no speed pickup,
    // and 0 anchors give nothing at all.
    for (Case c : {Case{6, 2, 2}, Case{6, 0, 0}, Case{3, 5, 3}, Case{1, 1, 1}, Case{0, 2, 0}}) {
        SCOPED_TRACE("anchors " + std::to_string(c.anchors) + " gloves " + std::to_string(c.gloves));
        auto got = placeOnce(7, c.anchors, c.gloves);
        int gloves = 0, speeds = 0;
        for (auto& tag : got) {
            gloves += tag == "itemBoxing";
            speeds += tag == "itemSpeed";
        }
        EXPECT_EQ(gloves, c.expectGloves);
        // An empty anchor and one with several pickups count as neither kind, so either would make
        // a sum fall short.
        EXPECT_EQ(speeds, c.anchors - c.expectGloves);
    }
}

TEST(PickupPlacement, ARebuiltLevelDrawsTheGlovesAnchorsAfresh) {
    std::set<std::vector<std::string>> layouts;
    // Two gloves over six anchors can lie in 15 ways; the twelve seeds must give at least five of
    // them.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) layouts.insert(placeOnce(seed, 6, 2));
    EXPECT_GT(layouts.size(), 4u) << "the gloves should not always land on the same anchors";
}

TEST(PickupTouch, RacersHideAPickupForTwoSecondsOtherCollidersDoNot) {
    WorldFixture w;
    Object& speed = w.create("Speed");
    auto& onSpeed = speed.addComponent<eventItemSpeed>();
    Object& glove = w.create("Glove");
    auto& onGlove = glove.addComponent<eventItemBoxing>();
    auto collider = [&](const char* tag) -> Collider& {
        Object& o = w.create(tag);
        o.setTag(tag);
        return o.addComponent<BoxCollider>(Vec3(0.5f));
    };
    Collider& plank = collider("brick");
    Collider& player = collider("Player");
    Collider& rival = collider("ai");
    w.step();
    // The handlers are called directly and the pickups have no collider of their own, so only the
    // tag of the other collider decides.
    onSpeed.onTriggerEnter(plank);
    onGlove.onTriggerEnter(plank);
    EXPECT_TRUE(speed.activeSelf());
    EXPECT_TRUE(glove.activeSelf());
    onSpeed.onTriggerEnter(player);
    // The player touches one pickup and a rival the other, which covers both racer tags.
    onGlove.onTriggerEnter(rival);
    EXPECT_FALSE(speed.activeSelf());
    EXPECT_FALSE(glove.activeSelf());
    // 1.95 s and then 0.1 s more enclose the two seconds. The wait has to go on although the
    // pickup's object is inactive.
    w.stepSeconds(1.95f);
    EXPECT_FALSE(speed.activeSelf());
    EXPECT_FALSE(w.logged("SHOWLAI"));
    w.stepSeconds(0.1f);
    EXPECT_TRUE(speed.activeSelf());
    EXPECT_TRUE(glove.activeSelf());
    EXPECT_TRUE(w.logged("SHOWLAI"));
}

TEST(ItemTimers, TheSpeedBoostLastsTheBaseTimePlusTheBoughtTime) {
    infoPlayer::saveTimeItemSpeed = 1.5f;
    WorldFixture w;
    UiImage *speed = nullptr, *boxing = nullptr;
    auto& t = addTimers(w, 4, 2, speed, boxing);
    // The value is static and outlives this world, so it is put back; the timer has already taken
    // 4 + 1.5 = 5.5.
    infoPlayer::saveTimeItemSpeed = 0;
    EXPECT_FLOAT_EQ(t.timeItemSpeed, 5.5f);
    // Both bars drain together, each over its own length.
    t.eventFilled(0);
    t.eventFilled(1);
    w.stepSeconds(1);
    // One second of 5.5 leaves about 0.82 of the speed bar, and one second of 2 leaves half of the
    // boxing bar.
    EXPECT_NEAR(speed->fillAmount, 1 - 1 / 5.5f, 0.01f);
    EXPECT_NEAR(boxing->fillAmount, 0.5f, 0.01f);
    // After buying more time the bar drains over the new length.
    t.timeItemSpeed = 10;
    // The speed bar is still draining here, and the new call starts it again from full: 5 of 10
    // seconds leave half. The boxing bar has had 6 seconds by then for its 2, so it is empty and
    // its flag is down.
    t.eventFilled(0);
    w.stepSeconds(5);
    EXPECT_NEAR(speed->fillAmount, 0.5f, 0.01f);
    EXPECT_TRUE(t.isCoundownSpeed);
    EXPECT_EQ(boxing->fillAmount, 0);
    EXPECT_FALSE(t.isCoundownBoxing);
    // Any other id does nothing.
    t.eventFilled(3);
    EXPECT_EQ(boxing->fillAmount, 0);
    EXPECT_FALSE(t.isCoundownBoxing);
}

TEST(ItemTimers, ABarWithNoLengthEmptiesAtOnceInsteadOfDividingByIt) {
    WorldFixture w;
    UiImage *speed = nullptr, *boxing = nullptr;
    // A zero and a negative length are both covered, one on each bar.
    auto& t = addTimers(w, 0, -1, speed, boxing);
    t.eventFilled(0);
    t.eventFilled(1);
    w.stepSeconds(0.1f);
    EXPECT_EQ(speed->fillAmount, 0);
    EXPECT_EQ(boxing->fillAmount, 0);
    EXPECT_FALSE(t.isCoundownSpeed);
    EXPECT_FALSE(t.isCoundownBoxing);
}
