#pragma once
// A small play scene for the race-flow tests: the panels, the progress bar, the theme list, the level
// anchor with tiny level templates, and a fresh profile mirror for every test.

#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "progression/infoPlayer.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "tests/support/profile_mirror.h"
#include "tests/support/world_fixture.h"

#include <string>

namespace racetest {

// The level anchor's current level: its last child (the first may still be dying this frame).
class LevelMark : public pw::Component {
public:
    static inline int built = 0;
    static inline int siblingsAtAwake = -1; // other levels under the anchor when this one woke
    void awake() override {
        ++built;
        siblingsAtAwake = object().transform().parent() ? object().transform().parent()->childCount() - 1 : -1;
    }
};

struct RaceWorld : pw::test::WorldFixture {
    RaceWorld() {
        pw::test::resetProfileMirror();
        LevelMark::built = 0;
        LevelMark::siblingsAtAwake = -1;
        for (int n = 1; n <= 50; ++n)
            engine.resources().registerTemplate("Level/Level" + std::to_string(n),
                                                [](pw::Object& root) { root.addComponent<LevelMark>(); });
    }

    // Four panels (lobby, race, result, lose) and a progress bar under a panel switch.
    hideShowPanel& addPanels() {
        auto& o = create("Panels");
        auto& p = o.addComponent<hideShowPanel>();
        for (const char* n : {"Lobby", "Race", "Result", "Lose"}) {
            auto& panel = create(n, o);
            panel.setActive(false);
            p.panelGame.emplace_back(panel);
        }
        p.process = pw::Ref<pw::Object>(create("Progress", o));
        return p;
    }

    loadLevel& addLevelBuilder() {
        auto& o = create("LevelBuilder");
        auto& anchor = create("PosLevel", o);
        auto& board = create("ListRank", o);
        for (int i = 0; i < 4; ++i) {
            auto& row = create("Row" + std::to_string(i), board);
            auto& item = row.addComponent<ItemRank>();
            item.txtCoint = pw::Ref<pw::UiText>(create("Coins", row).addComponent<pw::UiText>());
            item.txtName = pw::Ref<pw::UiText>(create("Name", row).addComponent<pw::UiText>());
            item.imgFlag = pw::Ref<pw::UiImage>(create("Flag", row).addComponent<pw::UiImage>());
        }
        auto& lv = o.addComponent<loadLevel>();
        lv.posLevel = pw::Ref<pw::Transform>(anchor.transform());
        lv.listRank = pw::Ref<pw::Transform>(board.transform());
        return lv;
    }

    // The level object currently under the anchor (the newest child).
    [[nodiscard]] static std::string currentLevel(loadLevel& lv) {
        pw::Transform* a = lv.posLevel.get();
        if (!a || a->childCount() == 0) return "";
        return a->child(a->childCount() - 1)->object().name();
    }
};

} // namespace racetest
