/*
 * Builds the shop page that linkShop::idShop asks for, then serves the tiles' presses. At start it
 * creates one tile per id, writes each tile's id and state, and puts the single tick on the
 * selected one. A pressed tile calls back through Instance to swap the preview and move the tick.
 * The tick's parent tells which tile is selected, and both tile types depend on that. The coin
 * label and the random button are refreshed by explicit calls, not by watching the balance.
 */
#include "progression/loadItemShop.h"

#include "platform/core/resources.h"
#include "progression/allProductShop.h"
#include "progression/infoPlayer.h"
#include "progression/itemProductCharacter.h"
#include "progression/itemProductPanel.h"
#include "progression/linkShop.h"
#include "race/loadingGame.h"
#include "race/soundManager.h"

#include <algorithm>

using namespace pw;

namespace {
bool owned(int id) {
    const auto& all = infoPlayer::arlCharacter;
    return std::find(all.begin(), all.end(), id) != all.end();
}
} // namespace

void loadItemShop::start() {
    // Set before the tiles exist, as their select handlers find the shop through Instance and give
    // up without it.
    Instance = Ref<loadItemShop>(this);
    const bool planks = linkShop::idShop != 0;
    if (Object* p = panelShopPanel.get()) p->setActive(planks);
    if (Object* p = panelShopCharacter.get()) p->setActive(!planks);
    if (planks) {
        loadProductPanel();
    } else {
        updateBtnRandomCharacter();
        loadProductCharacter();
        // Must follow the tile creation: with no child at that index the scroll position stays as
        // it was.
        scrollToCharacter(shownCharacter());
    }
    // Both previews, whatever the page: the stage shows the racer as it will run.
    loadShowDetailPanel(shownPanel());
    loadShowDetailCharacter(shownCharacter());
    updateCoint();
}

void loadItemShop::backLobly() {
    playClick();
    if (auto* lg = loadingGame::Instance.get()) lg->waitLoadingSecene("Lobly");
}

// --- Tiles

Object* loadItemShop::createTile(const std::string& prb, Transform* parent, const ImagePtr& icon) {
    Object* tile = engine().resources().instantiate(prb, parent);
    if (!tile) return nullptr;
    // The icon goes on the tile's first child, not on the tile itself. A null icon is written too
    // and replaces the template's picture.
    if (Transform* first = tile->transform().child(0))
        if (auto* img = first->object().getComponent<UiImage>()) img->sprite = icon;
    return tile;
}

// Tiles are made in id order, so that child k of the parent stands for character k;
// updateProductCharacter and scrollToCharacter rely on this match.
void loadItemShop::loadProductCharacter() {
    auto* shop = allProductShop::Instance.get();
    const int selected = shownCharacter();
    for (int i = 0; i < allProductCharacter; ++i) {
        ImagePtr icon;
        if (shop && i < static_cast<int>(shop->allCharacterShop.size()))
            icon = shop->allCharacterShop[static_cast<std::size_t>(i)].iconItemCharacter;
        Object* tile = createTile(prbItemProductCharacter, parentProductCharacter.get(), icon);
        if (!tile) return;
        itemProductCharacter = Ref<Object>(tile);
        auto* item = tile->getComponent<::itemProductCharacter>();
        if (!item) continue;
        item->id = i;
        if (owned(i)) item->state = 1;
        if (i == selected) {
            // No tick spot is passed, so a tick made here keeps the template's own place on the
            // tile.
            moveTick(tile->transform(), nullptr);
            // Set after the ownership test, so a tile that is both owned and selected ends at 2.
            item->state = 2;
        }
    }
}

void loadItemShop::loadProductPanel() {
    auto* shop = allProductShop::Instance.get();
    const int selected = shownPanel();
    for (int i = 0; i < allProductPanel; ++i) {
        ImagePtr icon;
        int levelOpen = 0;
        if (shop && i < static_cast<int>(shop->allPanelWoods.size()))
            icon = shop->allPanelWoods[static_cast<std::size_t>(i)].iconItemPanel;
        // A skin past the end of levelOpenPanel keeps level 0, which a new player at level 0
        // already meets.
        if (shop && i < static_cast<int>(shop->levelOpenPanel.size()))
            levelOpen = shop->levelOpenPanel[static_cast<std::size_t>(i)];
        Object* tile = createTile(prbItemProductPanel, parentProductPanel.get(), icon);
        if (!tile) return;
        itemProductPanel = Ref<Object>(tile);
        auto* item = tile->getComponent<::itemProductPanel>();
        if (!item) continue;
        item->id = i;
        item->levelOpen = levelOpen;
        if (i == selected) {
            moveTick(tile->transform(), nullptr);
            item->state = 2;
        }
    }
}

