/*
 * Stores the requested shop id in linkShop, then asks loadingGame to load the scene.
 */
#include "progression/eventLoadSceneShop.h"

#include "progression/linkShop.h"
#include "race/loadingGame.h"
#include "race/soundManager.h"

void eventLoadSceneShop::loadShop(int id) {
    playClick();
    linkShop::idShop = id;
    if (auto* lg = loadingGame::Instance.get()) lg->waitLoadingSecene("Shop");
}
