// Templates of the things a race is made of: the planks (lying, carried, laid), the splash, the two
// pickups, and the fifty level templates built from the level files.
#include "scenes/content.h"

#include "core/GameManager.h"
#include "core/outer.h"
#include "core/outerBridge.h"
#include "platform/core/resources.h"
#include "platform/core/tween.h"
#include "platform/level/level_data.h"
#include "platform/level/level_nav.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "race/PlatformSpawner.h"
#include "race/eventItemBoxing.h"
#include "race/eventItemSpeed.h"
#include "race/eventLoadItem.h"
#include "race/finalWin.h"
#include "race/rotateHammer.h"
#include "values/catalog.h"

#include <map>

using namespace pw;

namespace content {

namespace {

// Plank dimensions: across the run, thickness, along the run. A laid plank buys about half a unit of
// bridge, the figure the levels are built around.
const Vec3 kPlankSize(1.15f, 0.08f, 0.56f);

Object& child(Object& parent, const std::string& name, Vec3 pos = Vec3(0)) {
    Object& o = parent.engine().create(name, &parent.transform());
    o.transform().setLocalPosition(pos);
    return o;
}

Object& mark(Object& parent, const std::string& name, Vec3 world) {
    Object& o = child(parent, name);
    o.transform().setPosition(world);
    return o;
}

MaterialPtr skinMaterial(int i) {
    static std::vector<MaterialPtr> cache;
    const auto& skins = catalog().skins;
    if (cache.empty())
        for (auto& s : skins) {
            auto m = makeMaterial(Vec3(1));
            m->setTexture("_MainTex", Engine::current().resources().image("planks/skin_" + std::to_string(s.index)));
            if (!m->texture("_MainTex")) m->color = Vec4(s.color, 1);
            cache.push_back(m);
        }
    return cache[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(cache.size()) - 1))];
}

void buildBrick(Object& root) {
    root.setTag(tag::brick);
    root.setLayer(kPickupLayer);
    auto& box = root.addComponent<BoxCollider>(Vec3(1.2f, 0.8f, 0.7f));
    box.setCenter(Vec3(0, 0.35f, 0));
    box.setTrigger(true);
    static MaterialPtr wood = [] {
        auto m = makeMaterial(Vec3(1));
        m->setTexture("_MainTex", Engine::current().resources().image("planks/skin_0"));
        return m;
    }();
    auto& mesh = root.addComponent<MeshRenderer>(MeshKind::Plank, wood, kPlankSize);
    mesh.offset = Vec3(0, 0.04f, 0);
}

void buildCarriedPlank(Object& root, int skin) {
    root.setTag(tag::bridge);
    root.setLayer(kCarriedPlankLayer);
    auto& body = root.addComponent<Rigidbody>();
    body.setKinematic(true);
    body.setUseGravity(false);
    body.setConstraints(RigidbodyConstraints::FreezeAll);
    body.setMass(0.2f);
    // Off while carried, so a pickup never registers a collider only to drop it again; the racer turns it
    // on when the plank is laid.
    root.addComponent<BoxCollider>(kPlankSize).setEnabled(false);
    root.addComponent<MeshRenderer>(MeshKind::Plank, skinMaterial(skin), kPlankSize);
}

} // namespace

// A short, slightly untidy stack, as a racer carries it: the skin reads from its faces and its edges.
void buildShopPlanks(Object& root, int skin) {
    const float yaw[] = {4, -6, 3, -4, 7};
    for (int i = 0; i < 5; ++i) {
        Object& plank = child(root, "Plank" + std::to_string(i), Vec3(0, 0.04f + 0.085f * static_cast<float>(i), 0));
        plank.transform().setLocalEuler(Vec3(0, yaw[i], 0));
        plank.addComponent<MeshRenderer>(MeshKind::Plank, skinMaterial(skin), kPlankSize);
    }
}

