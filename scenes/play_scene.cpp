// The play scene: the racer, the camera rig, sound, the theme, the level anchor, and the four panels with
// the pause menu, the progress bar, the rank board and the rate prompt. Layout for a 1080 x 1920 portrait
// reference screen.
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/audio/audio.h"
#include "platform/core/animator.h"
#include "platform/core/resources.h"
#include "platform/level/level_data.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/character.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "progression/artCharacter.h"
#include "progression/eventLoadSceneShop.h"
#include "progression/infoCharacter.h"
#include "progression/infoPlayer.h"
#include "progression/setFlagCharacter.h"
#include "race/ItemRank.h"
#include "race/changeColorMap.h"
#include "race/colourBlindLook.h"
#include "race/countDownTimeItem.h"
#include "race/desktopPause.h"
#include "race/eventCamera.h"
#include "race/eventPanelLose.h"
#include "race/eventPanelWin.h"
#include "race/eventProcess.h"
#include "race/eventRateGame.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/panelKeys.h"
#include "race/panelPause.h"
#include "race/panelSettings.h"
#include "race/poolPaticalWater.h"
#include "race/soundManager.h"
#include "race/txtLookAtCamera.h"
#include "scenes/content.h"
#include "scenes/lobby_panels.h"
#include "scenes/ui_kit.h"
#include "values/catalog.h"

using namespace pw;