void loadItemShop::updateProductCharacter(int indexNew) {
    Transform* parent = parentProductCharacter.get();
    if (!parent) return;
    for (int k = 0; k < parent->childCount(); ++k) {
        childItem = Ref<Object>(parent->child(k)->object());
        auto* item = childItem->getComponent<::itemProductCharacter>();
        if (item && owned(k)) {
            // The previously selected tile drops to 1 here as well. This loop has to finish before
            // the new tile is selected, or it would reset that tile's 2 to 1.
            item->state = 1;
            item->updateState();
        }
    }
    scrollToCharacter(indexNew);
    // Goes through the same handler as a press, so the choice is stored, the preview changes and
    // the click sounds.
    if (Transform* t = parent->child(indexNew))
        if (auto* item = t->object().getComponent<::itemProductCharacter>()) item->eventSelectCharacter();
}

void loadItemShop::updateBtnRandomCharacter() {
    // A balance equal to the price is enough: at a price of 500, 500 coins enable the button and
    // 499 do not.
    if (auto* b = btnRandomCharacter.get()) b->interactable = infoPlayer::cointPlayer >= priceCharacter;
}

void loadItemShop::updateCoint() {
    if (auto* t = txtCoint.get()) t->text = std::to_string(infoPlayer::cointPlayer);
}

// --- Scrolling

float loadItemShop::scrollPosition(int s, int n) {
    // An empty list reads as the top, which also avoids a division by zero. With n = 8, tile 0
    // gives 1, tile 3 gives 1 - 3.3 / 8 = 0.5875 and tile 7 gives 0.0375. With n = 12, tile 11
    // gives about -0.008, which is clamped to 0.
    if (n <= 0) return 1;
    // Past about ten tiles the rule would ask for less than the bottom: the bottom is as far as it goes.
    return std::clamp(1.0f - 1.1f * static_cast<float>(s) / static_cast<float>(n), 0.0f, 1.0f);
}

void loadItemShop::scrollToCharacter(int index) {
    auto* view = scrollCharacter.get();
    Transform* parent = parentProductCharacter.get();
    if (!view || !parent) return;
    Transform* tile = parent->child(index);
    if (!tile) return;
    // The tiles' own parent is what the view scrolls, or the view's content when it holds them.
    const Transform* content = view->content ? &view->content->transform() : parent;
    view->verticalNormalizedPosition = scrollPosition(tile->siblingIndex(), content->childCount());
}

// --- The tick

bool loadItemShop::holdsTick(const Transform& tile) const {
    // Before the first moveTick there is no tick, so no tile holds it and a press on any tile goes
    // through.
    const Object* tick = instanceIconTick.get();
    return tick && tick->transform().parent() == &tile;
}

Transform* loadItemShop::tickHolder() const {
    const Object* tick = instanceIconTick.get();
    return tick ? tick->transform().parent() : nullptr;
}

void loadItemShop::moveTick(Transform& tile, const Transform* posTick) {
    Object* tick = instanceIconTick.get();
    if (!tick) {
        // Made in place: the template sits where a tile's tick spot is.
        tick = engine().resources().instantiate(iconTick, &tile);
        if (!tick) return;
        instanceIconTick = Ref<Object>(tick);
    } else {
        // The one tick is moved rather than copied, which is what keeps a single tile marked.
        tick->transform().setParent(&tile);
    }
    if (posTick) tick->transform().setPosition(posTick->position());
}

// --- Previews

void loadItemShop::loadShowDetailCharacter(int id) {
    Transform* models = parentPosPrbCharacter.get();
    if (!models) return;
    // Shows one model and hides its siblings; an id with no model behind it hides them all.
    for (int i = 0; i < models->childCount(); ++i) models->child(i)->object().setActive(i == id);
}

void loadItemShop::loadShowDetailPanel(int id) {
    // Comes before the checks, so an id outside the catalogue leaves the places empty instead of
    // showing the previous skin.
    removePanel();
    auto* shop = allProductShop::Instance.get();
    Transform* places = parentPosPrbPanel.get();
    if (!shop || !places || id < 0 || id >= static_cast<int>(shop->allPanelWoods.size())) return;
    const std::string& prb = shop->allPanelWoods[static_cast<std::size_t>(id)].prbPanelBridgeShop;
    for (Transform* place : places->children()) engine().resources().instantiate(prb, place);
}

void loadItemShop::removePanel() {
    Transform* places = parentPosPrbPanel.get();
    if (!places) return;
    // Destruction waits for the end of the frame: a copy made earlier in this frame (two tiles tapped in
    // one frame) is still a child, so every live copy goes, not only the first child.
    for (Transform* place : places->children())
        for (Transform* copy : place->children())
            if (!copy->object().isDestroyed()) copy->object().destroy();
}

// --- The stored choices

int loadItemShop::shownCharacter() const {
    const int id = infoPlayer::idCharacterPlayer;
    // With 8 tiles, a stored 8 or -1 is shown as 0. The stored value and the mirror are not
    // rewritten.
    return id >= 0 && id < allProductCharacter ? id : 0;
}

int loadItemShop::shownPanel() const {
    const int id = infoPlayer::idPanelBridge;
    return id >= 0 && id < allProductPanel ? id : 0;
}
