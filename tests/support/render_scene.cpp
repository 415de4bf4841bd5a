/*
 * Fills an engine with a fixed play-like view: sun, sea, three islands, planks, characters and a
 * camera. The options set how many planks and characters there are and whether name labels and a
 * particle trail are added. Positions come from loop indices, so equal options give the same
 * layout. The returned struct points at the player, the camera and the plank material, so a caller
 * can reach them without searching the engine.
 */
#include "tests/support/render_scene.h"

#include "platform/core/animator.h"
#include "platform/render/character.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"
#include "values/tags.h"

#include <cmath>

namespace pw::test {
namespace {

// `centre` is the middle of the top face, not of the box: the 2-high base is lowered by 1, so its
// top lands on centre.y. `size.y` is ignored, which is why callers pass 0.
void island(Engine& e, Vec3 centre, Vec3 size, const MaterialPtr& sand, const MaterialPtr& grass) {
    Object& base = e.create("island");
    base.transform().setPosition(centre + Vec3(0, -1.0f, 0));
    base.addComponent<MeshRenderer>(MeshKind::Box, sand, Vec3(size.x, 2.0f, size.z));
    Object& top = e.create("grass", &base.transform());
    top.transform().setLocalPosition(Vec3(0, 1.0f, 0));
    // The grass is 0.6 smaller in x and z, leaving a 0.3 rim of sand on each side. Centred on the
    // sand's top face, its 0.12 thickness rises 0.06 above it, the height the characters are
    // placed at.
    top.addComponent<MeshRenderer>(MeshKind::Box, grass, Vec3(size.x - 0.6f, 0.12f, size.z - 0.6f));
}

} // namespace

RenderScene buildRenderScene(Engine& e, const RenderSceneOptions& opts) {
    RenderScene s;
    auto sand = makeMaterial(Vec3(0.98f, 0.86f, 0.6f));
    auto grass = makeMaterial(Vec3(0.42f, 0.72f, 0.32f));
    s.plankMaterial = makeMaterial(Vec3(0.86f, 0.56f, 0.3f));

    Object& sun = e.create("Directional Light");
    sun.transform().setEuler(Vec3(50, 30, 0));
    sun.addComponent<DirectionalLight>();

    Object& sea = e.create("water");
    sea.transform().setPosition(Vec3(0, -0.45f, 60));
    sea.addComponent<WaterSurface>();

    island(e, Vec3(0, 0, 0), Vec3(12, 0, 14), sand, grass);
    island(e, Vec3(-2, 0, 30), Vec3(10, 0, 10), sand, grass);
    island(e, Vec3(4, 0, 58), Vec3(14, 0, 12), sand, grass);

    // A bridge from the first island towards the second, then piles of loose planks on the islands; past
    // what fits there, rows of planks further down the course.
    int laid = 0;
    // Counts each plank in `laid`, which the three loops below share as their budget; the last
    // loop has no other end condition.
    auto plank = [&](Vec3 p, float yaw) {
        Object& o = e.create("plank");
        o.setTag(tag::brick);
        o.transform().setPosition(p);
        o.transform().setEuler(Vec3(0, yaw, 0));
        o.addComponent<MeshRenderer>(MeshKind::Plank, s.plankMaterial, Vec3(1.2f, 0.16f, 0.42f));
        ++laid;
    };
    // Steps of 0.45 leave a 0.03 gap between planks 0.42 long. The first island ends at z = 7, and
    // all 18 planks reach only z = 14.95, short of the second at z = 25.
    for (int i = 0; i < 18 && laid < opts.planks; ++i) plank(Vec3(0.5f, -0.1f, 7.3f + i * 0.45f), 0);
    for (int pile = 0; pile < 6 && laid < opts.planks; ++pile) {
        Vec3 at(-3.5f + (pile % 3) * 3.5f, 0.14f, 2.5f + (pile / 3) * 2.5f);
        // Layers rise 0.17 for planks 0.16 thick, so faces never coincide; every other layer is
        // turned 90 degrees.
        for (int k = 0; k < 6 && laid < opts.planks; ++k) plank(at + Vec3(0, k * 0.17f, 0), (k % 2) * 90.0f);
    }
    // Starts once the 18 bridge and 36 pile planks are used up. Each row holds 40, 8 across and 5
    // high: with 100 planks, 46 land here, and the last (i = 45) is row 1, col 5, at x = 3, z =
    // 27.9.
    for (int i = 0; laid < opts.planks; ++i) {
        int row = i / 40, col = i % 40;
        plank(Vec3(-8 + (col % 8) * 2.2f, 0.14f + (col / 8) * 0.17f, 27 + row * 0.9f), 0);
    }

    static const CharacterLook looks[] = {
        {"You",
         {0.2f, 0.55f, 0.95f},
         {1.0f, 0.8f, 0.65f},
         {0.2f, 0.25f, 0.45f},
         {1.0f, 0.85f, 0.15f},
         {0.3f, 0.2f, 0.1f},
         "cap",
         "short"},
        {"Mia",
         {0.95f, 0.35f, 0.55f},
         {0.95f, 0.75f, 0.6f},
         {0.35f, 0.2f, 0.4f},
         {1, 1, 1},
         {0.9f, 0.7f, 0.3f},
         "bow",
         "long"},
        {"Rex",
         {0.3f, 0.75f, 0.35f},
         {0.75f, 0.55f, 0.4f},
         {0.25f, 0.3f, 0.2f},
         {0.2f, 0.2f, 0.25f},
         {0.1f, 0.1f, 0.1f},
         "tophat",
         "none"},
        {"Kai",
         {1.0f, 0.6f, 0.15f},
         {1.0f, 0.82f, 0.7f},
         {0.3f, 0.3f, 0.35f},
         {0.8f, 0.15f, 0.15f},
         {0.2f, 0.15f, 0.1f},
         "bandana",
         "spiky"},
        {"Ivy",
         {0.6f, 0.4f, 0.9f},
         {0.9f, 0.7f, 0.55f},
         {0.2f, 0.2f, 0.3f},
         {0.95f, 0.95f, 0.95f},
         {0.5f, 0.25f, 0.1f},
         "helmet",
         "short"},
        {"Bo",
         {0.95f, 0.85f, 0.25f},
         {0.7f, 0.5f, 0.35f},
         {0.3f, 0.25f, 0.5f},
         {0.9f, 0.3f, 0.2f},
         {0.1f, 0.1f, 0.1f},
         "horns",
         "none"},
        {"Zed",
         {0.2f, 0.8f, 0.8f},
         {1.0f, 0.8f, 0.7f},
         {0.25f, 0.2f, 0.2f},
         {0.3f, 0.3f, 0.9f},
         {0.6f, 0.3f, 0.1f},
         "beanie",
         "long"},
        {"Lu",
         {0.9f, 0.9f, 0.95f},
         {0.95f, 0.78f, 0.62f},
         {0.5f, 0.2f, 0.2f},
         {0.2f, 0.6f, 0.3f},
         {0.9f, 0.5f, 0.2f},
         "none",
         "spiky"},
    };
    // Four characters to a line, looks repeating after eight. The pose cycles by i % 3: running,
    // running with planks, standing. For i = 5, x is -0.8, z is -0.2 and the character stands.
    for (int i = 0; i < opts.characters; ++i) {
        Object& racer = e.create(i == 0 ? "Player" : "Opponent");
        float x = (i % 4 - 1.5f) * 1.6f, z = -2.0f + (i / 4) * 1.8f;
        racer.transform().setPosition(Vec3(x, 0.06f, z));
        auto& anim = racer.addComponent<Animator>();
        anim.setFloat("RunningSpeed", i % 3 == 2 ? 0.0f : 10.0f);
        anim.setBool("HasPlanks", i % 3 == 1);
        racer.addComponent<CharacterModel>(looks[i % 8]);
        if (opts.labels) {
            Object& tag = e.create("name", &racer.transform());
            tag.transform().setLocalPosition(Vec3(0, 1.45f, 0));
            auto& label = tag.addComponent<TextLabel3D>();
            label.text = looks[i % 8].name;
        }
        if (i == 0) s.player = &racer;
    }
    // With no characters there is no player to carry the trail, so it is skipped.
    if (opts.particles && s.player) {
        Object& fx = e.create("trail", &s.player->transform());
        fx.transform().setLocalPosition(Vec3(0, 0.1f, -0.2f));
        auto& ps = fx.addComponent<ParticleSystem>(ParticleSystem::Preset::Trail);
        ps.loop = true;
        ps.play();
    }

    Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition(Vec3(0, 6.0f, -10.0f));
    cam.transform().setEuler(Vec3(28, 0, 0));
    cam.addComponent<Camera>().fov = 60;
    s.camera = &cam;
    return s;
}

} // namespace pw::test