namespace content {

namespace {

const Vec4 kCard(1, 0.99f, 0.96f, 1);
const Vec4 kSea(0.2f, 0.55f, 0.95f, 1);

// Wraps the folder and the extension, so clip("jump") loads sounds/jump.wav. The path comes from
// Engine::current(), so the engine has to be the current one before buildSound() runs.
AudioClipPtr clip(const std::string& name) {
    return AudioClip::load(Engine::current().resources().file("sounds/" + name + ".wav"));
}

// Deduces the component's type from the argument. Where a field wants a Transform or an Object,
// the builders below spell the Ref type out instead. The handle is made from an address, so it
// belongs on components held by a scene object, not on locals.
template <class T> Ref<T> ref(T& c) { return Ref<T>(&c); }

// The position is local to the parent, so offsets such as Vec3(0, 1.75f, 0) on the racer move and
// turn with it. A scene root is made with create() directly, without a parent.
Object& child(Object& parent, const std::string& name, Vec3 pos = Vec3(0)) {
    Object& o = parent.engine().create(name, &parent.transform());
    o.transform().setLocalPosition(pos);
    return o;
}

// --- World -----------------------------------------------------------------------------------------

void buildTheme(Engine& e) {
    // These are the shared materials, taken by reference. The theme component receives the same
    // three handles, so whatever it paints on them shows on everything drawn with them.
    auto& mats = themeMaterials();
    Object& o = e.create("Theme");
    auto& theme = o.addComponent<changeColorMap>();
    theme.materialGroundTop = mats.top;
    theme.materiaGroundlBot = mats.side;
    theme.water = mats.water;
    // The decode closures keep a reference to this resource store beyond the end of the function.
    // It refers to the engine's own object rather than to a local, so it stays valid as long as
    // the engine's resources do.
    auto& res = e.resources();
    const auto& themes = catalog().themes;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const Theme& t = themes[i];
        ingredientMap m;
        // The sky material is built at once because it needs just two colours: the top goes in as
        // the base colour and the horizon as the emission. The images wait for decode.
        m.sky = makeMaterial(Vec4(t.skyTop, 1));
        m.sky->emission = Vec4(t.skyHorizon, 1);
        // Loading is deferred: the loop stores this function and never calls it, so building the
        // scene does not read four images per theme. The Theme is captured by copy, and the
        // results go into the entry passed in, because m itself is copied by push_back and a
        // captured reference to it would dangle.
        m.decode = [&res, t](ingredientMap& into) {
            into.groundTop = res.image(t.groundTop);
            into.groundBot = res.image(t.groundBot);
            into.water = res.image(t.water);
            into.imgBgProcess = res.image(t.progress);
        };
        theme.ingredientMaps.push_back(m);
        // The starting order is the catalog's own: three themes would give 0, 1, 2. The numbers
        // are indices into ingredientMaps, so the two lists have to grow together.
        theme.process.push_back(static_cast<int>(i));
    }
    Object& sun = e.create("Sun");
    sun.transform().setEuler(Vec3(52, -35, 0));
    sun.addComponent<DirectionalLight>();
}

// Puts the clips and the five audio sources under one Sound object. The sources are separate
// children, so a loop such as the music keeps its own clip and volume while another source plays
// something else.
soundManager& buildSound(Engine& e) {
    Object& o = e.create("Sound");
    auto& sm = o.addComponent<soundManager>();
    sm.audioEnemyShow = clip("reveal");
    sm.audioClick = clip("click");
    sm.audioRunNormal = clip("run_ground");
    sm.audioRunBidge = clip("run_bridge");
    sm.audioJump = clip("jump");
    sm.audioBrick = clip("plank_pickup");
    sm.audioBuildBidge = clip("bridge_build");
    sm.audioFailWater = clip("fall_water");
    sm.audioClimb = clip("climb");
    sm.audioCollisionEnemy = clip("boxing_hit");
    sm.audioStepWin = clip("win_step");
    sm.audioWin = clip("win");
    sm.audioSpeed = clip("speed_pickup");
    sm.audioCoint = clip("coin");
    // The clip arrives by value and is then moved into the source. Passing sm.audioRunNormal
    // therefore hands over a copy of the handle, and the manager's own field stays filled.
    auto source = [&](const char* name, AudioClipPtr c, bool loop, float volume) {
        auto& s = child(o, name).addComponent<AudioSource>();
        s.clip = std::move(c);
        s.loop = loop;
        s.volume = volume;
        return ref(s);
    };
    sm.audioSourceRun = source("Run", sm.audioRunNormal, true, 0.5f);
    // This source starts without a clip and does not loop, unlike the four around it, which are
    // tied to one sound from the start.
    sm.audioSourceAll = source("All", nullptr, false, 0.9f);
    sm.audioSourceRunBridge = source("RunBridge", clip("bridge_loop"), true, 0.45f);
    sm.audioSourceCountTime = source("CountTime", clip("countdown"), false, 0.6f);
    // The starting volume is read from the manager's own field rather than written as a number
    // here, so the source and the manager agree from the first moment. The group on the next line
    // sets this source apart from the other four, which keep the default group.
    sm.audioSourceMusic = source("Music", clip("music"), true, sm.musicVolume);
    sm.audioSourceMusic->group = AudioSource::Group::Music;
    sm.sprSoundOn = sprite("ui/icon_sound_on");
    sm.sprSoundOff = sprite("ui/icon_sound_off");
    return sm;
}

// --- The racer -------------------------------------------------------------------------------------

// The country flag on a pole over the racer's right shoulder, high enough to fly over a tall stack. The
// cloth faces the chase camera; a back face sharing its material shows it when the racer turns round.
void buildFlag(Object& racer) {
    // Made on the first call and kept for the life of the program, so later flags reuse the same
    // pole material. The cloth's material below must not be shared in this way.
    static MaterialPtr pole = makeMaterial(Vec3(0.32f, 0.22f, 0.14f));
    Object& o = child(racer, "Flag", Vec3(0.3f, 0, -0.2f));
    o.addComponent<MeshRenderer>(MeshKind::Cylinder, pole, Vec3(0.035f, 1.7f, 0.035f)).offset = Vec3(0, 1.45f, 0);
    // Half of the cloth's 0.56 width is 0.28, so with its centre at 0.3 the near edge lies 0.02
    // from the pole's axis and the flag looks attached. Change the width and this offset together.
    Object& cloth = child(o, "Cloth", Vec3(0.3f, 2.1f, 0));
    // A material of its own: the flag's texture must not repaint anything else.
    auto material = makeMaterial(Vec4(1));
    material->setTexture("_MainTex", Engine::current().resources().image("flag/default"));
    const Vec3 size(0.56f, 0.35f, 1);
    auto& clothRenderer = cloth.addComponent<MeshRenderer>(MeshKind::Quad, material, size);
    Object& back = child(cloth, "Back");
    back.transform().setLocalEuler(Vec3(0, 180, 0));
    back.addComponent<MeshRenderer>(MeshKind::Quad, material, size);
    auto& flag = o.addComponent<setFlagCharacter>();
    flag.url = locationUrl();
    flag.flagOfTerritory = territoryFlags();
    // One renderer is enough here: the back face uses the same material object, so a texture set
    // on that material appears on both sides.
    flag.rendererFlag = ref(clothRenderer);
}

// Assembles the racer's body, the marker transforms that PlayerScript works from, the effects, the
// name label and the flag. The visible character is added afterwards by buildLooks(), which needs
// the racer returned here.
PlayerScript& buildRacer(Engine& e) {
    const Tuning& tune = tuning();
    Object& o = e.create("Player");
    o.setTag(tag::Player);
    o.setLayer(kRacerLayer);
    auto& body = o.addComponent<Rigidbody>();
    body.setMass(tune.racerMass);
    // With gravity off and height and rotation frozen, the physics step neither drops the racer
    // nor tips it over in a collision. Removing one of these without the other changes how it
    // stands on the ground.
    body.setUseGravity(false);
    body.setConstraints(RigidbodyConstraints::FreezeRotationAndHeight);
    // Radius 0.3 and height 1.0, with the centre raised to 0.5, put the bottom of the capsule at
    // the object's origin. The origin is therefore at the feet, and the marker offsets below are
    // measured from there.
    auto& capsule = o.addComponent<CapsuleCollider>(0.3f, 1.0f);
    capsule.setCenter(Vec3(0, 0.5f, 0));

    o.addComponent<infoCharacter>();
    auto& racer = o.addComponent<PlayerScript>();
    racer.rb = ref(body);
    racer.capsulerPlayer = ref(capsule);
    racer.speedNormal = tune.speedNormal;
    racer.speedFast = tune.speedFast;
    racer.rotationCameraSpeed = tune.rotationCameraSpeed;
    // The probe looks just ahead of the feet and a laid plank lands under it, so the bridge keeps close.
    racer.rayPos = Ref<Transform>(child(o, "RayPos", Vec3(0, 0.25f, 0.3f)).transform());
    racer.posBuildBridge = Ref<Transform>(child(o, "PosBuildBridge", Vec3(0, -0.04f, 0.52f)).transform());
    // The carried planks hang behind the back: 0.34 is just past the capsule's 0.3 radius, so the
    // stack starts outside the body.
    racer.parentWoodPanel = Ref<Transform>(child(o, "Stack", Vec3(0, 0.62f, -0.34f)).transform());
    Object& rig = child(o, "RotateCameraWin");
    racer.rotateCameraWin = Ref<Transform>(rig.transform());
    // This point is a child of the racer, so it stays six units behind its back whichever way it
    // turns.
    racer.posRotatePlayerToCam = Ref<Transform>(child(o, "FaceCamera", Vec3(0, 0, -6)).transform());

    auto& jumpFx = child(o, "JumpPuff", Vec3(0, 0.05f, 0)).addComponent<ParticleSystem>(ParticleSystem::Preset::Puff);
    racer.jump = ref(jumpFx);
    auto& trail =
        child(o, "SpeedTrail", Vec3(0, 0.4f, -0.3f)).addComponent<ParticleSystem>(ParticleSystem::Preset::Trail);
    // Set to loop because the trail has to last for as long as it is switched on, while the jump
    // puff above keeps the preset's own setting.
    trail.loop = true;
    racer.runfast = ref(trail);

    // At 1.75 the name floats clear of the capsule, whose top is at 1.0. The txtLookAtCamera
    // component sits on the label, so turning it leaves the racer's own rotation alone.
    Object& label = child(o, "Name", Vec3(0, 1.75f, 0));
    auto& name = label.addComponent<TextLabel3D>();
    name.size = kNameLabelSize;
    label.addComponent<txtLookAtCamera>();
    racer.txtNamePlayer = ref(name);
    buildFlag(o);
    return racer;
}

// One look per character id, all under the racer; the level build shows the selected one.
Object& buildLooks(PlayerScript& racer) {
    // Child order carries meaning: child i is built from looks[i] in the catalog, and loadLevel
    // gets this object as parentArtCharacter. Adding another child in between would shift the
    // character ids.
    Object& looks = child(racer.object(), "Looks");
    static MaterialPtr gold = makeMaterial(Vec3(1.0f, 0.8f, 0.15f));
    const auto& all = catalog().looks;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Object& look = child(looks, "Character" + std::to_string(i));
        look.addComponent<Animator>();
        look.addComponent<CharacterModel>(all[i]).showThroughCover = true;
        auto& art = look.addComponent<artCharacter>();
        Object& crown = child(look, "Crown", Vec3(0, 1.25f, 0));
        crown.addComponent<MeshRenderer>(MeshKind::Cone, gold, Vec3(0.32f, 0.22f, 0.32f));
        // Crowns start hidden on all the looks. The artCharacter component keeps the handle, so a
        // crown can be shown without a search by name.
        crown.setActive(false);
        art.crown = Ref<Object>(crown);
        // Only the first look starts active, so two characters are never drawn inside each other
        // before a level build makes its choice.
        look.setActive(i == 0);
    }
    return looks;
}

// The rig and the camera are two objects on purpose: buildPlayScene() gives playGame the rig's
// transform as cameraPlayer and the child's Animator as cameraAnim. Following the racer and
// playing a camera animation can then go on without writing to the same transform.
eventCamera& buildCameraRig(Engine& e) {
    Object& rigObj = e.create("CameraRig");
    auto& rig = rigObj.addComponent<eventCamera>();
    rig.offsetPosition = Vec3(0, 2.6f, -4.8f);
    // buildPlayScene() finds this child by its exact name. If it is renamed there and not here, or
    // the other way round, cameraAnim is left unset without an error.
    Object& camera = child(rigObj, "Main Camera");
    auto& lens = camera.addComponent<Camera>();
    lens.fov = 55;
    // Framed for the portrait phone screen; a landscape window keeps the racer as large across it.
    lens.referenceAspect = 1080.0f / 1920.0f;
    lens.minFov = 34; // enough of the course ahead stays in sight
    camera.addComponent<Animator>();
    // A root object of its own rather than a child of the rig, so that the point stays put while
    // the rig moves.
    Object& top = e.create("PosCameraPlayGame");
    top.transform().setPosition(Vec3(0, 7.4f, 0));
    rig.posCameraPlayGame = Ref<Transform>(top.transform());
    return rig;
}

