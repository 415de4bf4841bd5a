/*
 * Keeps one shared catalogue alive across scene loads and looks up race plank templates by skin
 * id.
 */
#include "progression/allProductShop.h"

void allProductShop::awake() {
    // A false return leaves Instance as it was.
    if (!object().dontDestroyOnLoad("allProductShop")) return;
    Instance = pw::Ref<allProductShop>(this);
}

const std::string& allProductShop::plankTemplate(int idPanel) const {
    static const std::string none;
    if (allPanelWoods.empty()) return none;
    if (idPanel < 0 || idPanel >= static_cast<int>(allPanelWoods.size())) idPanel = 0;
    return allPanelWoods[static_cast<std::size_t>(idPanel)].prbPanelBridge;
}
