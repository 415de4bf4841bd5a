#pragma once
// The racer's small hand-built race (RacerScene) with what opponents need besides: the game's opponent
// templates, the finish target, a rank board of eight rows, three flag textures, and a helper that puts one
// started path-finding opponent on the course. The player's racer stands still far behind (its place is
// all the opponents read of it).
//
//   OpponentScene s;
//   s.island({0, 0, 0}, {10, 40});
//   aiScript& ai = s.opponent({0, 0, 2}, 5);  // five planks on its back
//   s.go();

#include "race/ItemRank.h"
#include "tests/support/racer_scene.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/ui/widgets.h"
#include "race/loadLevel.h"
#include "scenes/content.h"

#include <memory>
#include <string>

namespace pw::test {

struct OpponentScene : RacerScene {
    loadLevel* board = nullptr;
    Transform* finish = nullptr; // the finish target, GameManager.posTaget
    Transform* slots = nullptr;

    explicit OpponentScene(Vec3 finishAt = Vec3(0, 0, 100)) {
        Engine& e = w.engine;
        content::registerOpponentTemplates(e);
        e.resources().registerTemplate("Level/Level1", [](Object&) {});
        infoPlayer::listFlagTexture2d.clear();
        infoPlayer::listFlagSpriteObj.clear();
        for (int i = 0; i < 3; ++i) {
            auto img = std::make_shared<Image>();
            infoPlayer::listFlagTexture2d.push_back(img);
            infoPlayer::listFlagSpriteObj.push_back(img);
        }
        Object& target = w.create("posTaget");
        target.transform().setPosition(finishAt);
        finish = &target.transform();
        level->posTaget = Ref<Transform>(finish);

        Object& builder = w.create("LevelBuilder");
        Object& rows = w.create("ListRank", builder);
        for (int i = 0; i < 8; ++i) {
            Object& row = w.create("Row" + std::to_string(i), rows);
            auto& item = row.addComponent<ItemRank>();
            item.txtName = Ref<UiText>(w.create("Name", row).addComponent<UiText>());
            item.txtCoint = Ref<UiText>(w.create("Coins", row).addComponent<UiText>());
            row.setActive(false);
        }
        board = &builder.addComponent<loadLevel>();
        board->listRank = Ref<Transform>(rows.transform());
        board->allAi = content::opponentTemplates();
        slots = &w.create("Slots").transform();
        // The player's racer only marks the player's place here: it stands still, far behind the field.
        racer->setEnabled(false);
        racer->transform().setPosition(Vec3(0, 0, -50));
        w.step();
    }

    // A started path-finding opponent standing at `at` with `planks` on its back, running 6 and 9.
    aiScript& opponent(Vec3 at, int planks = 0, const std::string& templ = "AI/Opponent0") {
        Object& slot = w.create("Slot", slots->object());
        slot.transform().setPosition(at);
        Object* o = w.engine.resources().instantiate(templ, &slot.transform());
        auto* ai = o->getComponent<aiScript>();
        ai->speedNormal = 6;
        ai->speedFast = 9;
        ai->setEnabled(true);
        w.step();
        for (int i = 0; i < planks; ++i) ai->carryWoodPanels();
        return *ai;
    }

    [[nodiscard]] static Collider& colliderOf(aiScript& ai) { return *ai.coliderAi.get(); }
    [[nodiscard]] int rankRows() const {
        int n = 0;
        for (Transform* row : board->listRank->children()) n += row->object().activeSelf();
        return n;
    }
    [[nodiscard]] std::string rowText(int row, const char* part) const {
        return board->listRank->child(row)->find(part)->object().getComponent<UiText>()->text;
    }
};

} // namespace pw::test