// --- UI --------------------------------------------------------------------------------------------

struct Ui {
    // Plain pointers to objects that the scene owns, each filled in by its builder. buildUi()
    // dereferences lobby, pause and progress without a null test, so their builders have to run
    // first.
    Object* lobby = nullptr;
    Object* race = nullptr;
    Object* result = nullptr;
    Object* lose = nullptr;
    Object* pause = nullptr;
    Object* progress = nullptr;
};

// Draws the track and its fill first, then five numbered dots over them, then the two theme
// pictures at the ends. Later siblings cover earlier ones, so the order of creation is the drawing
// order.
void buildProgressBar(Object& parent, Ui& ui) {
    Object& bar = rect(parent, "LevelProgress", Anchor::top(), {0, -170}, {900, 130});
    auto& p = bar.addComponent<eventProcess>();
    auto& bg = image(bar, "Track", Anchor::center(), {0, 0}, {640, 40}, "ui/bar_bg");
    bg.preserveAspect = false;
    auto& fill = image(bar, "Fill", Anchor::center(), {0, 0}, {640, 40}, "ui/bar_fill");
    fill.preserveAspect = false;
    fill.fill = UiImage::Fill::Horizontal;
    // The bar shows progress through the fill amount and not through its width, so it starts at
    // zero while the image keeps the full 640.
    fill.fillAmount = 0;
    p.imgFinishProcess = ref(fill);
    // The centres run from -256 in steps of 128: -256, -128, 0, 128, 256. A ring of 136 behind a
    // dot of 92 shows a rim of 22 all round, and radii of half the size, 68 and 46, make both of
    // them circles. buildColourBlindLook() finds them by the names Ring0 to Ring4 and Level0 to
    // Level4.
    for (int i = 0; i < 5; ++i) {
        // Under the dot: the colour-blind-safe look's ring round the current one (colourBlindLook).
        auto& ring =
            panel(bar, "Ring" + std::to_string(i), Anchor::center(), {-256.0f + 128.0f * i, 0}, {136, 136}, kInk, 68);
        ring.shadow = false;
        ring.object().setActive(false);
        auto& dot = panel(bar, "Level" + std::to_string(i), Anchor::center(), {-256.0f + 128.0f * i, 0}, {92, 92},
                          Vec4(1, 1, 1, 1), 46);
        auto& t = text(dot.object(), "Number", Anchor::fill(), {0, 0}, {0, 0}, std::to_string(i + 1), 44, kInk, false);
        // Pushed in loop order, so txtProcess[i] is the number on dot i, counted from the left.
        p.txtProcess.push_back(ref(t));
    }
    p.bgProcessFirst = ref(image(bar, "ThemeNow", Anchor::center(), {-400, 0}, {120, 120}, ""));
    p.bgProcessLast = ref(image(bar, "ThemeNext", Anchor::center(), {400, 0}, {120, 120}, ""));
    ui.progress = &bar;
}

// Down the right edge under the coins, across from the settings and the calendar: one button per shop
// page, each with its caption.
void buildShopButtons(Object& lobby) {
    Object& host = rect(lobby, "ShopButtons", Anchor::fill(), {0, 0}, {0, 0});
    // The click handlers copy this handle and the page number. The shopButton lambda itself
    // captures by reference, which is fine because it is called only while this function runs; the
    // handlers outlive it.
    Ref<eventLoadSceneShop> shop(&host.addComponent<eventLoadSceneShop>());
    auto shopButton = [&](const char* name, float y, const char* look, const char* iconSprite, const char* caption,
                          int page) {
        auto& b = button(host, name, Anchor::topRight(), {-36, y}, {130, 130}, look, "", [shop, page] {
            if (auto* s = shop.get()) s->loadShop(page);
        });
        icon(b.object(), iconSprite, {88, 88});
        // The two buttons stand 180 apart and are 130 high, which leaves a gap of 50. The caption,
        // 50 high, hangs in that gap below its own button, so a taller button or a larger caption
        // needs a larger step.
        text(b.object(), "Caption", Anchor::bottom(), {0, -44}, {200, 50}, Key(caption), 36, kWhite);
    };
    shopButton("ShopCharacters", -320, "ui/button_orange", "ui/icon_shop", "lobby.looks", 0);
    shopButton("ShopPlanks", -500, "ui/button_blue", "ui/icon_plank", "lobby.skins", 1);
}

// Builds the start screen and hands playGame the widgets it updates: the coin text, the sound icon
// and the name field. The button handlers look up their target through Instance at the moment of
// the click, and do nothing if there is none.
void buildLobby(Object& root, Ui& ui, playGame& pg) {
    Object& lobby = rect(root, "PanelLobby", Anchor::fill(), {0, 0}, {0, 0});
    ui.lobby = &lobby;
    pg.txtCoint = ref(coinCounter(lobby));
    auto& soundBtn = button(lobby, "Sound", Anchor::topLeft(), {36, -40}, {120, 120}, "ui/button_blue", "", [] {
        if (auto* sm = soundManager::Instance.get()) sm->eventMuteSound();
    });
    pg.imgBtnSound = ref(icon(soundBtn.object(), "ui/icon_sound_on", {80, 80}));
    auto& gear = button(lobby, "Settings", Anchor::topLeft(), {36, -320}, {120, 120}, "ui/button_blue", "", [] {
        if (auto* p = panelSettings::Instance.get()) p->eventOpen();
    });
    icon(gear.object(), "ui/icon_gear", {80, 80});
    buildShopButtons(lobby);
    text(lobby, "Title", Anchor::top(), {-70, -50}, {420, 110}, "PLANKWAY", 78, kWhite);
    text(lobby, "Hint", Anchor::bottom(), {0, 700}, {1000, 90}, Key("lobby.hint"), 52, kWhite);

    auto& field = panel(lobby, "NameField", Anchor::bottom(), {0, 520}, {700, 130}, kPanel, 65);
    auto& input = field.object().addComponent<UiInputField>();
    // The background panel has to take the pointer itself: the input component sits on it, and the
    // texts inside are just what it displays.
    field.raycastTarget = true;
    input.characterLimit = infoPlayer::kNameLength;
    // With the fill anchor the size is a difference from the parent, so -40 leaves 660 of the
    // field's 700 for the text. The placeholder has the same rectangle, so the typed name appears
    // exactly where the hint stood.
    auto& shown = text(field.object(), "Text", Anchor::fill(), {0, 0}, {-40, 0}, "", 60, kInk, false);
    auto& hint = text(field.object(), "Placeholder", Anchor::fill(), {0, 0}, {-40, 0}, Key("lobby.name"), 60,
                      Vec4(kInk.r, kInk.g, kInk.b, 0.45f), false);
    input.textComponent = ref(shown);
    input.placeholder = ref(hint);
    // The stored name goes in after the text and the placeholder are wired, so both are in place
    // when it arrives.
    input.setText(infoPlayer::namePlayer);
    pg.mainInputField = ref(input);
    // This is the same text object as the input's textComponent, so writing to it directly changes
    // what the field shows.
    pg.txtSetName = ref(shown);

    button(
        lobby, "Play", Anchor::bottom(), {0, 230}, {640, 220}, "ui/button_green", Key("lobby.play"),
        [] {
            if (auto* p = playGame::Instance.get()) p->eventPlayGame();
        },
        96)
        .shortcut = UiButton::Shortcut::Main;
}

