#pragma once
// The shop scene's controller. It opens on the page the lobby chose (linkShop), creates that page's tiles
// from the profile - locked, owned or selected, the tick on the selected one - and keeps the two 3D
// previews (the selected character, the selected plank skin) and the coin counter up to date.
// Talks to: allProductShop, loadingGame; the profile: infoPlayer::arlCharacter, cointPlayer,
//   idCharacterPlayer, idPanelBridge.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

#include <string>

class loadItemShop : public pw::Component {
public:
    static inline pw::Ref<loadItemShop> Instance;

    pw::Ref<pw::Object> panelShopPanel, panelShopCharacter;
    int allProductPanel = 0, allProductCharacter = 0;
    std::string prbItemProductPanel, prbItemProductCharacter; // tile templates
    pw::Ref<pw::Transform> parentProductPanel, parentProductCharacter;
    pw::Ref<pw::Object> itemProductPanel, itemProductCharacter; // the tile created last
    std::string iconTick;                                       // template of the tick mark
    pw::Ref<pw::Object> instanceIconTick;
    pw::Ref<pw::UiScrollView> scrollCharacter;
    pw::Ref<pw::Transform> parentPosPrbPanel;     // each child holds one copy of the skin's preview
    pw::Ref<pw::Transform> parentPosPrbCharacter; // child k is character k's preview model
    pw::Ref<pw::UiText> txtCoint;
    int priceCharacter = 0;
    int cointVideo = 0;
    pw::Ref<pw::UiButton> btnRandomCharacter;
    pw::Ref<pw::Object> childItem;

    void start() override;

    void backLobly();
    void loadProductCharacter();
    void loadProductPanel();
    void loadShowDetailCharacter(int id);
    void loadShowDetailPanel(int id);
    void removePanel();
    // After a character was unlocked: every owned tile unlocks, the list scrolls to the new one and it is
    // selected.
    void updateProductCharacter(int indexNew);
    void updateBtnRandomCharacter();
    void updateCoint();

    // The scroll position that brings the tile at sibling index s of n into view: 1 at the top, 0 at the
    // bottom.
    [[nodiscard]] static float scrollPosition(int s, int n);
    void scrollToCharacter(int index);

    // The tick: on `tile` or not, which tile holds it, and moving it onto a tile at `posTick`.
    [[nodiscard]] bool holdsTick(const pw::Transform& tile) const;
    [[nodiscard]] pw::Transform* tickHolder() const;
    void moveTick(pw::Transform& tile, const pw::Transform* posTick);

    // The stored choices as the shop shows them: an id with no tile behind it reads as the first, as the
    // race falls back to the first look and skin.
    [[nodiscard]] int shownCharacter() const;
    [[nodiscard]] int shownPanel() const;

private:
    pw::Object* createTile(const std::string& prb, pw::Transform* parent, const pw::ImagePtr& icon);
};