namespace {

void buildSplash(Object& root) {
    auto& fx = root.addComponent<ParticleSystem>(ParticleSystem::Preset::Splash);
    fx.startLifetime = 1.2f;
}

// A pickup stands on its anchor: a trigger a racer runs through, a glowing pad on the sand, and the picture
// above it, which floats up and down and sways so it reads as something to take, not as scenery. Only the
// picture moves: the trigger stays put.
Object& pickupBase(Object& root, const std::string& tag, Vec3 padColour) {
    root.setTag(tag);
    root.setLayer(kPickupLayer);
    auto& box = root.addComponent<BoxCollider>(Vec3(1.1f, 1.4f, 1.1f));
    box.setCenter(Vec3(0, 0.7f, 0));
    box.setTrigger(true);
    auto pad = makeMaterial(padColour);
    pad->emission = Vec4(padColour * 0.45f, 0);
    child(root, "Pad", Vec3(0, 0.03f, 0)).addComponent<MeshRenderer>(MeshKind::Cylinder, pad, Vec3(1.2f, 0.05f, 1.2f));
    Object& model = child(root, "Model", Vec3(0, 0.75f, 0));
    model.transform().setLocalScale(Vec3(1.4f));
    tween::moveLocal(box, model.transform(), Vec3(0, 1.05f, 0), 0.7f).ease(Ease::InOutSine).loopsYoyo();
    model.transform().setLocalEuler(Vec3(0, -25, 0));
    tween::rotateLocal(box, model.transform(), Vec3(0, 25, 0), 1.1f).ease(Ease::InOutSine).loopsYoyo();
    return model;
}

// A yellow lightning bolt facing the runner: two slanted strokes joined by a short cross-piece.
void buildItemSpeed(Object& root) {
    root.addComponent<eventItemSpeed>();
    Object& model = pickupBase(root, "itemSpeed", Vec3(0.25f, 0.7f, 1.0f));
    static MaterialPtr bolt = [] {
        auto m = makeMaterial(Vec3(1.0f, 0.84f, 0.15f));
        m->emission = Vec4(0.45f, 0.36f, 0.05f, 0);
        return m;
    }();
    auto stroke = [&](const char* name, Vec3 at, Vec3 size, float tilt) {
        Object& o = child(model, name, at);
        o.transform().setLocalEuler(Vec3(0, 0, tilt));
        o.addComponent<MeshRenderer>(MeshKind::Box, bolt, size);
    };
    stroke("Upper", Vec3(0.1f, 0.26f, 0), Vec3(0.26f, 0.6f, 0.16f), -28);
    stroke("Cross", Vec3(0.03f, 0, 0), Vec3(0.5f, 0.15f, 0.16f), 12);
    stroke("Lower", Vec3(-0.03f, -0.26f, 0), Vec3(0.2f, 0.62f, 0.16f), -28);
}

// A red boxing glove, fist up: the fist, the thumb on its side and the white cuff below.
void buildItemBoxing(Object& root) {
    root.addComponent<eventItemBoxing>();
    Object& model = pickupBase(root, "itemBoxing", Vec3(1.0f, 0.45f, 0.3f));
    static MaterialPtr red = [] {
        auto m = makeMaterial(Vec3(0.9f, 0.16f, 0.14f));
        m->emission = Vec4(0.25f, 0.03f, 0.02f, 0);
        return m;
    }();
    static MaterialPtr cuff = makeMaterial(Vec3(0.97f, 0.97f, 0.95f));
    child(model, "Fist", Vec3(0, 0.1f, 0)).addComponent<MeshRenderer>(MeshKind::Sphere, red, Vec3(0.62f, 0.58f, 0.5f));
    child(model, "Thumb", Vec3(-0.3f, -0.02f, -0.06f))
        .addComponent<MeshRenderer>(MeshKind::Sphere, red, Vec3(0.24f, 0.3f, 0.24f));
    child(model, "Cuff", Vec3(0, -0.3f, 0))
        .addComponent<MeshRenderer>(MeshKind::Cylinder, cuff, Vec3(0.42f, 0.24f, 0.4f));
}

} // namespace

// The arm sweeps over a racer's head; the head is a body of its own, moved by physics along its circle,
// so it shoves a racer it meets instead of appearing inside it.
void buildHammer(Object& parent, const level::Hammer& h) {
    static MaterialPtr post = makeMaterial(Vec3(0.35f, 0.3f, 0.32f));
    static MaterialPtr red = makeMaterial(Vec3(0.9f, 0.22f, 0.2f));
    constexpr float kArmHeight = 1.9f; // above the tallest look with its crown
    Object& o = mark(parent, "Hammer", h.pivot);
    auto& spin = o.addComponent<rotateHammer>();
    spin.degreesPerSecond = h.degreesPerSecond;
    spin.angle = h.startAngle;
    spin.armLength = h.armLength;
    spin.headHeight = h.headSize.y * 0.5f + 0.05f;
    child(o, "Post", Vec3(0, kArmHeight * 0.5f + 0.1f, 0))
        .addComponent<MeshRenderer>(MeshKind::Cylinder, post, Vec3(0.3f, kArmHeight + 0.2f, 0.3f));
    child(o, "Arm", Vec3(h.armLength * 0.5f, kArmHeight, 0))
        .addComponent<MeshRenderer>(MeshKind::Box, post, Vec3(h.armLength, 0.14f, 0.14f));
    const float dropLength = kArmHeight - h.headSize.y - 0.05f;
    child(o, "Drop", Vec3(h.armLength, kArmHeight - dropLength * 0.5f, 0))
        .addComponent<MeshRenderer>(MeshKind::Box, post, Vec3(0.12f, dropLength, 0.12f));
    Object& hit = child(parent, "HammerHead");
    hit.setTag(tag::spinnyHammer);
    auto& body = hit.addComponent<Rigidbody>();
    body.setKinematic(true);
    body.setUseGravity(false);
    hit.addComponent<BoxCollider>(h.headSize);
    hit.addComponent<MeshRenderer>(MeshKind::Box, red, h.headSize);
    spin.head = Ref<Rigidbody>(&body);
}