// One boost bar: the item's icon and a track whose fill drains while the boost lasts.
UiImage& boostBar(Object& parent, const std::string& name, float y, const std::string& iconSprite, Vec4 colour) {
    // Returns the fill, which is the one part countDownTimeItem needs. The rim, 256 by 52, lies
    // under a track of 240 by 36 and so shows 8 on every side. The names Outline and Fill are part
    // of the paths in buildColourBlindLook().
    Object& bar = rect(parent, name, Anchor::topLeft(), {40, y}, {380, 100});
    // The colour-blind-safe look's rim round the track (colourBlindLook).
    auto& rim = panel(bar, "Outline", Anchor::center(), {60, 0}, {256, 52}, kInk, 26);
    rim.shadow = false;
    rim.object().setActive(false);
    auto& track = image(bar, "Track", Anchor::center(), {60, 0}, {240, 36}, "ui/bar_bg");
    track.preserveAspect = false;
    // A plain rounded fill in the item's colour, inset in the track.
    auto& fill = image(bar, "Fill", Anchor::center(), {60, 0}, {224, 22}, "", colour);
    fill.cornerRadius = 11;
    fill.fill = UiImage::Fill::Horizontal;
    // Empty at the start, as no boost is running when the race panel is built.
    fill.fillAmount = 0;
    image(bar, "Icon", Anchor::center(), {-130, 0}, {100, 100}, iconSprite);
    return fill;
}

void buildRacePanel(Object& root, Ui& ui, playGame& pg) {
    Object& race = rect(root, "PanelRace", Anchor::fill(), {0, 0}, {0, 0});
    ui.race = &race;
    // High in the sky over the start island: the racers stand in the middle of the screen.
    auto& count = text(race, "CountDown", Anchor::top(), {0, -140}, {700, 400}, "", 260, kWhite);
    // A scale of zero keeps the countdown invisible without switching its object off, so a script
    // can still animate it into view by scaling it up.
    count.transform().setLocalScale(Vec3(0));
    pg.txtCountDown = ref(count);
    // The rank and the boost bars stand where the level bar comes up for the finish: the win run hides them.
    Object& hud = rect(race, "Hud", Anchor::fill(), {0, 0}, {0, 0});
    pg.hudRace = Ref<Object>(hud);
    auto& rank = text(hud, "Rank", Anchor::top(), {-30, -270}, {200, 160}, "1", 130, kWhite);
    // Number and suffix meet in the middle: the number's box ends 100 to the right of its centre,
    // and the suffix, 140 wide and centred at 180, starts at 110. Right and left alignment keep
    // the gap at 10 whether the rank has one digit or two.
    rank.align = UiText::Align::Right;
    // The suffix belongs to the number: hidden with it through the countdown, not left alone on screen.
    auto& suffix = text(rank.object(), "RankSuffix", Anchor::top(), {180, 0}, {140, 100}, "", 64, kWhite);
    suffix.align = UiText::Align::Left;
    pg.txtRankPlayer = ref(rank);
    pg.txtRankExtraPlayer = ref(suffix);
    // Placed on the race panel and not in the Hud object, so hiding the Hud leaves this button
    // alone; it has its own handle, btnPause. The Resume button in buildPause() calls the same
    // pauseGame(), so a change to that method affects both directions.
    auto& pause = button(race, "Pause", Anchor::topRight(), {-36, -40}, {130, 130}, "ui/button_blue", "", [] {
        if (auto* p = playGame::Instance.get()) p->pauseGame();
    });
    icon(pause.object(), "ui/icon_pause", {84, 84});
    pg.btnPause = Ref<Object>(pause.object());

    // The timers live outside the panel, so the lobby's upgrade reaches them before the first race.
    auto& bars = root.engine().create("ItemTimers").addComponent<countDownTimeItem>();
    bars.timeSpeedNormal = tuning().timeSpeedNormal;
    bars.timeItemBoxing = tuning().timeItemBoxing;
    // Below the level bar, beside the rank.
    bars.imgItemSpeed = ref(boostBar(hud, "BarSpeed", -290, "ui/icon_speed", kSpeedFill));
    // The bars are 100 high and stand 110 apart, at -290 and -400, which leaves 10 between them.
    bars.imgItemBoxing = ref(boostBar(hud, "BarBoxing", -400, "ui/icon_glove", kBoxingFill));
}

// The card both end-of-race panels share: a solid body under a coloured band that carries the title.
Object& resultCard(Object& panelObj, const char* title, Vec4 band, Vec2 size, float y) {
    // Returns the card so that the caller can add its own content under the band. The offset y is
    // measured from the middle of the screen: the result panel raises its card by 100, the lose
    // panel by 240.
    Object& card = panel(panelObj, "Card", Anchor::center(), {0, y}, size, kCard, 48).object();
    auto& head = panel(card, "Band", Anchor::top(), {0, 0}, {size.x, 190}, band, 48);
    head.shadow = false;
    // Square off the band's lower corners where it meets the body.
    panel(head.object(), "BandFoot", Anchor::bottom(), {0, 0}, {size.x, 60}, band, 0).shadow = false;
    text(head.object(), "Title", Anchor::center(), {0, 0}, {size.x - 40, 170}, Key(title), 120, kWhite);
    return card;
}

// Under a board's row: the colour-blind-safe look's frame round the player's row (colourBlindLook). The
// frames have a board-sized layer of their own, laid under the board: the board's children are its rows.
void rowFrame(Object& frames, int i, Vec2 pos) {
    // A frame is 840 by 100 behind a row of 820 by 84, so it shows 10 at the sides and 8 above and
    // below. The callers therefore pass a position 8 higher than the row's: -2 against -10 on the
    // rank board, 2 against -6 on the standings.
    auto& frame = panel(frames, "Frame" + std::to_string(i), Anchor::top(), pos, {840, 100}, kInk, 50);
    frame.shadow = false;
    frame.object().setActive(false);
}

