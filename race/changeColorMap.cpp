/*
 * Turns the level number into a slot of `process`, and the theme id stored there into pictures on
 * the shared materials. eventChangeColor advances and saves the slot, then passes the id to
 * setTexture through idColor; changeBgProcess reads the same slot for the progress bar. Both reach
 * a theme through ingredient, so its pictures are decoded on first use.
 */
#include "race/changeColorMap.h"

#include "platform/render/renderer.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "progression/profile_keys.h"
#include "race/eventProcess.h"

#include <utility>

using namespace pw;

// Registered at creation as well as at start: the level build and the progress bar use it in their own
// start steps, and the play scene's start order must not matter.
void changeColorMap::awake() { Instance = Ref<changeColorMap>(this); }
void changeColorMap::start() { Instance = Ref<changeColorMap>(this); }

void changeColorMap::eventChangeColor() {
    const int level = infoPlayer::levelPlayer;
    // loadedColorMap remembers the level that last moved the slot, so rebuilding that level does
    // not move it again. With 3 slots, reaching level 10 at slot 2 wraps to slot 0, and a retry of
    // level 10 stays there.
    if (level != 0 && level % 5 == 0 && level != infoPlayer::loadedColorMap) {
        auto together = Preferences::batch();
        Preferences::setInt(key::loadedColorMap, level);
        infoPlayer::loadedColorMap = level;
        const int slots = static_cast<int>(process.size());
        int next = infoPlayer::idColorMap < slots - 1 ? infoPlayer::idColorMap + 1 : 0;
        Preferences::setInt(key::idColorMap, next);
        infoPlayer::idColorMap = Preferences::getInt(key::idColorMap, 0);
    }
    if (process.empty()) return;
    int slot = infoPlayer::idColorMap;
    if (slot < 0 || slot >= static_cast<int>(process.size())) slot = 0;
    idColor = process[static_cast<std::size_t>(slot)];
    setTexture();
}

const ingredientMap* changeColorMap::ingredient(int id) {
    if (id < 0 || id >= static_cast<int>(ingredientMaps.size())) return nullptr;
    ingredientMap& m = ingredientMaps[static_cast<std::size_t>(id)];
    // The exchange empties the member before the decoder runs, so each theme is decoded at most
    // once.
    if (m.decode) std::exchange(m.decode, nullptr)(m);
    return &m;
}

void changeColorMap::setTexture() {
    const ingredientMap* found = ingredient(idColor);
    if (!found) return;
    const ingredientMap& theme = *found;
    for (const char* prop : {"_MainTex", "_EmissionMap"}) {
        if (materialGroundTop) materialGroundTop->setTexture(prop, theme.groundTop);
        if (materiaGroundlBot) materiaGroundlBot->setTexture(prop, theme.groundBot);
        if (water) water->setTexture(prop, theme.water);
    }
    // A theme without a sky leaves the current one in place.
    if (auto* r = engine().findSubsystem<Renderer>(); r && theme.sky) r->settings().sky = theme.sky;
}

void changeColorMap::changeBgProcess() {
    auto* bar = eventProcess::Instance.get();
    if (!bar || process.empty()) return;
    const int slots = static_cast<int>(process.size());
    int now = std::clamp(infoPlayer::idColorMap, 0, slots - 1);
    // The last slot is followed by slot 0, as in eventChangeColor; a single slot gives both ends
    // the same picture.
    int next = now + 1 < slots ? now + 1 : 0;
    auto picture = [&](int slot) -> ImagePtr {
        const ingredientMap* m = ingredient(process[static_cast<std::size_t>(slot)]);
        return m ? m->imgBgProcess : nullptr;
    };
    if (auto* img = bar->bgProcessFirst.get()) img->sprite = picture(now);
    if (auto* img = bar->bgProcessLast.get()) img->sprite = picture(next);
}
