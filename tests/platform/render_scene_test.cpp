// The headless renderer: what it would draw, how it batches, and where contact shadows land.

#include "platform/render/character.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pw {
namespace {

// Runs the renderer without a window and checks what it builds for a frame: the draw items, the
// batches over them and the counters. The fixture places one tagged camera; tests add objects
// before it, call frame() to step the world and then render, and read that frame's results. World
// and camera last for a whole test, so an object left over from one case would count in the next.
// The last test makes an engine and camera of its own and checks how the field of view follows the
// window's shape.
class HeadlessRender : public ::testing::Test {
protected:
    HeadlessRender() : renderer(world.engine.subsystem<Renderer>()) {
        Object& cam = world.create("Main Camera");
        cam.setTag("MainCamera");
        // With the 20 degree pitch below, the view axis meets y = 0 after 5 / tan 20 = 13.7 units,
        // near z = 3.7, so things placed around z = 5 are well in view.
        cam.transform().setPosition(Vec3(0, 5, -10));
        cam.transform().setEuler(Vec3(20, 0, 0));
        cam.addComponent<Camera>();
    }
    Object& box(const std::string& name, Vec3 at, Transform* parent = nullptr, MaterialPtr m = nullptr) {
        Object& o = world.create(name, parent);
        o.transform().setPosition(at);
        o.addComponent<MeshRenderer>(MeshKind::Box, std::move(m));
        return o;
    }
    void frame() {
        world.step();
        renderer.render(); // the engine skips drawing in headless mode; the walk is what is tested
    }