void buildRankBoard(Object& parent, loadLevel& lv) {
    // Created before the board, and so drawn under it, with the same rectangle, so that equal
    // offsets line up. The name has to be the board's name followed by Frames, because
    // buildColourBlindLook() puts the path together that way.
    Object& frames = rect(parent, "RankBoardFrames", Anchor::center(), {0, -90}, {860, 780});
    Object& board = rect(parent, "RankBoard", Anchor::center(), {0, -90}, {860, 780});
    lv.listRank = Ref<Transform>(board.transform());
    lv.sprBgRankPlayer = sprite("ui/tile_selected");
    lv.sprBgRankAi = sprite("ui/tile");
    lv.sprRankPlanks = sprite("ui/icon_plank");
    lv.sprRankCoins = sprite("ui/coin");
    // Builds the largest number of rows a race can need, so no row has to be created later. Rows
    // are 84 high at a step of 94, which leaves 10 between them.
    for (int i = 0; i < level::kRacersAtMost; ++i) {
        rowFrame(frames, i, {0, -2.0f - 94.0f * i});
        Object& row = rect(board, "Row" + std::to_string(i), Anchor::top(), {0, -10.0f - 94.0f * i}, {820, 84});
        auto& bg = row.addComponent<UiImage>();
        bg.sprite = lv.sprBgRankAi;
        // The tile's rim keeps its width however long the row. The borders take half the row's height each,
        // so no middle band is left to squeeze: a squeezed band samples a blurred copy of the texture, and
        // the blurred rim showed as grey smears past both rounded ends.
        bg.border = Vec4(42);
        bg.raycastTarget = false;
        auto& item = row.addComponent<ItemRank>();
        // Everything sits inside the rim, so the pulsing player row never covers a number.
        text(row, "Place", Anchor::center(), {-335, 0}, {70, 80}, std::to_string(i + 1), 50, kInk, false);
        item.imgFlag = ref(image(row, "Flag", Anchor::center(), {-250, 0}, {84, 56}, "flag/default"));
        auto& name = text(row, "Name", Anchor::center(), {-15, 0}, {350, 80}, "", 46, kInk, false);
        name.align = UiText::Align::Left;
        item.txtName = ref(name);
        // The icon starts as a plank, but loadLevel also holds a coin sprite, so the same image
        // and number can show either count.
        item.imgCoint = ref(image(row, "Count", Anchor::center(), {215, 0}, {60, 60}, "ui/icon_plank"));
        auto& coins = text(row, "Coins", Anchor::center(), {310, 0}, {120, 80}, "0", 48, kInk, false);
        coins.align = UiText::Align::Right;
        item.txtCoint = ref(coins);
        item.posCoint = Ref<Transform>(coins.transform());
        // Rows start hidden, so a race with fewer racers does not show empty tiles.
        row.setActive(false);
    }
}

void buildRatePrompt(Object& parent, eventPanelWin& win) {
    Object& shade = shadeOver(parent, "PanelRate");
    // The script sits on the shade, and the card that grows is a child of it. Switching the shade
    // off therefore hides the whole prompt, while popUp can be scaled without shrinking the dark
    // background.
    auto& rate = shade.addComponent<eventRateGame>();
    auto& pop = panel(shade, "PopUp", Anchor::center(), {0, 0}, {860, 640}, kPanel, 48);
    rate.popUp = Ref<Transform>(pop.transform());
    pop.transform().setLocalScale(Vec3(0.5f)); // every showing grows it from half size, the first one too
    text(pop.object(), "Ask", Anchor::top(), {0, -60}, {800, 120}, Key("rate.ask"), 72, kInk, false);
    // The stars are decoration, spread from -280 to 280 in steps of 140, and take no clicks here.
    // The choice is made with the two buttons below.
    for (int i = 0; i < 5; ++i)
        image(pop.object(), "Star" + std::to_string(i), Anchor::center(), {-280.0f + 140.0f * i, 40}, {120, 120},
              "ui/star_full");
    // The buttons hold the prompt they belong to, taken here, instead of looking for it at every click.
    button(
        pop.object(), "FourStars", Anchor::bottom(), {-200, 70}, {340, 140}, "ui/button_blue", Key("rate.four"),
        [p = ref(rate)] {
            if (auto* r = p.get()) r->event4Star();
        },
        52);
    button(
        pop.object(), "FiveStars", Anchor::bottom(), {200, 70}, {340, 140}, "ui/button_green", Key("rate.five"),
        [p = ref(rate)] {
            if (auto* r = p.get()) r->event5Star();
        },
        52);
    auto& close =
        button(pop.object(), "Close", Anchor::topRight(), {20, 20}, {110, 110}, "ui/button_red", "", [p = ref(rate)] {
            if (auto* r = p.get()) r->eventClose();
        });
    close.shortcut = UiButton::Shortcut::Back;
    icon(close.object(), "ui/icon_close", {70, 70});
    // Built hidden; eventPanelWin keeps the handle and can show it later.
    shade.setActive(false);
    win.panelRate = Ref<Object>(shade);
}

// REPLAY under a panel's buttons, clear of the advert banner: the race just run, again (shown where the app
// keeps replays).
Object& replayButton(Object& panel) {
    Object& b = button(
                    panel, "Replay", Anchor::bottom(), {0, 205}, {420, 110}, "ui/button_orange", Key("result.replay"),
                    [] {
                        // Read at the moment of the click and not copied at build time, so the
                        // function may be installed after the interface exists. The test covers
                        // the case where it never is.
                        if (hideShowPanel::watchAgain) hideShowPanel::watchAgain();
                    },
                    60)
                    .object();
    // Hidden by default. The caller stores the object as btnReplay, which is how its panel can
    // reveal it.
    b.setActive(false);
    return b;
}

// Puts the rank board, the two main buttons, REPLAY and the rate prompt on one panel. The rows
// belong to loadLevel and the buttons to eventPanelWin, so a change here can touch both scripts.
void buildResult(Object& root, Ui& ui, loadLevel& lv) {
    Object& result = rect(root, "PanelResult", Anchor::fill(), {0, 0}, {0, 0});
    ui.result = &result;
    auto& win = result.addComponent<eventPanelWin>();
    Object& card = resultCard(result, "result.title", kGold, {940, 1000}, 100);
    buildRankBoard(card, lv);
    // Two buttons of 400, centred at -230 and 230, leave 60 free in the middle. They start at 360
    // from the bottom; REPLAY, at 205 and 110 high, ends at 315 and stays clear of them.
    auto& x2 = button(
        result, "ClaimX2", Anchor::bottom(), {-230, 360}, {400, 170}, "ui/button_orange", "  x2",
        [p = ref(win)] {
            if (auto* w = p.get()) w->adsVideoX2();
        },
        70);
    image(x2.object(), "Video", Anchor::center(), {-90, 4}, {90, 90}, "ui/icon_video");
    auto& next = button(
        result, "Next", Anchor::bottom(), {230, 360}, {400, 170}, "ui/button_green", Key("result.next"),
        [p = ref(win)] {
            if (auto* w = p.get()) w->eventNextLevel();
        },
        70);
    next.shortcut = UiButton::Shortcut::Main;
    win.btnClaimX2 = ref(x2);
    win.btnNext = ref(next);
    win.btnReplay = Ref<Object>(replayButton(result));
    // Built last, so that its shade lies over the card and the buttons of this panel.
    buildRatePrompt(result, win);
}

