// The opponents: their templates (one per look drawn from the characters) and the roster part of a level
// template (slots, authored paths and switches, the roster, the naming step and the live standings).
#include "scenes/content.h"
#include "values/catalog.h"

#include "core/GameManager.h"
#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "opponents/distanceCharacter.h"
#include "opponents/eventLoadAi.h"
#include "opponents/flag.h"
#include "opponents/selectNameAi.h"
#include "platform/core/animator.h"
#include "platform/core/resources.h"
#include "platform/nav/spline_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/character.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "race/txtLookAtCamera.h"

using namespace pw;

namespace content {

namespace {

constexpr int kOpponentLooks = static_cast<int>(std::tuple_size_v<decltype(Tuning::opponentSpeedNormal)>);

template <class T> Ref<T> ref(T& c) { return Ref<T>(&c); }

Object& child(Object& parent, const std::string& name, Vec3 pos = Vec3(0)) {
    Object& o = parent.engine().create(name, &parent.transform());
    o.transform().setLocalPosition(pos);
    return o;
}

// The look of opponent template i: the characters after the player's default one, so the field rarely
// wears the player's own colours.
CharacterLook opponentLook(int i) {
    const auto& looks = catalog().looks;
    if (looks.empty()) return {};
    return looks[static_cast<std::size_t>(1 + i) % looks.size()];
}

// Both kinds share the body, the probe and build points, the stack, the effects, the crown and the label;
// the roster turns on the kind the level asks for.
void buildOpponent(Object& root, int lookIndex) {
    const Tuning& tune = tuning();
    root.setLayer(kRacerLayer);
    auto& body = root.addComponent<Rigidbody>();
    body.setMass(tune.racerMass);
    body.setUseGravity(false);
    // Height free: the spline kind never changes its constraints, and its empty-handed hop and its
    // knock-out must fly. The path-finding kind holds its height itself from its first surface on, and
    // gravity stays off until a jump.
    body.setConstraints(RigidbodyConstraints::FreezeRotation);

    // A trigger: racers meet (pickups, knock-outs, the finish line) without ever shoving one another.
    Object& hit = child(root, "Collider");
    hit.setTag(tag::ai);
    hit.setLayer(kRacerLayer);
    auto& sphere = hit.addComponent<SphereCollider>(0.4f);
    sphere.setCenter(Vec3(0, 0.5f, 0));
    sphere.setTrigger(true);

    Object& look = child(root, "Look");
    auto& anim = look.addComponent<Animator>();
    look.addComponent<CharacterModel>(opponentLook(lookIndex));
    static MaterialPtr gold = makeMaterial(Vec3(1.0f, 0.8f, 0.15f));
    Object& crown = child(look, "Crown", Vec3(0, 1.25f, 0));
    crown.addComponent<MeshRenderer>(MeshKind::Cone, gold, Vec3(0.32f, 0.22f, 0.32f));
    crown.setActive(false);

    auto& jumpFx =
        child(root, "JumpPuff", Vec3(0, 0.05f, 0)).addComponent<ParticleSystem>(ParticleSystem::Preset::Puff);
    auto& trail =
        child(root, "SpeedTrail", Vec3(0, 0.4f, -0.3f)).addComponent<ParticleSystem>(ParticleSystem::Preset::Trail);
    trail.loop = true;

    Object& label = child(root, "Label", Vec3(0, 1.75f, 0));
    label.addComponent<txtLookAtCamera>();
    auto& name = child(label, "Name").addComponent<TextLabel3D>();
    name.size = kNameLabelSize;
    // Its own material: the flag component paints the drawn flag onto it.
    Object& flagObj = child(label, "Flag", Vec3(0, 0.38f, 0));
    auto flagLook = makeMaterial(Vec3(1));
    // The neutral flag until the opponent starts and draws its own.
    flagLook->setTexture("_MainTex", root.engine().resources().image("flag/default"));
    flagObj.addComponent<MeshRenderer>(MeshKind::Box, flagLook, Vec3(0.33f, 0.22f, 0.01f));
    flagObj.addComponent<flag>();

    Transform& rayPos = child(root, "RayPos", Vec3(0, 0.25f, 0.3f)).transform();
    Transform& buildAt = child(root, "PosBuildBridge", Vec3(0, -0.04f, 0.52f)).transform();
    Transform& stack = child(root, "Stack", Vec3(0, 0.62f, -0.34f)).transform();

    // Both kinds drive the same body, look and stack; the game switches one of them on per race.
    auto wire = [&](opponentParts& kind) {
        kind.rb = ref(body);
        kind.coliderAi = ref(sphere);
        kind.playerAnim = ref(anim);
        kind.parentWoodPanel = Ref<Transform>(stack);
        kind.speedNormal = tune.opponentSpeedNormal[static_cast<std::size_t>(lookIndex)];
        kind.speedFast = tune.opponentSpeedFast[static_cast<std::size_t>(lookIndex)];
        kind.rayPos = Ref<Transform>(rayPos);
        kind.posBuildBridge = Ref<Transform>(buildAt);
        kind.jump = ref(jumpFx);
        kind.runfast = ref(trail);
        kind.crown = Ref<Object>(crown);
        kind.txtName = ref(name);
        kind.meshAi = Ref<Object>(look);
    };
    auto& ai = root.addComponent<aiScript>();
    wire(ai);
    ai.setSpeed(static_cast<float>(ai.speedNormal));
    ai.angularSpeed = 540;
    ai.setStopped(true); // opponents wait for "GO!"
    ai.setEnabled(false);

    auto& mover = root.addComponent<SplineMover>();
    mover.setSpeed(static_cast<float>(tune.opponentSpeedNormal[static_cast<std::size_t>(lookIndex)]));
    mover.setEnabled(false);
    auto& ai2 = root.addComponent<aiScript2>();
    wire(ai2);
    ai2.pathMover = ref(mover);
    ai2.setEnabled(false);
}

} // namespace

std::vector<std::string> opponentTemplates() {
    std::vector<std::string> names;
    for (int i = 0; i < kOpponentLooks; ++i) names.push_back("AI/Opponent" + std::to_string(i));
    return names;
}

void registerOpponentTemplates(Engine& e) {
    for (int i = 0; i < kOpponentLooks; ++i)
        e.resources().registerTemplate("AI/Opponent" + std::to_string(i),
                                       [i](Object& root) { buildOpponent(root, i); });
}

void buildRoster(Object& root, Transform& slotsParent, const level::LevelData& lv) {
    const level::Opponents& field = lv.opponents;
    // Slots are hidden until the lobby reveals them, so each opponent starts only when it is shown.
    for (std::size_t i = 0; i < field.slots.size(); ++i) {
        Object& slot = root.engine().create("Slot" + std::to_string(i), &slotsParent);
        slot.transform().setPosition(field.slots[i].position);
        slot.transform().setEuler(Vec3(0, field.slots[i].yaw, 0));
        slot.setActive(false);
    }
    Object& pathsObj = child(root, "Paths");
    std::vector<Ref<WaypointPath>> paths;
    for (const level::WaypointPath& p : lv.paths) {
        auto& path = child(pathsObj, p.name).addComponent<WaypointPath>();
        path.localPoints = p.points;
        paths.emplace_back(path);
    }
    auto pathAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(paths.size()) ? paths[static_cast<std::size_t>(i)] : Ref<WaypointPath>();
    };

    // Creation steps wait for the whole template, so the roster is filled in before it creates the field.
    Object& rosterObj = child(root, "Roster");
    auto& roster = rosterObj.addComponent<eventLoadAi>();
    roster.parentAi = Ref<Transform>(slotsParent);
    roster.arrIdAi = field.rosterIds();
    for (int k : field.splinePaths) roster.pathAi2.push_back(pathAt(k));
    roster.idAiSetPath = field.switchers;
    for (const level::OpponentSlot& s : field.slots) roster.arrSpeedAi.push_back({s.speedNormal, s.speedFast});
    for (const auto& list : field.switches) {
        extraPathAi extra;
        for (const level::PathSwitch& s : list) extra.ingredientChangePathAi.push_back({pathAt(s.path), s.waypoint});
        roster.selectPathExtra.push_back(std::move(extra));
    }
    rosterObj.addComponent<selectNameAi>().parentAi = Ref<Transform>(slotsParent);

    Object& standings = child(root, "Standings");
    standings.transform().setPosition(lv.marks.standingsPoint);
    standings.addComponent<distanceCharacter>();
}

} // namespace content