    // Must stay above renderer: members are built in this order, and the reference comes from this
    // world's engine.
    test::WorldFixture world;
    Renderer& renderer;
};

TEST_F(HeadlessRender, DrawsOnlyActiveEnabledThingsInView) {
    struct Case {
        const char* name;
        void (*hide)(Object& o, Object& parent);
        bool drawn;
    };
    const Case cases[] = {
        {"visible", [](Object&, Object&) {}, true},
        {"inactive object", [](Object& o, Object&) { o.setActive(false); }, false},
        {"inactive parent", [](Object&, Object& p) { p.setActive(false); }, false},
        {"disabled renderer", [](Object& o, Object&) { o.getComponent<MeshRenderer>()->setEnabled(false); }, false},
        {"behind the camera", [](Object& o, Object&) { o.transform().setPosition(Vec3(0, 5, -30)); }, false},
        {"far to the side", [](Object& o, Object&) { o.transform().setPosition(Vec3(80, 0, 10)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& parent = world.create("parent");
        Object& o = box("thing", Vec3(0, 0, 5), &parent.transform());
        c.hide(o, parent);
        frame();
        EXPECT_EQ(renderer.stats().meshes, c.drawn ? 1 : 0);
        EXPECT_EQ(renderer.visibleItems(), c.drawn ? 1 : 0);
        // The visible box of the first case, if it stayed, would make the next case count 1 where
        // it expects 0.
        parent.destroy();
        world.step();
    }
}

TEST_F(HeadlessRender, ThousandsOfPlanksOfOneMaterialAreOneDrawCall) {
    auto wood = makeMaterial(Vec3(0.8f, 0.5f, 0.3f));
    auto paint = makeMaterial(Vec3(0.2f, 0.5f, 0.9f));
    for (int i = 0; i < 3000; ++i) {
        Object& p = world.create("plank");
        // The remainder picks the column and the integer division the row: plank 31 stands at x =
        // -7.0, z = 2.3.
        p.transform().setPosition(Vec3((i % 30) * 0.5f - 7.5f, 0, 2 + (i / 30) * 0.3f));
        // Each hundredth plank is painted, 30 in all. Taken in creation order the materials would
        // alternate in 60 runs, so few batches mean the renderer has grouped them.
        p.addComponent<MeshRenderer>(MeshKind::Plank, i % 100 == 0 ? paint : wood);
    }
    frame();
    EXPECT_EQ(renderer.stats().meshes + renderer.stats().culled, 3000);
    int woodBatches = 0, paintBatches = 0;
    for (const DrawBatch& b : renderer.batches()) {
        woodBatches += b.material == wood.get();
        paintBatches += b.material == paint.get();
        for (int i = b.first; i < b.first + b.count; ++i) EXPECT_EQ(renderer.items()[i].material, b.material);
    }
    // one batch per material and level of detail (near planks keep their chamfer), however many planks
    EXPECT_GE(woodBatches, 1);
    EXPECT_LE(woodBatches, 2);
    EXPECT_GE(paintBatches, 1);
    EXPECT_LE(paintBatches, 2);
    // Two materials at two levels of detail make at most 4 batches, which leaves room for two
    // other calls.
    EXPECT_LE(renderer.drawCalls(), 6);
}

// Three racers' see-through stacks side by side, at the same distances: far to near they alternate plank by
// plank, yet each stack is drawn in a batch or two (one per level of detail), and of each run of veils the
// stack with the nearest plank first. A label among them keeps its place: the veils behind it before it,
// those in front after it.
TEST_F(HeadlessRender, SeeThroughStacksSideBySideAreDrawnStackByStackNearestFirst) {
    std::vector<MaterialPtr> veils;
    for (int s = 0; s < 3; ++s) {
        veils.push_back(makeMaterial(Vec4(0.2f * s, 0.5f, 0.3f, 0.45f)));
        veils.back()->tintOnce = true;
    }
    for (int row = 0; row < 30; ++row)
        for (int s = 0; s < 3; ++s) {
            Object& p = world.create("plank");
            p.transform().setPosition(Vec3(s - 1.0f, 0.2f * row, 4.0f + row * 0.4f - 0.1f * s));
            p.addComponent<MeshRenderer>(MeshKind::Plank, veils[s]);
        }
    Object& tag = world.create("tag");
    tag.transform().setPosition(Vec3(0, 3, 8.1f));
    tag.addComponent<TextLabel3D>().text = "Player";
    frame();

    const auto& items = renderer.items();
    float labelDepth = -1;
    std::vector<std::vector<const DrawBatch*>> runs(1);
    for (const DrawBatch& b : renderer.batches()) {
        if (b.pass != kBlendedPass) continue;
        if (!b.material->tintOnce) {
            labelDepth = items[b.first].depth;
            runs.emplace_back();
            continue;
        }
        runs.back().push_back(&b);
        for (int i = b.first; i < b.first + b.count; ++i) {
            EXPECT_EQ(items[i].material, b.material);
            if (labelDepth >= 0)
                EXPECT_LT(items[i].depth, labelDepth) << "a veil in front of the label is drawn after it";
        }
    }
    ASSERT_EQ(runs.size(), 2u) << "the label splits the veils in two runs";
    int veilBatches = 0;
    for (const auto& run : runs) {
        ASSERT_FALSE(run.empty());
        veilBatches += static_cast<int>(run.size());
        const DrawBatch* nearest = run.front();
        float best = 1e9f;
        for (const DrawBatch* b : run)
            for (int i = b->first; i < b->first + b->count; ++i)
                if (items[i].depth < best) best = items[i].depth, nearest = b;
        EXPECT_EQ(run.front()->material, nearest->material) << "the stack with the run's nearest plank first";
    }
    for (const DrawBatch* b : runs.front())
        for (int i = b->first; i < b->first + b->count; ++i) EXPECT_GT(items[i].depth, labelDepth);
    EXPECT_LE(veilBatches, 2 * 3 * 2) << "a batch per run, stack and level of detail";
}

TEST_F(HeadlessRender, ContactShadowLandsOnTheBoxBelowAndFadesWithHeight) {
    Object& ground = box("island", Vec3(0, -0.5f, 5));
    // Centre -0.5 and height 1 put the top at y = 0, and the box reaches from x = -5 to 5. The
    // racer's last place, x = 8, is thus 3 units past the edge.
    ground.getComponent<MeshRenderer>()->size = Vec3(10, 1, 10);
    Object& racer = world.create("racer");
    racer.addComponent<Animator>();
    racer.addComponent<CharacterModel>();

    struct Case {
        float y;
        bool shadow;
    };
    for (Case c : {Case{0.0f, true}, Case{1.5f, true}, Case{4.0f, false}}) {
        SCOPED_TRACE(c.y);
        racer.transform().setPosition(Vec3(0, c.y, 5));
        frame();
        EXPECT_EQ(renderer.stats().shadows, c.shadow ? 1 : 0);
        for (const DrawItem& it : renderer.items()) {
            if (it.mesh != MeshKind::Quad || it.pass != 1) continue;
            EXPECT_NEAR(it.model[3].y, 0.0f, 0.05f) << "the shadow lies on the island's top";
        }
    }
    // off the island's edge and no water: nothing to land on
    racer.transform().setPosition(Vec3(8, 0, 5));
    frame();
    EXPECT_EQ(renderer.stats().shadows, 0);
}

TEST_F(HeadlessRender, LabelsAndParticlesAreBlendedAfterOpaqueThings) {
    box("crate", Vec3(0, 0, 5));
    Object& tag = world.create("tag");
    tag.transform().setPosition(Vec3(0, 1.5f, 5));
    tag.addComponent<TextLabel3D>().text = "Player";
    Object& fx = world.create("puff");
    fx.transform().setPosition(Vec3(1, 0, 5));
    fx.addComponent<ParticleSystem>(ParticleSystem::Preset::Puff).play();
    Object& flag = world.create("flag");
    flag.transform().setPosition(Vec3(-1, 1, 5));
    // A quarter turn puts the flag's right at a right angle to the camera's, so a quad turned to
    // the camera would give a dot product near 0 below, not 1.
    flag.transform().setEuler(Vec3(0, 90, 0));
    auto& sprite = flag.addComponent<SpriteQuad>();
    sprite.faceCamera = false;
    sprite.size = Vec2(2, 1);
    frame();
    EXPECT_EQ(renderer.stats().labels, 1);
    EXPECT_EQ(renderer.stats().sprites, 1);
    // a sprite that does not face the camera lies in its object's own plane: its width along the object's right
    for (const DrawItem& it : renderer.items()) {
        if (glm::length(Vec3(it.model[3]) - Vec3(-1, 1, 5)) > 1e-4f) continue;
        EXPECT_NEAR(glm::dot(glm::normalize(Vec3(it.model[0])), flag.transform().right()), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(Vec3(it.model[0])), 2.0f, 1e-4f);
    }
    EXPECT_GT(renderer.stats().particles, 0);
    bool seenBlended = false;
    for (const DrawBatch& b : renderer.batches()) {
        if (b.pass == 1) seenBlended = true;
        else EXPECT_FALSE(seenBlended) << "an opaque batch after a blended one";
    }
    // Without this the loop could pass with no blended batch in the list.
    EXPECT_TRUE(seenBlended);
}

} // namespace
} // namespace pw

// A camera framed for portrait keeps its horizontal field in a wider window, down to its floor; narrower
// windows and cameras without a reference keep the vertical field.
TEST(CameraFraming, AWiderWindowKeepsTheHorizontalFieldDownToTheFloor) {
    pw::Engine e;
    e.setHeadless(true);
    auto& cam = e.create("cam").addComponent<pw::Camera>();
    cam.fov = 55;
    auto horizontal = [](float vfov, float aspect) {
        // The half angles are linked by their tangents: 55 degrees vertical at an aspect of 0.5625
        // gives about 32.6 degrees horizontal.
        return glm::degrees(2 * std::atan(std::tan(glm::radians(vfov) / 2) * aspect));
    };
    const float portrait = 1080.0f / 1920.0f;
    EXPECT_FLOAT_EQ(cam.verticalFov(16.0f / 9.0f), 55) << "no reference: the vertical field holds";
    cam.referenceAspect = portrait;
    cam.minFov = 10;
    EXPECT_FLOAT_EQ(cam.verticalFov(portrait), 55);
    EXPECT_FLOAT_EQ(cam.verticalFov(0.4f), 55) << "a taller window is not narrowed";
    for (float aspect : {0.75f, 1.0f, 16.0f / 9.0f})
        EXPECT_NEAR(horizontal(cam.verticalFov(aspect), aspect), horizontal(55, portrait), 1e-3f) << aspect;
    cam.minFov = 34;
    // Keeping those 32.6 degrees at 16:9 takes a vertical field of about 18.7. That was above the
    // earlier floor of 10 but is below 34, so now the floor decides.
    EXPECT_FLOAT_EQ(cam.verticalFov(16.0f / 9.0f), 34);
}