void buildLose(Object& root, Ui& ui) {
    Object& lose = rect(root, "PanelLose", Anchor::fill(), {0, 0}, {0, 0});
    ui.lose = &lose;
    auto& panelLose = lose.addComponent<eventPanelLose>();
    Object& card = resultCard(lose, "lose.title", kSea, {940, 1180}, 240);
    image(card, "Plank", Anchor::top(), {-370, -215}, {110, 110}, "ui/icon_plank");
    auto& sub = text(card, "Sub", Anchor::top(), {90, -205}, {700, 80}, Key("lose.sub"), 56, kInk, false);
    sub.align = UiText::Align::Left;
    auto& tip = text(card, "Tip", Anchor::top(), {90, -270}, {700, 60}, Key("lose.tip"), 42,
                     Vec4(kInk.r, kInk.g, kInk.b, 0.65f), false);
    tip.align = UiText::Align::Left;
    // The race so far: a row per racer, the player's highlighted, as many as the result board holds.
    Object& frames = rect(card, "StandingsFrames", Anchor::top(), {0, -340}, {860, level::kRacersAtMost * 96.0f});
    Object& board = rect(card, "Standings", Anchor::top(), {0, -340}, {860, level::kRacersAtMost * 96.0f});
    panelLose.sprBgRankPlayer = sprite("ui/tile_selected");
    panelLose.sprBgRankAi = sprite("ui/tile");
    for (int i = 0; i < level::kRacersAtMost; ++i) {
        rowFrame(frames, i, {0, 2.0f - 96.0f * i});
        Object& rowObj = rect(board, "Row" + std::to_string(i), Anchor::top(), {0, -6.0f - 96.0f * i}, {820, 84});
        auto& bg = rowObj.addComponent<UiImage>();
        bg.sprite = panelLose.sprBgRankAi;
        bg.border = Vec4(42);
        bg.raycastTarget = false;
        // Collects handles to the row's widgets, so the panel can fill it in without searching by
        // name. The struct is copied into the list at the end of the loop, but the handles still
        // point to the same widgets.
        eventPanelLose::standingRow row;
        row.bg = ref(bg);
        row.place = ref(text(rowObj, "Place", Anchor::center(), {-320, 0}, {110, 80}, "-", 44, kInk, false));
        row.flag = ref(image(rowObj, "Flag", Anchor::center(), {-215, 0}, {84, 56}, "flag/default"));
        auto& name = text(rowObj, "Name", Anchor::center(), {20, 0}, {340, 80}, "", 44, kInk, false);
        name.align = UiText::Align::Left;
        row.name = ref(name);
        auto& state = text(rowObj, "State", Anchor::center(), {300, 0}, {180, 80}, "", 40,
                           Vec4(kInk.r, kInk.g, kInk.b, 0.7f), false);
        state.align = UiText::Align::Right;
        row.state = ref(state);
        rowObj.setActive(false);
        // Rows are added from the top down, so rowsStanding[i] is the object named Row i. The
        // colour-blind look relies on that numbering too, as it pairs Row i with Frame i.
        panelLose.rowsStanding.push_back(row);
    }
    button(
        lose, "Retry", Anchor::bottom(), {0, 380}, {560, 200}, "ui/button_green", Key("lose.retry"),
        [p = ref(panelLose)] {
            if (auto* l = p.get()) l->eventReloadLevel();
        },
        84)
        .shortcut = UiButton::Shortcut::Main;
    panelLose.btnReplay = Ref<Object>(replayButton(lose));
}

// Builds the pause menu hidden, and gives playGame the handles to show it and to change its sound
// icon. The lobby's sound button has a separate icon handle, so both have to be updated when the
// sound is switched.
void buildPause(Object& root, Ui& ui, playGame& pg) {
    Object& pause = shadeOver(root, "PanelPause");
    ui.pause = &pause;
    auto& pausePanel = pause.addComponent<panelPause>();
    auto& card = panel(pause, "Card", Anchor::center(), {0, 0}, {760, 760}, kPanel, 48);
    text(card.object(), "Title", Anchor::top(), {0, -50}, {700, 140}, Key("pause.title"), 100, kInk, false);
    // Escape resumes, as it closes every other panel.
    button(
        card.object(), "Resume", Anchor::center(), {0, 60}, {520, 170}, "ui/button_green", Key("pause.resume"),
        [] {
            if (auto* p = playGame::Instance.get()) p->pauseGame();
        },
        70)
        .shortcut = UiButton::Shortcut::Back;
    auto& home = button(card.object(), "Home", Anchor::bottom(), {-200, 70}, {180, 160}, "ui/button_orange", "",
                        [p = ref(pausePanel)] {
                            if (auto* pp = p.get()) pp->eventHome();
                        });
    icon(home.object(), "ui/icon_home", {96, 96});
    // Opens the same settings panel as the gear in the lobby. For that to be visible during a
    // pause, buildUi() has to place the settings above this panel.
    auto& gear = button(card.object(), "Settings", Anchor::bottom(), {0, 70}, {180, 160}, "ui/button_blue", "", [] {
        if (auto* p = panelSettings::Instance.get()) p->eventOpen();
    });
    icon(gear.object(), "ui/icon_gear", {96, 96});
    auto& sound = button(card.object(), "Sound", Anchor::bottom(), {200, 70}, {180, 160}, "ui/button_blue", "", [] {
        if (auto* sm = soundManager::Instance.get()) sm->eventMuteSound();
    });
    pg.imgBtnSoundPauseGame = ref(icon(sound.object(), "ui/icon_sound_on", {96, 96}));
    pause.setActive(false);
    pg.panelPause = Ref<Object>(pause);
}

// One row of the settings panel: an icon and a label, then either - value + or a switch showing ON/OFF.
UiText& settingsRow(Object& card, const char* name, float y, const char* iconSprite, const char* label,
                    std::function<void(int)> step) {
    Object& row = rect(card, name, Anchor::center(), {0, y}, {860, 130});
    image(row, "Icon", Anchor::center(), {-360, 0}, {110, 110}, iconSprite);
    // As tall as the row: a long name ("Pantalla completa") takes two lines.
    auto& t = text(row, "Label", Anchor::center(), {-150, 0}, {280, 130}, Key(label), 54, kInk, false);
    t.align = UiText::Align::Left;
    // An empty function counts as false, and that is how settingsSwitch() asks for a bare row.
    // With a function, Less passes -1 and More passes 1, and the returned text is the value
    // between them; without one, the label is returned.
    if (step) {
        button(
            row, "Less", Anchor::center(), {90, 0}, {110, 110}, "ui/button_orange", "-", [step] { step(-1); }, 80);
        button(
            row, "More", Anchor::center(), {390, 0}, {110, 110}, "ui/button_green", "+", [step] { step(1); }, 80);
        // At 240 with a width of 180 the value covers 150 to 330. The buttons, 110 wide at 90 and
        // 390, end at 145 and begin at 335, so 5 is left on either side.
        return text(row, "Value", Anchor::center(), {240, 0}, {180, 100}, "", 56, kInk, false);
    }
    return t;
}

UiText& settingsSwitch(Object& card, const char* name, float y, const char* iconSprite, const char* label,
                       std::function<void()> toggle) {
    UiText& rowLabel = settingsRow(card, name, y, iconSprite, label, {});
    // settingsRow() returns the label here, and the row is reached as the label's parent. If the
    // label were ever nested deeper, the switch would land in the wrong object. Its width of 370
    // covers about the same stretch as the minus button, value and plus button of a stepped row.
    auto& b = button(rowLabel.object().transform().parent()->object(), "Switch", Anchor::center(), {240, 0}, {370, 110},
                     "ui/button_blue", "", std::move(toggle));
    // The caller gets the text inside the button, not the row's label, because that is the part
    // that changes with the setting.
    return text(b.object(), "Value", Anchor::fill(), {0, 6}, {0, 0}, "", 56);
}