void buildLevel(Object& root, const level::LevelData& lv) {
    auto& gm = root.addComponent<GameManager>();
    gm._PlatFormSpawn = "Plank/Brick";
    gm.waitShowAi = lv.revealTime;

    Object& islands = child(root, "Islands");
    for (std::size_t i = 0; i < lv.islands.size(); ++i) {
        const auto& is = lv.islands[i];
        Object& o = mark(islands, "Island" + std::to_string(i), is.box.center);
        o.setTag(tag::Ground);
        o.addComponent<BoxCollider>(is.box.size);
        o.addComponent<MeshRenderer>(MeshKind::Box, themeMaterials().side, is.box.size);
        Object& top = child(o, "Top", Vec3(0, is.box.size.y * 0.5f - 0.06f, 0));
        top.addComponent<MeshRenderer>(MeshKind::Box, themeMaterials().top,
                                       Vec3(is.box.size.x + 0.08f, 0.14f, is.box.size.z + 0.08f));
    }
    Object& edges = child(root, "Edges");
    for (auto& e : lv.edges) {
        Object& o = mark(edges, "Edge", e.box.center);
        o.addComponent<BoxCollider>(e.box.size);
        o.addComponent<outer>();
    }
    for (auto& e : lv.bridgeEdges) {
        Object& o = mark(edges, "BridgeEdge", e.box.center);
        o.addComponent<BoxCollider>(e.box.size);
        o.addComponent<outerBridge>();
    }
    Object& water = mark(root, "Water", lv.water.trigger.center);
    water.setTag(tag::water);
    water.addComponent<BoxCollider>(lv.water.trigger.size).setTrigger(true);
    Object& surface =
        mark(root, "WaterSurface", Vec3(lv.water.surface.center.x, lv.water.surfaceHeight, lv.water.surface.center.z));
    auto& ws = surface.addComponent<WaterSurface>();
    ws.size = Vec2(std::max(lv.water.surface.size.x, 300.0f), std::max(lv.water.surface.size.z, 400.0f));
    ws.material = themeMaterials().water;

    Object& spots = child(root, "PlankSpots");
    for (auto& s : lv.plankSpots) {
        Object& o = mark(spots, "Spot", s.position);
        o.transform().setEuler(Vec3(0, s.yaw, 0));
        o.addComponent<PlatformSpawner>();
    }

    Object& pickups = child(root, "Pickups");
    auto& items = pickups.addComponent<eventLoadItem>();
    items.prbItemSpeed = "Item/Speed";
    items.prbItemBoxing = "Item/Boxing";
    items.countItemBoxing = lv.pickups.boxingGloves;
    items.Item = Ref<Transform>(pickups.transform());
    for (auto& a : lv.pickups.anchors) mark(pickups, "Anchor", a);
    // A path-change box lies across an island; its parent also closes a shortcut on the navigation mesh
    // until a leading opponent hides it.
    Object& boxes = child(root, "PathChangeBoxes");
    for (auto& b : lv.pathChangeBoxes) {
        Object& holder = child(boxes, "PathChange");
        Object& trigger = mark(holder, "Box", b.trigger.center);
        trigger.setTag(tag::boxChangePath);
        trigger.addComponent<BoxCollider>(b.trigger.size).setTrigger(true);
        auto& block = mark(holder, "Obstacle", b.obstacle.center).addComponent<NavObstacle>();
        block.size = b.obstacle.size;
    }

    Object& hammers = child(root, "Hammers");
    for (auto& h : lv.hammers) buildHammer(hammers, h);

    Object& marks = child(root, "Marks");
    gm.posPlayer = Ref<Transform>(mark(marks, "posPlayer", lv.marks.playerStart).transform());
    gm.posEndWin = Ref<Transform>(mark(marks, "posEndWin", lv.marks.posEndWin).transform());
    gm.vectorStep = Ref<Transform>(mark(marks, "vectorStep", lv.marks.vectorStep).transform());
    gm.posCameraLose = Ref<Transform>(mark(marks, "posCameraLose", lv.marks.posCameraLose).transform());
    gm.posTagetEnd = Ref<Transform>(mark(marks, "posTagetEnd", lv.marks.posTagetEnd).transform());
    gm.posTaget = Ref<Transform>(mark(marks, "posTaget", lv.marks.posTaget).transform());
    Object& ais = child(root, "Opponents");
    gm.parentAi = Ref<Transform>(ais.transform());
    buildRoster(root, ais.transform(), lv);

    Object& finish = mark(root, "FinishLine", lv.finishLine.volume.center);
    finish.addComponent<BoxCollider>(lv.finishLine.volume.size).setTrigger(true);
    auto& fw = finish.addComponent<finalWin>();
    Object& ends = child(root, "EndPlaces");
    for (auto& p : lv.finishLine.endPlaces) mark(ends, "End", p);
    fw.posEnd = Ref<Transform>(ends.transform());
    fw.tagetCamera = Ref<Transform>(mark(root, "tagetCamera", lv.finishLine.peopleWinFacing).transform());

    // Win steps are numbered by their order among their siblings, so nothing else may sit beside them.
    Object& steps = child(root, "WinSteps");
    static MaterialPtr stepColours[3] = {makeMaterial(Vec3(0.98f, 0.83f, 0.25f)),
                                         makeMaterial(Vec3(0.96f, 0.96f, 0.94f)),
                                         makeMaterial(Vec3(0.98f, 0.55f, 0.25f))};
    for (auto& w : lv.winSteps) {
        Object& o = mark(steps, "Step" + std::to_string(w.number), w.box.center);
        o.setTag(tag::stepWin);
        o.addComponent<BoxCollider>(w.box.size);
        o.addComponent<MeshRenderer>(MeshKind::Box, stepColours[w.number % 3], w.box.size);
        Object& label = child(o, "Number", Vec3(0, w.box.size.y * 0.5f + 0.02f, -w.box.size.z * 0.5f - 0.02f));
        auto& t = label.addComponent<TextLabel3D>();
        t.text = std::to_string(w.number);
        t.size = 0.6f;
    }
}

