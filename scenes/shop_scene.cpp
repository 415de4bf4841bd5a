// The shop scene: a lit stage with two turntables (the selected character, the selected plank skin as a
// small stack) that the player spins by dragging, and under it the page the lobby chose - the character
// tiles with the random unlock and the coin video, or the plank-skin tiles. Layout for a 1080 x 1920
// portrait reference screen, in the look of the lobby.
#include "platform/audio/audio.h"
#include "platform/core/animator.h"
#include "platform/core/resources.h"
#include "platform/render/character.h"
#include "platform/render/components.h"
#include "progression/eventOpenCharacter.h"
#include "progression/itemProductCharacter.h"
#include "progression/itemProductPanel.h"
#include "progression/loadItemShop.h"
#include "progression/rotateDetailShop.h"
#include "race/soundManager.h"
#include "scenes/content.h"
#include "scenes/ui_kit.h"
#include "values/catalog.h"

using namespace pw;

namespace content {

namespace {

// The shop's cards are a touch more solid than the lobby's panels.
const Vec4 kShopPanel(1, 1, 1, 0.96f);

// Tile art: the nine-slice borders of tile.png and tile_selected.png.
const Vec4 kTileBorder(40, 40, 40, 48);
const Vec2 kTileSize(270, 270);

template <class T> Ref<T> ref(T& c) { return Ref<T>(&c); }

Object& child(Object& parent, const std::string& name, Vec3 pos = Vec3(0)) {
    Object& o = parent.engine().create(name, &parent.transform());
    o.transform().setLocalPosition(pos);
    return o;
}

// --- Tile templates ------------------------------------------------------------------------------

// What both kinds of tile share: the background and button, the icon (first child), the lock overlay and
// the tick's spot in the top-right corner. Made locked; the shop unlocks what the profile owns.
struct TileParts {
    UiImage* bg;
    UiButton* button;
    Object* lock;
    Transform* posTick;
};

TileParts buildTile(Object& root) {
    root.addComponent<RectTransform>().place({0, 0}, kTileSize);
    auto& bg = root.addComponent<UiImage>();
    bg.sprite = sprite("ui/tile");
    bg.border = kTileBorder;
    bg.raycastTarget = true;
    auto& b = root.addComponent<UiButton>();
    b.interactable = false;
    image(root, "Icon", Anchor::center(), {0, 6}, {215, 215}, "");
    // Dark and with a padlock, over a greyed tile: a locked tile reads as such from across the room.
    auto& lock = panel(root, "Lock", Anchor::fill(), {0, 4}, {-22, -30}, Vec4(0.05f, 0.08f, 0.16f, 0.5f), 34);
    lock.shadow = false;
    image(lock.object(), "Padlock", Anchor::center(), {0, 16}, {110, 110}, "ui/lock");
    Object& spot = rect(root, "PosTick", Anchor::topRight(), {14, 14}, {96, 96});
    return {&bg, &b, &lock.object(), &spot.transform()};
}

// A character tile and a skin tile show their state with the same parts.
template <class Item> void wireTile(Item& item, const TileParts& t) {
    item.bgLock = Ref<Object>(t.lock);
    item.bgSelect = sprite("ui/tile_selected");
    item.bgUnSelect = sprite("ui/tile");
    item.imgBg = ref(*t.bg);
    item.btnPanel = ref(*t.button);
    item.posTick = Ref<Transform>(t.posTick);
}

void buildCharacterTile(Object& root) {
    TileParts t = buildTile(root);
    auto& item = root.addComponent<itemProductCharacter>();
    wireTile(item, t);
    Ref<itemProductCharacter> self(&item);
    t.button->onClick = [self] {
        if (auto* tile = self.get()) tile->eventSelectCharacter();
    };
}

void buildPanelTile(Object& root) {
    TileParts t = buildTile(root);
    auto& item = root.addComponent<itemProductPanel>();
    wireTile(item, t);
    // Inside the lock: the level shows while the skin is out of reach.
    item.txtLevel = ref(text(*t.lock, "Level", Anchor::bottom(), {0, 14}, {240, 70}, "", 50, kWhite));
    Ref<itemProductPanel> self(&item);
    t.button->onClick = [self] {
        if (auto* tile = self.get()) tile->eventSelectPanel();
    };
}

// Sits where a tile's tick spot is, so a tick made on a tile needs no placing.
void buildTick(Object& root) {
    root.addComponent<RectTransform>().anchor({1, 1}, {1, 1}, {1, 1}).place({14, 14}, {96, 96});
    auto& img = root.addComponent<UiImage>();
    img.sprite = sprite("ui/tick");
    img.preserveAspect = true;
    img.raycastTarget = false;
}

// --- The stage -------------------------------------------------------------------------------------

// A turntable the player spins; what stands on it goes under `top`.
Object& turntable(Engine& e, const std::string& name, Vec3 at, float radius, Object*& top) {
    static MaterialPtr rim = makeMaterial(Vec3(0.96f, 0.78f, 0.25f));
    static MaterialPtr disc = makeMaterial(Vec3(0.98f, 0.97f, 0.93f));
    Object& base = e.create(name);
    base.transform().setPosition(at);
    child(base, "Rim", Vec3(0, -0.07f, 0))
        .addComponent<MeshRenderer>(MeshKind::Cylinder, rim, Vec3(radius * 2.08f, 0.1f, radius * 2.08f));
    Object& spin = child(base, "Spin");
    spin.addComponent<rotateDetailShop>();
    child(spin, "Disc", Vec3(0, -0.02f, 0))
        .addComponent<MeshRenderer>(MeshKind::Cylinder, disc, Vec3(radius * 2, 0.08f, radius * 2));
    top = &child(spin, "Top", Vec3(0, 0.02f, 0));
    return spin;
}

void buildStage(Engine& e, loadItemShop& shop) {
    static MaterialPtr wall = makeMaterial(Vec3(0.36f, 0.66f, 0.97f));
    static MaterialPtr floor = makeMaterial(Vec3(0.3f, 0.58f, 0.92f));
    Object& room = e.create("Stage");
    child(room, "Backdrop", Vec3(0, 3, -4)).addComponent<MeshRenderer>(MeshKind::Box, wall, Vec3(40, 12, 0.2f));
    child(room, "Floor", Vec3(0, -0.2f, 0)).addComponent<MeshRenderer>(MeshKind::Box, floor, Vec3(40, 0.2f, 12));

    Object& sun = e.create("Sun");
    sun.transform().setEuler(Vec3(46, 152, 0)); // from over the camera's left shoulder
    sun.addComponent<DirectionalLight>();

    Object& camera = e.create("Main Camera");
    // Aimed below the turntables, so they stand in the strip between the top bar and the page.
    camera.transform().setPosition(Vec3(0, 1.1f, 8.9f));
    camera.transform().lookAt(Vec3(0, -1.06f, 0));
    auto& lens = camera.addComponent<Camera>();
    lens.fov = 40;
    lens.referenceAspect = 1080.0f / 1920.0f;
    lens.minFov = 26;

    // The character on the left turntable: every look, the selected one shown.
    Object* top = nullptr;
    turntable(e, "CharacterStage", Vec3(0.78f, 0, 0), 0.62f, top);
    Object& models = child(*top, "Models");
    const auto& looks = catalog().looks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        Object& look = child(models, "Character" + std::to_string(i));
        look.addComponent<Animator>();
        look.addComponent<CharacterModel>(looks[i]).height = 1.05f;
        look.setActive(false);
    }
    shop.parentPosPrbCharacter = Ref<Transform>(models.transform());