// Over the settings card, on a shade of its own: a row for each rebindable key, the keys that always work,
// RESET.
void buildKeys(Object& settings, Object& root) {
    Object& shade = shadeOver(settings, "PanelKeys");
    // The script goes on the canvas root and not on the shade, as the shade is switched off while
    // the panel is closed.
    auto& pk = root.addComponent<panelKeys>();
    pk.panel = Ref<Object>(shade);
    constexpr float kRowStep = 135, kTop = 190, kNote = 170, kReset = 200;
    // The card's height follows from its parts. With four actions it is 190 + 4 * 135 + 170 + 200
    // = 1100, which puts the first row at 550 - 190 - 67.5 = 292.5 and the note at -265.
    const float height = kTop + kBindableActions * kRowStep + kNote + kReset;
    auto& card = panel(shade, "Card", Anchor::center(), {0, 0}, {940, height}, Vec4(1), 48);
    text(card.object(), "Title", Anchor::top(), {0, -50}, {800, 140}, Key("keys.title"), 96, kInk, false);
    struct Row {
        const char* name;
        const char* icon;
        const char* label;
    };
    // The position in this table is the action's number: row i calls eventBind(i) and fills
    // txtKeys[i]. Keep the order in step with the actions. If kBindableActions grows, add an entry
    // here, or the new row would have null names.
    const Row rows[kBindableActions] = {{"SteerLeft", "ui/icon_steer", "keys.steer_left"},
                                        {"SteerRight", "ui/icon_steer", "keys.steer_right"},
                                        {"Main", "ui/icon_next", "keys.main"},
                                        {"Pause", "ui/icon_pause", "keys.pause"}};
    for (int i = 0; i < kBindableActions; ++i) {
        const float y = height * 0.5f - kTop - kRowStep * (float(i) + 0.5f);
        UiText& key = settingsSwitch(card.object(), rows[i].name, y, rows[i].icon, rows[i].label, [i] {
            if (auto* p = panelKeys::Instance.get()) p->eventBind(i);
        });
        key.fontSize = 48; // a key's name can be two words ("Left Shift"), and so is "Press a key..."
        pk.txtKeys[static_cast<std::size_t>(i)] = ref(key);
    }
    // Half of the note's own height is taken off because the position is that of its centre. Its
    // text box is 20 shorter than the space, to keep it off the last row and the RESET button.
    const float noteY = height * 0.5f - kTop - kBindableActions * kRowStep - kNote * 0.5f;
    text(card.object(), "Fixed", Anchor::center(), {0, noteY}, {820, kNote - 20}, Key("keys.fixed"), 44, kInk, false);
    button(
        card.object(), "Reset", Anchor::bottom(), {0, 60}, {520, 130}, "ui/button_orange", Key("keys.reset"),
        [] {
            if (auto* p = panelKeys::Instance.get()) p->eventReset();
        },
        60);
    auto& close = button(card.object(), "Close", Anchor::topRight(), {20, 20}, {110, 110}, "ui/button_red", "", [] {
        if (auto* p = panelKeys::Instance.get()) p->eventClose();
    });
    close.shortcut = UiButton::Shortcut::Back;
    icon(close.object(), "ui/icon_close", {70, 70});
    shade.setActive(false);
}

Object& buildSettings(Object& root) {
    Object& shade = shadeOver(root, "PanelSettings");
    // On the root for the same reason as the key panel's script: the shade starts inactive, while
    // the buttons that open the settings need a running panelSettings to call.
    auto& ps = root.addComponent<panelSettings>();
    ps.panel = Ref<Object>(shade);
    // Opaque: the lobby's texts would read through a see-through card between the rows.
    // One row every 124 reference pixels down from under the title; the card sits a little high, its last row
    // clear of the advert banner along the bottom.
    constexpr int kRows = 12;
    constexpr float kRowStep = 124, kTop = 180, kBottom = 60, kRaise = 45;
    // Twelve rows give 180 + 12 * 124 + 60 = 1728. Raised by 45 on a screen 1920 high, the card
    // keeps 51 free above and 141 below. kRows has to match the number of y() calls further down,
    // or the last row leaves the card or a gap opens.
    const float height = kTop + kRows * kRowStep + kBottom;
    auto& card = panel(shade, "Card", Anchor::center(), {0, kRaise}, {940, height}, Vec4(1), 48);
    text(card.object(), "Title", Anchor::top(), {0, -50}, {800, 140}, Key("settings.title"), 96, kInk, false);
    // Turns a method taking a step into a handler for settingsRow(), which passes it -1 or 1. The
    // panel is looked up at each press, so nothing here holds on to it.
    auto with = [](auto fn) {
        return [fn](int d) {
            if (auto* p = panelSettings::Instance.get()) (p->*fn)(d);
        };
    };
    // The counterpart for methods without an argument, used by the switches.
    auto tap = [](auto fn) {
        return [fn] {
            if (auto* p = panelSettings::Instance.get()) (p->*fn)();
        };
    };
    int row = 0;
    // Calling y() also moves on to the next row, so the order of the statements below is the order
    // on screen: the first call gives 622, the twelfth -742. Use it exactly once for each row; an
    // extra call leaves an empty place.
    auto y = [&] { return height * 0.5f - kTop - kRowStep * (float(row++) + 0.5f); };
    ps.txtEffectsVolume = ref(settingsRow(card.object(), "Effects", y(), "ui/icon_sound_on", "settings.effects",
                                          with(&panelSettings::eventEffectsVolume)));
    ps.txtMusicVolume = ref(settingsRow(card.object(), "Music", y(), "ui/icon_music", "settings.music",
                                        with(&panelSettings::eventMusicVolume)));
    ps.txtFullscreen = ref(settingsSwitch(card.object(), "Fullscreen", y(), "ui/icon_fullscreen", "settings.fullscreen",
                                          tap(&panelSettings::eventFullscreen)));
    ps.txtVsync = ref(settingsSwitch(card.object(), "Vsync", y(), "ui/icon_vsync", "settings.vsync",
                                     tap(&panelSettings::eventVsync)));
    ps.txtSteering = ref(settingsRow(card.object(), "Steering", y(), "ui/icon_steer", "settings.steering",
                                     with(&panelSettings::eventSteering)));
    ps.txtSteerMode = ref(settingsSwitch(card.object(), "SteerMode", y(), "ui/icon_steer", "settings.steer_mode",
                                         tap(&panelSettings::eventSteerMode)));
    ps.txtColourBlind = ref(settingsSwitch(card.object(), "ColourBlind", y(), "ui/icon_eye", "settings.colour_blind",
                                           tap(&panelSettings::eventColourBlind)));
    ps.txtLanguage = ref(settingsSwitch(card.object(), "Language", y(), "ui/icon_language", "settings.language",
                                        tap(&panelSettings::eventLanguage)));
    ps.txtTextSize = ref(settingsSwitch(card.object(), "TextSize", y(), "ui/icon_textsize", "settings.text_size",
                                        tap(&panelSettings::eventTextSize)));
    ps.txtReducedMotion = ref(settingsSwitch(card.object(), "ReducedMotion", y(), "ui/icon_motion",
                                             "settings.reduced_motion", tap(&panelSettings::eventReducedMotion)));
    ps.txtGhosts = ref(settingsSwitch(card.object(), "Ghosts", y(), "ui/icon_retry", "settings.ghosts",
                                      tap(&panelSettings::eventGhosts)));
    UiText& keys =
        settingsSwitch(card.object(), "Keys", y(), "ui/icon_keys", "settings.keys", tap(&panelSettings::eventKeys));
    keys.fontSize = 48; // the two steering keys' names: "Left Shift / Right Shift" takes two lines
    ps.txtKeys = ref(keys);
    auto& close = button(card.object(), "Close", Anchor::topRight(), {20, 20}, {110, 110}, "ui/button_red", "", [] {
        if (auto* p = panelSettings::Instance.get()) p->eventClose();
    });
    close.shortcut = UiButton::Shortcut::Back;
    icon(close.object(), "ui/icon_close", {70, 70});
    // The key panel is made a child of this shade, after the card, so it covers the settings and
    // disappears with them.
    buildKeys(shade, root);
    shade.setActive(false);
    return shade;
}

