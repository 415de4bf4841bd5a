// The scenes by name and the shared theme materials.
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/physics_world.h"
#include "progression/allProductShop.h"
#include "progression/gameSettings.h"
#include "progression/infoPlayer.h"
#include "progression/linkShop.h"
#include "race/AdsManager.h"
#include "race/init.h"
#include "race/loadingGame.h"
#include "scenes/content.h"
#include "scenes/ui_kit.h"
#include "values/catalog.h"

using namespace pw;

namespace content {

// Puts the game's content in the engine's hands. registerContent registers the templates and
// scenes by name, then sets the collision layers, input scales and master volume, so it has to run
// before a scene is loaded. The first scene creates the profile, catalogue and loading screen, and
// backToLobby uses the loading object to tell whether that has happened. The catalogue stores
// template names as plain strings, which have to match the names the templates are registered
// under.
void buildPlayScene(Engine& e);
void buildShopScene(Engine& e);

// Built on the first call and shared from then on: level pieces hold these same materials, so a
// change to one shows on everything that uses it.
ThemeMaterials& themeMaterials() {
    static ThemeMaterials m{makeMaterial(Vec3(1)), makeMaterial(Vec3(1)), makeMaterial(Vec4(0.35f, 0.75f, 0.95f, 1))};
    return m;
}

namespace {

void buildCatalogue(Object& profile) {
    auto& shop = profile.addComponent<allProductShop>();
    auto& res = profile.engine().resources();
    for (auto& s : catalog().skins) {
        panelWoods w;
        w.iconItemPanel = res.image("planks/icon_" + std::to_string(s.index));
        // Plank templates are registered by position in the skin list, while this name uses the
        // skin's own index. The two must agree: the skin at position 3 needs index 3.
        w.prbPanelBridge = "Plank/Skin" + std::to_string(s.index);
        w.prbPanelBridgeShop = "PlankShop/Skin" + std::to_string(s.index);
        shop.allPanelWoods.push_back(w);
        // Parallel to allPanelWoods: entry n is the opening level of plank n, so both lists must
        // grow together.
        shop.levelOpenPanel.push_back(s.openLevel);
    }
    for (std::size_t i = 0; i < catalog().looks.size(); ++i)
        shop.allCharacterShop.push_back(character{res.image("characters/icon_" + std::to_string(i))});
}

// The loading screen's panels belong to its surviving object, so they stay up across the scene change.
void buildLoadingScreen(Engine& e) {
    Object& root = canvas(e, "Loading", 100);
    auto& lg = root.addComponent<loadingGame>();
    lg.timeLoading = tuning().timeLoading;
    // Builds one hidden full-screen panel and returns it with its bar, for loadingGame to hold.
    // The flag only picks the title size, 160 or 120.
    auto makePanel = [&](const char* name, bool first) {
        auto& bg = panel(root, name, Anchor::fill(), {0, 0}, {0, 0}, Vec4(0.16f, 0.55f, 0.92f, 1), 0);
        bg.raycastTarget = true;
        text(bg.object(), "Title", Anchor::center(), {0, 260}, {1000, 220}, "PLANKWAY", first ? 160 : 120, Vec4(1));
        image(bg.object(), "Track", Anchor::center(), {0, -120}, {760, 60}, "ui/bar_bg").preserveAspect = false;
        auto& fill = image(bg.object(), "Fill", Anchor::center(), {0, -120}, {760, 60}, "ui/bar_fill");
        fill.preserveAspect = false;
        fill.fill = UiImage::Fill::Horizontal;
        fill.fillAmount = 0;
        text(bg.object(), "Label", Anchor::center(), {0, -220}, {800, 100}, Key("loading"), 60, Vec4(1));
        bg.object().setActive(false);
        return std::pair<Object*, UiImage*>(&bg.object(), &fill);
    };
    auto [later, laterFill] = makePanel("PanelLoading", false);
    auto [first, firstFill] = makePanel("PanelLoadingFirst", true);
    lg.panelLoading = Ref<Object>(later);
    lg.imgLoading = Ref<UiImage>(laterFill);
    lg.panelLoadingFirst = Ref<Object>(first);
    lg.imgLoadingFirst = Ref<UiImage>(firstFill);
}

void buildFirstScene(Engine& e) {
    Object& profile = e.create("Profile");
    profile.addComponent<infoPlayer>().allCharacter = static_cast<int>(catalog().looks.size());
    profile.addComponent<gameSettings>();
    buildCatalogue(e.create("Catalogue"));
    e.create("ShopLink").addComponent<linkShop>();
    buildLoadingScreen(e);
    e.create("AdsManager").addComponent<AdsManager>();
    // Created last, when the profile, catalogue and loading screen already exist.
    e.create("Init").addComponent<init>();
}

} // namespace

void registerScenes(Engine& e) {
    auto& s = e.scenes();
    s.registerScene(kFirstScene, buildFirstScene);
    s.registerScene(kPlayScene, buildPlayScene);
    s.registerScene(kShopScene, buildShopScene);
}

void backToLobby(Engine& e) {
    e.log().write(LogLevel::Warning, "back to the lobby");
    Time::setTimeScale(1); // a pause does not outlive the scene it was in
    // Without a loadingGame instance the first scene has yet to set up the lasting objects, so it
    // must run. With one, going there again would build a second set.
    e.scenes().loadNow(loadingGame::Instance ? kPlayScene : kFirstScene);
}

// Title and message are passed on as given, not wrapped in a Key like the loading label.
void showNotice(Engine& e, const std::string& title, const std::string& message) {
    Object& root = canvas(e, "Notice", 0);
    panel(root, "Backdrop", Anchor::fill(), {0, 0}, {0, 0}, Vec4(0.16f, 0.42f, 0.62f, 1), 0);
    text(root, "Title", Anchor::center(), {0, 260}, {960, 160}, title, 84);
    text(root, "Message", Anchor::center(), {0, -40}, {940, 520}, message, 48);
}

void registerContent(Engine& e) {
    registerTemplates(e);
    registerShopTemplates(e);
    registerScenes(e);
    auto& physics = e.subsystem<PhysicsWorld>();
    // Racers run over bridges on the probe alone; carried and laid planks never shove a racer.
    physics.setLayerCollision(kRacerLayer, kLaidPlankLayer, false);
    physics.setLayerCollision(kRacerLayer, kCarriedPlankLayer, false);
    physics.setLayerCollision(kCarriedPlankLayer, kCarriedPlankLayer, false);
    // Goes through all 32 layers. Knocked-out racers lose contact with every one, the ground and
    // each other included. Pickups keep only the racer pair, which is left at its current setting
    // and not switched on here.
    for (int layer = 0; layer < 32; ++layer) {
        physics.setLayerCollision(kKnockedOutLayer, layer, false);
        if (layer != kRacerLayer) physics.setLayerCollision(kPickupLayer, layer, false);
    }
    e.input().axisScale = tuning().axisScale;
    e.input().keyDragSpeed = tuning().keyDragSpeed;
    e.subsystem<AudioSystem>().setMasterVolume(tuning().masterVolume);
}

} // namespace content
