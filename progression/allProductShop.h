#pragma once
// The catalogue of characters and plank skins; it survives scene loads so the lobby, the races and the
// shop all read one list.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"
#include "platform/core/resources.h"

#include <string>
#include <vector>

struct panelWoods {
    pw::ImagePtr iconItemPanel;
    std::string prbPanelBridgeShop; // template of the shop preview
    std::string prbPanelBridge;     // template of one plank in races
};

struct character {
    pw::ImagePtr iconItemCharacter;
};

class allProductShop : public pw::Component {
public:
    static inline pw::Ref<allProductShop> Instance;

    std::vector<panelWoods> allPanelWoods;
    std::vector<character> allCharacterShop;
    std::vector<int> levelOpenPanel;

    void awake() override;
    // The race plank template of a skin; the first skin's when the id is out of the table.
    [[nodiscard]] const std::string& plankTemplate(int idPanel) const;
};
