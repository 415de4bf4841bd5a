#pragma once
// A small lobby for the economy's tests: the race start controller with its coin counter, and builders for
// each economy component with plain objects in place of the authored UI, so every number is the test's own.
//
//   Economy e;
//   auto& bonus = e.upgrades({{0, 100}, {2, 200}}, {{50}});
//   e.coins(100);
//   e.start->eventBonusTimeSpeed();

#include "tests/support/profile_mirror.h"
#include "tests/support/racer_scene.h" // audioCount, RacerScene
#include "tests/support/world_fixture.h"

#include "core/playGame.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "progression/eventCheckBonus.h"
#include "progression/infoPlayer.h"

#include <string>
#include <vector>

namespace pw::test {

struct Economy {
    WorldFixture w;
    playGame* start = nullptr;
    UiText* coinCounter = nullptr;

    Economy() {
        resetProfileMirror();
        auto& pgObj = w.create("Level");
        start = &pgObj.addComponent<playGame>();
        coinCounter = &w.create("Coins").addComponent<UiText>();
        start->txtCoint = Ref<UiText>(coinCounter);
    }

    template <class T> T& add(const std::string& name, Object* parent = nullptr) {
        return w.create(name, parent ? &parent->transform() : nullptr).addComponent<T>();
    }

    // Sets the balance as a stored profile would have it.
    void coins(int n) {
        Preferences::setInt("cointPlayer", n);
        infoPlayer::cointPlayer = n;
    }

    eventCheckBonus& upgrades(std::vector<priceBonusTimeSpeed> time, std::vector<priceBonusPanel> planks) {
        auto& b = add<eventCheckBonus>("Upgrades");
        b.bonusTime = std::move(time);
        b.bonusPanel = std::move(planks);
        b.txtLevelBonusTime = Ref<UiText>(add<UiText>("LevelTime"));
        b.txtCointBonusTime = Ref<UiText>(add<UiText>("PriceTime"));
        b.txtLevelBonusPanel = Ref<UiText>(add<UiText>("LevelPanel"));
        b.txtCointBonusPanel = Ref<UiText>(add<UiText>("PricePanel"));
        b.btnBonusTime = Ref<UiButton>(add<UiButton>("BuyTime"));
        b.btnBonusPanel = Ref<UiButton>(add<UiButton>("BuyPanel"));
        w.step(); // started: the panel is registered and drawn
        return b;
    }
};

} // namespace pw::test