std::shared_ptr<const level::LevelData> levelData(int n) {
    static std::map<std::filesystem::path, std::shared_ptr<const level::LevelData>> cache;
    auto file = Engine::current().resources().file("levels/Level" + std::to_string(n) + ".json");
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::vector<level::Problem> problems;
    auto lv = level::loadLevelFile(file, problems);
    // The race's components index the level's islands, paths and slots without a test of their own: a level
    // that fails its check is not built at all.
    if (lv) level::checkLevel(*lv, file.filename().string(), problems);
    if (!problems.empty()) {
        const std::size_t more = problems.size() - 1;
        Log::error(
            "level " + std::to_string(n) + " cannot be played: " + level::toString(problems.front()) +
            (more ? " (and " + std::to_string(more) + " more problems; plankway --check-levels lists them)" : ""));
        return nullptr; // not cached: a mended file is read again at the next build
    }
    return cache[file] = std::make_shared<const level::LevelData>(std::move(*lv));
}

void registerTemplates(Engine& e) {
    auto& r = e.resources();
    r.registerTemplate("Plank/Brick", buildBrick);
    for (std::size_t i = 0; i < catalog().skins.size(); ++i)
        r.registerTemplate("Plank/Skin" + std::to_string(i),
                           [i](Object& root) { buildCarriedPlank(root, static_cast<int>(i)); });
    for (std::size_t i = 0; i < catalog().skins.size(); ++i)
        r.registerTemplate("PlankShop/Skin" + std::to_string(i),
                           [i](Object& root) { buildShopPlanks(root, static_cast<int>(i)); });
    r.registerTemplate("FX/Splash", buildSplash);
    r.registerTemplate("Item/Speed", buildItemSpeed);
    r.registerTemplate("Item/Boxing", buildItemBoxing);
    registerOpponentTemplates(e);
    for (int n = 1; n <= kLevelCount; ++n) {
        r.registerTemplate("Level/Level" + std::to_string(n), [n](Object& root) {
            auto lv = levelData(n);
            if (!lv) {
                root.destroy(); // refused: the level builder goes on to the next level
                return;
            }
            // The mesh first: the path-change obstacles block it as they are shown, and the opponents
            // plan on it when the lobby reveals them.
            root.engine().subsystem<NavSystem>().loadForLevel(
                root.engine().resources().file("levels/Level" + std::to_string(n) + ".json"), level::navGeometry(*lv));
            buildLevel(root, *lv);
        });
    }
}

} // namespace content