    // The plank skin on the other, turned so the stack's length shows.
    turntable(e, "PlankStage", Vec3(-0.9f, 0, 0.2f), 0.62f, top);
    Object& places = child(*top, "Places");
    Object& place = child(places, "Place0");
    place.transform().setLocalEuler(Vec3(0, 35, 0));
    place.transform().setLocalScale(Vec3(0.8f));
    shop.parentPosPrbPanel = Ref<Transform>(places.transform());
}

// --- Sound -----------------------------------------------------------------------------------------

void buildSound(Engine& e) {
    auto clip = [&](const char* name) {
        return AudioClip::load(e.resources().file(std::string("sounds/") + name + ".wav"));
    };
    Object& o = e.create("Sound");
    auto& sm = o.addComponent<soundManager>();
    sm.audioClick = clip("click");
    sm.audioCoint = clip("coin");
    auto& all = child(o, "All").addComponent<AudioSource>();
    all.volume = 0.9f;
    sm.audioSourceAll = ref(all);
    auto& music = child(o, "Music").addComponent<AudioSource>();
    music.clip = clip("music");
    music.loop = true;
    music.group = AudioSource::Group::Music;
    sm.audioSourceMusic = ref(music);
}

// --- UI --------------------------------------------------------------------------------------------

// A page: a card over the lower part of the screen, its title, and a scrolling grid of tiles.
Object& page(Object& root, const std::string& name, const char* title, float listHeight, UiScrollView*& view,
             Transform*& tiles) {
    // Clear of the advert banner along the bottom of the screen.
    Object& card = panel(root, name, Anchor::bottom(), {0, 170}, {1040, 1010}, kShopPanel, 56).object();
    text(card, "Title", Anchor::top(), {0, -20}, {900, 100}, Key(title), 70, kInk, false);
    Object& list = rect(card, "List", Anchor::top(), {0, -124}, {980, listHeight});
    auto& sv = list.addComponent<UiScrollView>();
    Object& content = rect(list, "Content", Anchor::top(), {0, 0}, {980, 0});
    content.getComponent<RectTransform>()->anchor({0, 1}, {1, 1}, {0.5f, 1});
    auto& grid = content.addComponent<UiGridLayout>();
    grid.columns = 3;
    grid.cellSize = kTileSize;
    grid.spacing = {30, 24};
    grid.paddingTop = 18;
    grid.paddingBottom = 18;
    sv.content = ref(*content.getComponent<RectTransform>());
    // Down the right margin: the share of the tiles in view, so the row cut at the bottom reads as more.
    const Anchor rightEdge{{1, 0}, {1, 1}, {1, 0.5f}};
    auto& track = panel(list, "ScrollTrack", rightEdge, {-14, 0}, {14, -40}, Vec4(kInk.r, kInk.g, kInk.b, 0.12f), 7);
    track.shadow = false;
    auto& handle =
        panel(track.object(), "Handle", Anchor::fill(), {0, 0}, {0, 0}, Vec4(kInk.r, kInk.g, kInk.b, 0.45f), 7);
    handle.shadow = false;
    sv.scrollbarHandle = ref(*handle.object().getComponent<RectTransform>());
    view = &sv;
    tiles = &content.transform();
    card.setActive(false);
    return card;
}

void buildCharacterPage(Object& root, loadItemShop& shop) {
    UiScrollView* view = nullptr;
    Transform* tiles = nullptr;
    Object& card = page(root, "PanelShopCharacter", "shop.characters", 680, view, tiles);
    shop.panelShopCharacter = Ref<Object>(card);
    shop.scrollCharacter = ref(*view);
    shop.parentProductCharacter = Ref<Transform>(tiles);

    auto& open = card.addComponent<eventOpenCharacter>();
    Ref<eventOpenCharacter> self(&open);
    auto& random = button(card, "Random", Anchor::bottom(), {-240, 26}, {440, 180}, "ui/button_green", "", [self] {
        if (auto* o = self.get()) o->eventOpenRandom();
    });
    text(random.object(), "Label", Anchor::top(), {0, -22}, {420, 64}, Key("shop.random"), 52, kWhite);
    image(random.object(), "Coin", Anchor::bottom(), {-56, 36}, {64, 64}, "ui/coin");
    auto& price = text(random.object(), "Price", Anchor::bottom(), {50, 36}, {150, 68},
                       std::to_string(shop.priceCharacter), 52, kGold);
    price.align = UiText::Align::Left;
    shop.btnRandomCharacter = ref(random);

    auto& video = button(card, "Video", Anchor::bottom(), {240, 26}, {440, 180}, "ui/button_orange", "", [self] {
        if (auto* o = self.get()) o->getCointVideo();
    });
    image(video.object(), "Icon", Anchor::top(), {0, -18}, {72, 72}, "ui/icon_video");
    image(video.object(), "Coin", Anchor::bottom(), {-56, 36}, {64, 64}, "ui/coin");
    auto& reward = text(video.object(), "Reward", Anchor::bottom(), {50, 36}, {150, 68},
                        "+" + std::to_string(shop.cointVideo), 52, kWhite);
    reward.align = UiText::Align::Left;
}

void buildPanelPage(Object& root, loadItemShop& shop) {
    UiScrollView* view = nullptr;
    Transform* tiles = nullptr;
    Object& card = page(root, "PanelShopPanel", "shop.planks", 860, view, tiles);
    shop.panelShopPanel = Ref<Object>(card);
    shop.parentProductPanel = Ref<Transform>(tiles);
}

void buildUi(Engine& e, loadItemShop& shop) {
    Object& root = canvas(e, "ShopUi", 0);
    shop.txtCoint = ref(coinCounter(root));
    Ref<loadItemShop> self(&shop);
    auto& back = button(root, "Back", Anchor::topLeft(), {36, -40}, {130, 130}, "ui/button_orange", "", [self] {
        if (auto* s = self.get()) s->backLobly();
    });
    back.shortcut = UiButton::Shortcut::Back;
    icon(back.object(), "ui/icon_home", {84, 84});
    // Beside the home button, well clear of the coins on the other side at any window width.
    auto& title = text(root, "Title", Anchor::topLeft(), {196, -50}, {440, 110}, Key("shop.title"), 84, kWhite);
    title.align = UiText::Align::Left;
    text(root, "Hint", Anchor::top(), {0, -668}, {900, 60}, Key("shop.hint"), 42, Vec4(1, 1, 1, 0.9f));
    buildCharacterPage(root, shop);
    buildPanelPage(root, shop);
}

} // namespace

void registerShopTemplates(Engine& e) {
    auto& res = e.resources();
    res.registerTemplate("Shop/TileCharacter", buildCharacterTile);
    res.registerTemplate("Shop/TilePanel", buildPanelTile);
    res.registerTemplate("Shop/Tick", buildTick);
}

void buildShopScene(Engine& e) {
    const Tuning& tune = tuning();
    buildSound(e);
    Object& o = e.create("Shop");
    auto& shop = o.addComponent<loadItemShop>();
    shop.allProductCharacter = static_cast<int>(catalog().looks.size());
    shop.allProductPanel = static_cast<int>(catalog().skins.size());
    shop.prbItemProductCharacter = "Shop/TileCharacter";
    shop.prbItemProductPanel = "Shop/TilePanel";
    shop.iconTick = "Shop/Tick";
    shop.priceCharacter = tune.priceCharacter;
    shop.cointVideo = tune.cointVideo;
    buildStage(e, shop);
    buildUi(e, shop);
}

} // namespace content