// The colour-blind-safe look: the rims, rings and frames the builders above left hidden.
void buildColourBlindLook(Object& root) {
    // Collects by path what the builders created, so it has to run after them, and the object
    // names are part of the contract: a renamed panel or bar ends up as an empty handle here.
    auto& look = root.addComponent<colourBlindLook>();
    Transform& t = root.transform();
    // A path that is not found gives a null pointer instead of a crash.
    auto object = [&](const std::string& path) { return t.find(path) ? &t.find(path)->object() : nullptr; };
    // Inside this function the name hides the image() helper used by the other builders; this one
    // looks up an existing picture and creates nothing. It also gives an empty handle when the
    // object has no UiImage.
    auto image = [&](const std::string& path) {
        return Ref<UiImage>(object(path) ? object(path)->getComponent<UiImage>() : nullptr);
    };
    look.fillSpeed = image("PanelRace/Hud/BarSpeed/Fill");
    look.fillBoxing = image("PanelRace/Hud/BarBoxing/Fill");
    // Both sets of colours are handed over, the normal ones and their replacements, so the look
    // can be switched back as well as on.
    look.colorSpeed = kSpeedFill;
    look.colorBoxing = kBoxingFill;
    look.safeSpeed = kSpeedFillSafe;
    look.safeBoxing = kBoxingFillSafe;
    for (const char* bar : {"PanelRace/Hud/BarSpeed/Outline", "PanelRace/Hud/BarBoxing/Outline"})
        look.outlines.push_back(Ref<Object>(object(bar)));
    for (int i = 0; i < 5; ++i) {
        Transform* dot = t.find("LevelProgress/Level" + std::to_string(i));
        // Pairs the ring with the dot in the same place, so the look can tell from the dot which
        // ring belongs to the current level.
        look.dotRings.emplace_back(Ref<Object>(object("LevelProgress/Ring" + std::to_string(i))), Ref<Transform>(dot));
    }
    // The suffixes turn one board path into two: the first pass looks for
    // PanelResult/Card/RankBoardFrames/Frame0 and PanelResult/Card/RankBoard/Row0. The brackets
    // matter, since they make the right side a std::string before it is joined to the plain
    // character pointer.
    for (const char* board : {"PanelResult/Card/RankBoard", "PanelLose/Card/Standings"})
        for (int i = 0; i < level::kRacersAtMost; ++i)
            look.rowFrames.emplace_back(Ref<Object>(object(board + ("Frames/Frame" + std::to_string(i)))),
                                        image(board + ("/Row" + std::to_string(i))));
    // The same sprite name is given to the rank board and to the standings as the player's tile.
    // Change it in all three places together.
    look.sprPlayerRow = sprite("ui/tile_selected");
}

// Builds the panels under one canvas, then sorts them, then hides those that do not belong to the
// start. Moving a setAsLastSibling() call changes what covers what, as the last one called ends up
// on top.
Ui buildUi(Engine& e, playGame& pg, loadLevel& lv) {
    Ui ui;
    Object& root = canvas(e, "PlayUi", 0);
    auto& panels = root.addComponent<hideShowPanel>();
    buildProgressBar(root, ui);
    buildLobby(root, ui, pg);
    buildRacePanel(root, ui, pg);
    buildResult(root, ui, lv);
    buildLose(root, ui);
    buildPause(root, ui, pg);
    Object& settings = buildSettings(root);
    root.addComponent<desktopPause>();
    buildColourBlindLook(root);
    // The bar sits on top of the lobby and the result panel, the lobby's popups and the coins above it, the
    // settings panel above everything.
    ui.progress->transform().setAsLastSibling();
    buildLobbyEconomy(root, *ui.lobby, pg);
    ui.pause->transform().setAsLastSibling();
    // Tested because the handle may be empty. The lookup comes after buildLobbyEconomy(), which is
    // given pg and so can still set it.
    if (Object* coins = pg.cointHightLight.get()) coins->transform().setAsLastSibling();
    settings.transform().setAsLastSibling();
    // The list is addressed by position: lobby, race, result, lose. Keep this order when adding a
    // panel, and append new ones at the end.
    panels.panelGame = {Ref<Object>(ui.lobby), Ref<Object>(ui.race), Ref<Object>(ui.result), Ref<Object>(ui.lose)};
    panels.process = Ref<Object>(ui.progress);
    // The lobby and the progress bar stay active as the opening view. The pause and settings
    // panels were already switched off by their own builders.
    ui.race->setActive(false);
    ui.result->setActive(false);
    ui.lose->setActive(false);
    return ui;
}

} // namespace

// Creates the scene in order of need: the camera rig before playGame, which refers to it, the
// racer and its looks before loadLevel, and the interface last, because it writes into both
// playGame and loadLevel.
void buildPlayScene(Engine& e) {
    buildSound(e);
    buildTheme(e);
    auto& rig = buildCameraRig(e);

    // Planks laid during a race get a parent of their own at the root, outside the level anchor,
    // so they do not count among its children.
    Object& laid = e.create("LaidPlanks");
    // The level anchor carries the race start controller: its only children are levels.
    Object& anchor = e.create("Level");
    auto& pg = anchor.addComponent<playGame>();
    pg.parentPanelWoodsBuild = Ref<Transform>(laid.transform());
    pg.cointWinStep = tuning().cointWinStep;
    pg.cameraPlayer = Ref<Transform>(rig.transform());
    if (Transform* cam = rig.transform().find("Main Camera"))
        pg.cameraAnim = Ref<Animator>(cam->object().getComponent<Animator>());

    // The racer comes before the level build: the build's creation step dresses the registered racer.
    auto& racer = buildRacer(e);
    Object& looks = buildLooks(racer);
    Object& lvObj = e.create("LoadLevel");
    auto& lv = lvObj.addComponent<loadLevel>();
    // The level loader gets the racer, the anchor for levels and the parent of the looks as
    // handles. Nothing is loaded by these lines; they have to be set before a level is built.
    lv.characterPlayer = Ref<Object>(racer.object());
    lv.posLevel = Ref<Transform>(anchor.transform());
    lv.parentArtCharacter = Ref<Transform>(looks.transform());
    lv.allAi = opponentTemplates();

    Object& poolObj = e.create("SplashPool");
    auto& pool = poolObj.addComponent<poolPaticalWater>();
    pool.prbPaticalWater = "FX/Splash";
    // Allows the pool to make another splash when those it has are in use, instead of leaving one
    // out.
    pool.willgrow = true;

    buildUi(e, pg, lv);
}

} // namespace content
