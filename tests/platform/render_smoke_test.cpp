// Renders real frames in a window (Xvfb or SDL's offscreen driver) and checks the picture.

#include "platform/render/character.h"
#include "platform/render/fonts.h"
#include "platform/render/mesh_data.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_demo.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "platform/window/window.h"
#include "tests/support/render_scene.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <unistd.h>

namespace pw {
namespace {

std::filesystem::path shotDir() {
    auto d = std::filesystem::path(PLANKWAY_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(d);
    return d;
}

struct Rgb {
    int r, g, b;
};
Rgb pixel(const Image& img, int x, int y) {
    const unsigned char* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The white pixels of `shot` inside `r`: the ink of a white text drawn there.
int whiteInkIn(const Image& shot, const Rect& r) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(shot.height, int(r.y + r.height)); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(shot.width, int(r.x + r.width)); ++x) {
            const Rgb c = pixel(shot, x, y);
            n += c.r > 200 && c.g > 200 && c.b > 200;
        }
    return n;
}

class RenderSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.width = width;
        o.height = height;
        o.vsync = false;
        o.msaaOnSoftwareGl = forceMsaa;
        std::string err;
        window = Window::open(o, &err);
        if (!window) GTEST_SKIP() << "no GL window on this machine: " << err;
        world.engine.setHeadless(false);
        renderer = &world.engine.subsystem<Renderer>(); // first: the UI draws over the 3D frame
        renderer->attach(window.get());
        ASSERT_TRUE(renderer->hasGl()) << "window opened but the renderer could not set up GL";
        ui = &world.engine.subsystem<UiSystem>();
        ui->attach(window.get());
    }
    void TearDown() override {
        if (ui) ui->attach(nullptr);
        if (renderer) renderer->attach(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->pollEvents();
            world.step();
            if (i + 1 < n) window->present();
        }
    }

    // A camera at `at` looking along +z.
    void cameraAt(Vec3 at) {
        Object& cam = world.create("cam");
        cam.transform().setPosition(at);
        cam.addComponent<Camera>();
    }
    // A plain red sky and no fog: whatever is drawn stands out against it.
    void plainRedSky() {
        auto sky = makeMaterial(Vec4(0.9f, 0.1f, 0.1f, 1));
        sky->emission = Vec4(0.9f, 0.1f, 0.1f, 1); // horizon too
        renderer->settings().sky = sky;
        renderer->settings().fogStart = 1000;
        renderer->settings().fogEnd = 2000;
    }
    static bool isSky(Rgb c) { return c.r > 180 && c.g < 60; }
    // Where a world point lands in the last frame's picture.
    glm::ivec2 project(const Image& shot, Vec3 p) const {
        glm::vec4 clip = renderer->viewProjection() * glm::vec4(p, 1);
        return {int((clip.x / clip.w * 0.5f + 0.5f) * shot.width), int((0.5f - clip.y / clip.w * 0.5f) * shot.height)};
    }
    Rgb at(const Image& shot, Vec3 p) const {
        glm::ivec2 q = project(shot, p);
        return pixel(shot, q.x, q.y);
    }

    int width = 540, height = 960;
    bool forceMsaa = false;
    std::unique_ptr<Window> window; // outlives the engine's renderer
    test::WorldFixture world;
    Renderer* renderer = nullptr;
    UiSystem* ui = nullptr;
};

TEST_F(RenderSmoke, CourseSceneRendersAndIsWrittenAsPng) {
    test::buildRenderScene(world.engine);
    Object& demo = buildUiDemo(world.engine);
    frames(20);
    const Rect play = demo.transform().find("Panel/Play")->object().getComponent<RectTransform>()->screenRect();
    const auto file = shotDir() / "render_smoke.png";
    ASSERT_TRUE(renderer->screenshot(file));
    window->present();

    ImagePtr shot = loadPng(file);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, window->width());
    EXPECT_EQ(shot->height, window->height());

    // Not one flat colour: count distinct coarse colours over a grid of samples.
    std::set<int> colours;
    for (int y = 0; y < shot->height; y += 16)
        for (int x = 0; x < shot->width; x += 16) {
            Rgb c = pixel(*shot, x, y);
            colours.insert((c.r / 32) * 64 + (c.g / 32) * 8 + c.b / 32);
        }
    EXPECT_GT(colours.size(), 12u);

    // The sky at the top is blue, the sea beside the bridge is blue-green, the island the racers stand
    // on is green.
    Rgb sky = pixel(*shot, shot->width - 4, 4);
    EXPECT_GT(sky.b, sky.r + 30);
    Rgb sea = pixel(*shot, 4, shot->height * 3 / 10);
    EXPECT_GT(sea.b, sea.r + 30);
    Rgb grass = pixel(*shot, shot->width - 4, shot->height - 4);
    EXPECT_GT(grass.g, grass.b + 30);
    EXPECT_GT(grass.g, grass.r + 30);
    // The UI panel is drawn over the 3D frame: the PLAY button shows its own colour.
    Rgb button = pixel(*shot, int(play.x + play.width * 0.12f), int(play.y + play.height * 0.75f));
    EXPECT_NEAR(button.r, kUiDemoPlayColor[0] * 255, 10);
    EXPECT_NEAR(button.g, kUiDemoPlayColor[1] * 255, 10);
    EXPECT_NEAR(button.b, kUiDemoPlayColor[2] * 255, 10);
    EXPECT_LT(renderer->drawCalls(), 40);
    EXPECT_GE(renderer->stats().characters, 3);
}

// The regular face is baked only once a text asks for it, and that text is drawn in it from its first
// frame: thinner strokes than the same text in bold.
TEST_F(RenderSmoke, ARegularTextShowsInTheRegularFaceFromItsFirstFrame) {
    plainRedSky();
    cameraAt(Vec3(0, 0, -5));
    Object& canvas = world.create("Canvas");
    canvas.addComponent<Canvas>();
    Object& o = world.create("label", canvas);
    o.addComponent<RectTransform>().place({0, 0}, {900, 300});
    UiText& t = o.addComponent<UiText>();
    t.fontSize = 120;
    t.color = Vec4(1);
    t.text = "Wood";
    auto ink = [&](int frameCount) {
        frames(frameCount);
        return whiteInkIn(renderer->readPixels(), o.getComponent<RectTransform>()->screenRect());
    };
    t.bold = true;
    const int bold = ink(3);
    ASSERT_GT(bold, 200);
    t.bold = false;
    const int regular = ink(1);
    EXPECT_GT(regular, 100);
    EXPECT_LT(regular, bold * 9 / 10) << "the regular text is drawn in the regular face at once";
}

// A character the atlas lacks rebuilds it between frames: the new glyph shows at once, from its own face
// (not as the replacement mark), and the texts already on screen keep every glyph they had.
TEST_F(RenderSmoke, UiTextsKeepTheirGlyphsWhenTheAtlasTakesInNewCharacters) {
    if (!std::filesystem::exists(fonts::kFallback)) GTEST_SKIP() << "fallback font not installed";
    plainRedSky();
    cameraAt(Vec3(0, 0, -5));
    Object& canvas = world.create("Canvas");
    canvas.addComponent<Canvas>();
    auto label = [&](const std::string& name, Vec2 at) -> UiText& {
        Object& o = world.create(name, canvas);
        o.addComponent<RectTransform>().place(at, {900, 300});
        UiText& t = o.addComponent<UiText>();
        t.fontSize = 160;
        t.color = Vec4(1);
        return t;
    };
    label("latin", {0, -400}).text = "Marta";
    UiText& added = label("added", {0, 400});
    auto inkIn = [&](const char* name) {
        frames(3);
        return whiteInkIn(renderer->readPixels(),
                          canvas.transform().find(name)->object().getComponent<RectTransform>()->screenRect());
    };
    const int latin = inkIn("latin");
    EXPECT_GT(latin, 200);
    added.text = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"; // three replacement marks: always baked
    const int boxes = inkIn("added");
    EXPECT_GT(boxes, 200) << "the replacement marks are drawn";
    ASSERT_TRUE(renderer->screenshot(shotDir() / "render_atlas_marks.png"));
    added.text = "???";
    EXPECT_GT(std::abs(inkIn("added") - boxes), boxes / 10) << "a replacement mark is a glyph of its own";
    added.text = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    EXPECT_EQ(inkIn("added"), boxes);
    added.text = "李小龍";
    const int cjk = inkIn("added");
    EXPECT_GT(cjk, 200);
    EXPECT_GT(std::abs(cjk - boxes), boxes / 10) << "the new characters are drawn from the fallback face";
    EXPECT_EQ(inkIn("latin"), latin) << "the rebuilt atlas still holds the glyphs drawn before";
    ASSERT_TRUE(renderer->screenshot(shotDir() / "render_atlas_cjk.png"));
}

// The UI is drawn into a layer that is drawn again only when something in it changed, and laid over every
// frame. Each kind of change shows in the frame it is made; frames without one draw no layer and still show
// the UI; a see-through panel over the scene blends as if drawn straight onto it.
TEST_F(RenderSmoke, TheUiLayerShowsEveryChangeInTheFrameItIsMade) {
    plainRedSky();
    cameraAt(Vec3(0, 0, -5));
    Object& canvas = world.create("Canvas");
    canvas.addComponent<Canvas>();
    Object& panel = world.create("panel", canvas);
    auto& panelRect = panel.addComponent<RectTransform>().place({-250, 500}, {300, 300});
    UiImage& image = panel.addComponent<UiImage>();
    image.color = Vec4(0, 0, 1, 1);
    Object& label = world.create("label", canvas);
    label.addComponent<RectTransform>().place({0, -300}, {900, 300});
    UiText& text = label.addComponent<UiText>();
    text.fontSize = 120;
    text.color = Vec4(1);
    text.text = "1";
    const Rect labelRect = label.getComponent<RectTransform>()->screenRect();
    auto shot = [&] {
        frames(1);
        return renderer->readPixels();
    };
    auto centre = [&](const Image& s) {
        const Rect r = panelRect.screenRect();
        return pixel(s, int(r.center().x), int(r.center().y));
    };

    frames(3);
    const long settled = ui->layerDraws();
    Image s = shot();
    EXPECT_EQ(ui->layerDraws(), settled) << "nothing changed: the kept layer is laid over";
    EXPECT_GT(centre(s).b, 240);
    const int one = whiteInkIn(s, labelRect);
    EXPECT_GT(one, 100) << "the kept layer still shows the UI";

    text.text = "8888";
    s = shot();
    EXPECT_GT(whiteInkIn(s, labelRect), one * 3) << "a changed text";
    image.color = Vec4(0, 1, 0, 1);
    EXPECT_GT(centre(shot()).g, 240) << "a changed colour";
    image.fill = UiImage::Fill::Horizontal;
    image.fillAmount = 0.2f;
    EXPECT_TRUE(isSky(centre(shot()))) << "a fill";
    image.fillAmount = 1;
    const Rect before = panelRect.screenRect();
    panelRect.anchoredPosition += Vec2(500, 0);
    s = shot();
    EXPECT_GT(centre(s).g, 240) << "a move";
    EXPECT_TRUE(isSky(pixel(s, int(before.center().x), int(before.center().y))));
    label.setActive(false);
    EXPECT_EQ(whiteInkIn(shot(), labelRect), 0) << "a hidden object";
    label.setActive(true);
    EXPECT_EQ(whiteInkIn(shot(), labelRect), whiteInkIn(shot(), labelRect)) << "shown again, kept as drawn";

    // A half see-through blue panel over the red sky reads as half of each, as drawn straight onto it.
    image.color = Vec4(0, 0, 1, 0.5f);
    s = shot();
    const Rgb sky = pixel(s, 4, 4), c = centre(s);
    EXPECT_NEAR(c.r, sky.r / 2, 3);
    EXPECT_NEAR(c.g, sky.g / 2, 3);
    EXPECT_NEAR(c.b, (sky.b + 255) / 2, 3);
}

// A change is drawn again only inside the rectangle around it; what lies under and over it there comes out
// exactly as a layer drawn afresh would show it, and so does everything outside.
TEST_F(RenderSmoke, AChangeDrawnInPartReadsAsTheWholeUiDrawnAfresh) {
    plainRedSky();
    cameraAt(Vec3(0, 0, -5));
    Object& canvas = world.create("Canvas");
    canvas.addComponent<Canvas>();
    auto panel = [&](const char* name, Vec2 at, Vec2 size, Vec4 colour) -> RectTransform& {
        Object& o = world.create(name, canvas);
        auto& rt = o.addComponent<RectTransform>().place(at, size);
        auto& img = o.addComponent<UiImage>();
        img.color = colour;
        img.cornerRadius = 40;
        img.shadow = true;
        return rt;
    };
    panel("under", {0, 0}, {800, 500}, {1, 1, 1, 0.6f});
    Object& label = world.create("label", canvas);
    label.addComponent<RectTransform>().place({0, 0}, {900, 300});
    UiText& text = label.addComponent<UiText>();
    text.fontSize = 110;
    text.color = Vec4(1, 0.9f, 0.2f, 1);
    text.outline = true;
    text.text = "1250";
    RectTransform& over = panel("over", {-300, 100}, {200, 200}, {0, 0.4f, 1, 0.7f});
    panel("far", {0, -700}, {600, 200}, {0, 1, 0, 1});
    frames(3);
    const long full = ui->layerFullDraws(), draws = ui->layerDraws();

    text.text = "1251";
    over.anchoredPosition += Vec2(60, -30);
    frames(1);
    EXPECT_EQ(ui->layerDraws(), draws + 1);
    EXPECT_EQ(ui->layerFullDraws(), full) << "a text and a move draw the layer in part";
    const Image part = renderer->readPixels();

    ui->attach(nullptr); // a new renderer draws its layer whole
    ui->attach(window.get());
    frames(1);
    const Image whole = renderer->readPixels();
    ASSERT_EQ(part.rgba.size(), whole.rgba.size());
    int differ = 0;
    for (std::size_t k = 0; k < part.rgba.size(); ++k) differ += part.rgba[k] != whole.rgba[k];
    EXPECT_EQ(differ, 0);
}

// A picture read from a file lets its pixels go once uploaded and is read again for a second upload; one
// made in memory keeps them; a file that no longer holds the same picture gives no texture.
TEST_F(RenderSmoke, PicturesFromFilesGiveUpTheirPixelsOnceUploadedAndAreReadAgainWhenWanted) {
    frames(1); // the window's GL context is current from here on
    const auto dir = std::filesystem::temp_directory_path() / ("pw_texcache_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Image pattern;
    pattern.width = 4;
    pattern.height = 2;
    for (int i = 0; i < pattern.width * pattern.height * 4; ++i) pattern.rgba.push_back((unsigned char)(i * 29));
    ASSERT_TRUE(savePng(dir / "p.png", pattern));
    ImagePtr fromFile = loadPng(dir / "p.png");
    ASSERT_TRUE(fromFile);
    auto inMemory = std::make_shared<Image>(pattern);

    TextureCache first, second;
    EXPECT_NE(first.get(fromFile), 0u);
    EXPECT_TRUE(fromFile->rgba.empty());
    EXPECT_NE(first.get(inMemory), 0u);
    EXPECT_EQ(inMemory->rgba, pattern.rgba);
    const unsigned again = second.get(fromFile);
    ASSERT_NE(again, 0u);
    std::vector<unsigned char> uploaded(pattern.rgba.size());
    glBindTexture(GL_TEXTURE_2D, again);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(uploaded, pattern.rgba) << "the second upload has the file's pixels";

    Image other = pattern;
    other.width = 2;
    other.height = 4;
    ASSERT_TRUE(savePng(dir / "p.png", other));
    TextureCache third;
    EXPECT_EQ(third.get(fromFile), 0u) << "a file that changed since is not taken for the picture";
    first.clear();
    second.clear();
    third.clear();
    std::filesystem::remove_all(dir);
}

// Materials are shared: a change after the first frame shows on every user; a texture by property name
// colours what it is on; the sky can be replaced.
TEST_F(RenderSmoke, SharedMaterialTexturesAndSkyShowInThePicture) {
    cameraAt(Vec3(0, 0, -6));
    auto shared = makeMaterial(Vec3(1, 1, 1));
    shared->unlit = true;
    auto textured = makeMaterial(Vec3(1, 1, 1));
    textured->unlit = true;
    auto green = std::make_shared<Image>();
    green->width = green->height = 2;
    green->rgba = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    textured->setTexture("_MainTex", green);
    const float xs[] = {-1.2f, 0.0f, 1.2f};
    for (int i = 0; i < 3; ++i) {
        Object& b = world.create("box");
        b.transform().setPosition(Vec3(xs[i], -1.5f, 0));
        b.addComponent<MeshRenderer>(MeshKind::Box, i == 1 ? textured : shared, Vec3(0.8f));
    }
    plainRedSky();
    frames(2);
    shared->color = Vec4(0, 0, 1, 1); // after the objects were drawn once
    frames(2);
    Image shot = renderer->readPixels();
    for (float x : {xs[0], xs[2]}) {
        Rgb c = at(shot, Vec3(x, -1.5f, 0));
        EXPECT_GT(c.b, 200);
        EXPECT_LT(c.r + c.g, 40);
    }
    Rgb t = at(shot, Vec3(0, -1.5f, 0));
    EXPECT_GT(t.g, 200);
    EXPECT_LT(t.r + t.b, 40);
    Rgb top = pixel(shot, shot.width / 2, 2);
    EXPECT_GT(top.r, 180);
    EXPECT_LT(top.g, 60);
}

// What a material chooses (lighting, a texture, an emission map) and the sky's picture show, also when
// they change after the first frames (a skin change); the ground, drawn after what stands before it, does
// not cover it.
TEST_F(RenderSmoke, MaterialChoicesAndTheirChangesShowAndTheGroundCoversNothingInFront) {
    cameraAt(Vec3(0, 0, -6));
    auto image = [](unsigned char r, unsigned char g, unsigned char b) {
        auto img = std::make_shared<Image>();
        img->width = img->height = 2;
        for (int i = 0; i < 4; ++i) img->rgba.insert(img->rgba.end(), {r, g, b, 255});
        return img;
    };
    auto lit = makeMaterial(Vec3(1, 1, 1));
    auto unlitGreen = makeMaterial(Vec3(1, 1, 1));
    unlitGreen->unlit = true;
    unlitGreen->setTexture("_MainTex", image(0, 255, 0));
    auto glowing = makeMaterial(Vec3(0, 0, 0)); // black, lit only by its emission map
    glowing->unlit = true;
    glowing->emission = Vec4(1, 1, 1, 0);
    glowing->setTexture("_EmissionMap", image(0, 0, 255));
    auto yellow = makeMaterial(Vec3(1, 1, 0));
    yellow->unlit = true;
    auto blue = makeMaterial(Vec3(0, 0, 1));
    blue->unlit = true;
    const Vec3 boxes[] = {{-1.2f, -1.5f, 0}, {0, -1.5f, 0}, {1.2f, -1.5f, 0}, {0, 1.2f, 0}};
    const MaterialPtr materials[] = {lit, unlitGreen, glowing, yellow};
    for (int i = 0; i < 4; ++i) {
        Object& b = world.create("box");
        b.transform().setPosition(boxes[i]);
        b.addComponent<MeshRenderer>(MeshKind::Box, materials[i], Vec3(0.6f));
    }
    Object& wall = world.create("wall"); // bigger than any plank: drawn with the ground, after the boxes
    wall.transform().setPosition(Vec3(0, 1.2f, 3));
    wall.addComponent<MeshRenderer>(MeshKind::Box, blue, Vec3(7, 1.6f, 0.2f));
    plainRedSky();
    frames(2);
    Image shot = renderer->readPixels();
    Rgb grey = at(shot, boxes[0]);
    EXPECT_GT(grey.r, 80);
    EXPECT_LT(std::abs(grey.r - grey.g), 40);
    Rgb green = at(shot, boxes[1]);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r + green.b, 40);
    Rgb glow = at(shot, boxes[2]);
    EXPECT_GT(glow.b, 200);
    EXPECT_LT(glow.r + glow.g, 40);
    Rgb front = at(shot, boxes[3]);
    EXPECT_GT(front.r, 200);
    EXPECT_GT(front.g, 200);
    EXPECT_LT(front.b, 40);
    Rgb behind = at(shot, Vec3(-1.0f, 1.2f, 2.8f));
    EXPECT_GT(behind.b, 200);
    EXPECT_LT(behind.r + behind.g, 40);

    // A skin change: the lit material takes a texture, the glowing one loses its map; the sky a picture.
    lit->setTexture("_MainTex", image(0, 255, 0));
    glowing->setTexture("_EmissionMap", nullptr);
    renderer->settings().sky->setTexture("_MainTex", image(255, 0, 255));
    frames(2);
    shot = renderer->readPixels();
    Rgb skinned = at(shot, boxes[0]);
    EXPECT_GT(skinned.g, skinned.r + 40);
    EXPECT_GT(skinned.g, skinned.b + 40);
    Rgb white = at(shot, boxes[2]); // the emission alone, white
    EXPECT_GT(white.r, 200);
    EXPECT_GT(white.g, 200);
    EXPECT_GT(white.b, 200);
    Rgb top = pixel(shot, shot.width / 2, 2);
    EXPECT_GT(top.r, 200);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.g, 40);
}

// The player's racer shows through what stands between it and the camera (its own stack, an island's
// edge) as a pale silhouette, only where it is covered; another racer behind the same wall stays hidden.
TEST_F(RenderSmoke, AFigureShownThroughCoverIsSeenBehindAWallAndOnlyThere) {
    cameraAt(Vec3(0, 1, -6));
    plainRedSky();
    auto blue = makeMaterial(Vec3(0, 0, 1));
    blue->unlit = true;
    Object& wall = world.create("wall");
    wall.transform().setPosition(Vec3(-0.8f, 1, -2));
    wall.addComponent<MeshRenderer>(MeshKind::Box, blue, Vec3(1.2f, 3, 0.2f));
    auto figure = [&](float x, bool shownThrough) {
        Object& o = world.create("figure");
        o.transform().setPosition(Vec3(x, 0, 0));
        auto& m = o.addComponent<CharacterModel>();
        m.height = 2;
        m.showThroughCover = shownThrough;
        return &o;
    };
    figure(-1.1f, true);  // behind the wall
    figure(-0.5f, false); // behind the wall too
    figure(1.0f, true);   // in the open
    frames(2);
    Image shot = renderer->readPixels();
    const Rgb covered = at(shot, Vec3(-1.1f, 1.1f, 0));
    const Rgb hidden = at(shot, Vec3(-0.5f, 1.1f, 0));
    const Rgb open = at(shot, Vec3(1.0f, 1.1f, 0));
    EXPECT_GT(covered.r + covered.g, 200) << "the silhouette tints the wall";
    EXPECT_LT(hidden.r + hidden.g, 40) << "an ordinary figure stays behind the wall";
    EXPECT_FALSE(isSky(open)) << "the figure in the open is drawn";
}

// An opaque material cuts its picture's clear texels away and only then: the alpha test is left out of
// draws whose picture has none, which must not change what they show.
TEST_F(RenderSmoke, AnOpaqueMaterialCutsAwayItsPicturesClearTexelsOnly) {
    cameraAt(Vec3(0, 0, -6));
    plainRedSky();
    auto picture = [](unsigned char leftAlpha) { // 8x8, white; the left half takes `leftAlpha`
        auto img = std::make_shared<Image>();
        img->width = img->height = 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) img->rgba.insert(img->rgba.end(), {255, 255, 255, x < 4 ? leftAlpha : 255});
        return img;
    };
    const struct {
        unsigned char leftAlpha;
        float y;
        bool leftCut;
    } cases[] = {{0, 1.2f, true}, {2, -1.2f, false}};
    for (const auto& c : cases) {
        auto m = makeMaterial(Vec3(1, 1, 1));
        m->unlit = true;
        m->setTexture("_MainTex", picture(c.leftAlpha));
        Object& o = world.create("card");
        o.transform().setPosition(Vec3(0, c.y, 0));
        o.addComponent<MeshRenderer>(MeshKind::Quad, m, Vec3(2, 2, 1));
    }
    frames(2);
    const Image shot = renderer->readPixels();
    for (const auto& c : cases) {
        const Rgb left = at(shot, Vec3(-0.7f, c.y, 0)), right = at(shot, Vec3(0.7f, c.y, 0));
        EXPECT_EQ(int(isSky(left)) + int(isSky(right)), c.leftCut ? 1 : 0) << "left alpha " << int(c.leftAlpha);
    }
}

// A see-through pile drawn tint-once shows as one veil: where its panes overlap, the pixel is what one pane
// gives, and the silhouette of the player's racer behind a wall still shows through the veil. Drawn
// plainly, the panes add up.
TEST_F(RenderSmoke, ATintOncePileVeilsEachPixelOnceAndTheSilhouetteStillShows) {
    cameraAt(Vec3(0, 1, -8));
    plainRedSky();
    auto blue = makeMaterial(Vec3(0, 0, 1));
    blue->unlit = true;
    Object& wall = world.create("wall");
    wall.transform().setPosition(Vec3(0.7f, 1, -2));
    wall.addComponent<MeshRenderer>(MeshKind::Box, blue, Vec3(1.0f, 3, 0.2f));
    Object& racer = world.create("figure");
    racer.transform().setPosition(Vec3(0.7f, 0, 0));
    auto& model = racer.addComponent<CharacterModel>();
    model.height = 2;
    model.showThroughCover = true;
    for (const bool tintOnce : {true, false}) {
        auto veil = makeMaterial(Vec4(0, 1, 0, 0.45f));
        veil->unlit = true;
        veil->tintOnce = tintOnce;
        std::vector<Object*> panes;
        // two overlapping halves on the left, one over the wall and the racer's silhouette
        for (const Vec3 p : {Vec3(-0.6f, 1, -3), Vec3(-0.2f, 1, -2.8f), Vec3(0.7f, 1, -3)}) {
            Object& o = world.create("pane");
            o.transform().setPosition(p);
            o.addComponent<MeshRenderer>(MeshKind::Box, veil, Vec3(0.6f, 1.2f, 0.02f));
            panes.push_back(&o);
        }
        frames(2);
        const Image shot = renderer->readPixels();
        renderer->screenshot(shotDir() / (tintOnce ? "render_veil_once.png" : "render_veil_plain.png"));
        const Rgb one = at(shot, Vec3(-0.75f, 1, -3)), both = at(shot, Vec3(-0.4f, 1, -2.9f));
        EXPECT_GT(one.g, 80) << "tint once " << tintOnce;
        EXPECT_EQ(std::abs(one.g - both.g) <= 2, tintOnce)
            << "tint once " << tintOnce << ": one pane " << one.g << ", two " << both.g;
        const Rgb silhouette = at(shot, Vec3(0.7f, 1.1f, 0)), wallAlone = at(shot, Vec3(1.0f, 0.6f, -2));
        EXPECT_GT(silhouette.r, wallAlone.r + 60) << "tint once " << tintOnce;
        for (Object* o : panes) world.engine.destroy(*o);
    }
}

// Many objects of one mesh share GL instances: every plank must still be drawn where it stands, the
// distant ones (drawn as the far stand-in, more than one instance's worth) and the near ones (fewer).
TEST_F(RenderSmoke, EveryPlankOfABigBatchIsDrawnWhereItStands) {
    cameraAt(Vec3(0, 0, -6));
    auto white = makeMaterial(Vec3(1, 1, 1));
    white->unlit = true;
    plainRedSky();
    std::vector<Vec3> planks;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col) planks.emplace_back(-7.7f + col * 1.4f, -5.5f + row * 1.0f, 30.0f);
    const std::size_t far = planks.size();
    for (int i = 0; i < 5; ++i) planks.emplace_back(-2.0f + i * 1.0f, -3.5f, 4.0f);
    for (const Vec3& p : planks) {
        Object& o = world.create("plank");
        o.transform().setPosition(p);
        o.transform().setEuler(Vec3(90, 0, 0)); // the broad face towards the camera
        o.addComponent<MeshRenderer>(MeshKind::Plank, white,
                                     p.z > 10 ? Vec3(1.2f, 0.16f, 0.42f) : Vec3(0.6f, 0.1f, 0.3f));
    }
    frames(2);
    ASSERT_TRUE(renderer->screenshot(shotDir() / "render_planks.png"));
    Image shot = renderer->readPixels();
    int missing = 0;
    for (const Vec3& p : planks) {
        Rgb c = at(shot, p);
        if (c.r < 200 || c.g < 200 || c.b < 200) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << planks.size() << " planks";
    EXPECT_TRUE(isSky(at(shot, Vec3(-7.7f + 0.7f, -5.5f + 0.5f, 30.0f)))) << "between four distant planks";
    EXPECT_EQ(renderer->stats().meshes, int(planks.size()));
    EXPECT_EQ(renderer->drawCalls(), 1 + drawCallsFor(MeshKind::FarPlank, int(far)) + drawCallsFor(MeshKind::Plank, 5));
}

// The instances' storage is kept from frame to frame and written over: each frame shows its own planks where
// they stand now, as their number grows past what the storage held, and as it falls again.
TEST_F(RenderSmoke, PlanksShowWhereTheyStandNowAsTheirNumberRisesAndFalls) {
    cameraAt(Vec3(0, 0, -6));
    auto white = makeMaterial(Vec3(1, 1, 1));
    white->unlit = true;
    plainRedSky();
    std::vector<Object*> planks;
    auto gridAt = [](int i, float y) { return Vec3(-7.7f + (i % 12) * 1.4f, y + (i / 12) * 1.0f, 30.0f); };
    auto place = [&](int count, float y) {
        while (int(planks.size()) < count) {
            Object& o = world.create("plank");
            o.transform().setEuler(Vec3(90, 0, 0));
            o.addComponent<MeshRenderer>(MeshKind::Plank, white, Vec3(1.2f, 0.16f, 0.42f));
            planks.push_back(&o);
        }
        for (int i = 0; i < int(planks.size()); ++i) {
            planks[i]->setActive(i < count);
            planks[i]->transform().setPosition(gridAt(i, y));
        }
    };
    // Each step's count, and the height of its grid's first row: a grid never stands where the last one did.
    const std::vector<std::pair<int, float>> steps = {{3, -5.5f}, {120, -5.0f}, {12, -5.5f}, {60, -5.0f}, {2, -5.5f}};
    std::pair<int, float> last = {0, 0};
    for (const auto& [count, y] : steps) {
        place(count, y);
        frames(2);
        const Image shot = renderer->readPixels();
        int missing = 0, stale = 0;
        for (int i = 0; i < count; ++i) {
            const Rgb c = at(shot, gridAt(i, y));
            missing += c.r < 200 || c.g < 200 || c.b < 200;
        }
        for (int i = 0; i < last.first; ++i) stale += !isSky(at(shot, gridAt(i, last.second)));
        EXPECT_EQ(missing, 0) << "of " << count << " planks";
        EXPECT_EQ(stale, 0) << "planks left from the " << last.first << " of the frame before";
        EXPECT_EQ(renderer->stats().meshes, count);
        last = {count, y};
    }
}

// Drawn at half size the 3D scene is stretched over the whole window, things where they stand; the adaptive
// choice lowers the size a step for each run of slow frames on a software rasterizer (down to half), raises
// it again for fast ones, and leaves a GPU at full size.
TEST_F(RenderSmoke, AScaledSceneCoversTheWindowAndTheScaleFollowsTheFrameTime) {
    cameraAt(Vec3(0, 0, -6));
    auto white = makeMaterial(Vec3(1, 1, 1));
    white->unlit = true;
    plainRedSky();
    std::vector<Vec3> planks;
    for (int i = 0; i < 5; ++i) planks.emplace_back(-2.0f + i * 1.0f, -1.0f + 0.5f * i, 4.0f);
    for (const Vec3& p : planks) {
        Object& o = world.create("plank");
        o.transform().setPosition(p);
        o.transform().setEuler(Vec3(90, 0, 0));
        o.addComponent<MeshRenderer>(MeshKind::Plank, white, Vec3(0.6f, 0.1f, 0.3f));
    }
    renderer->setResolutionScale(0.5f);
    frames(2);
    Image shot = renderer->readPixels();
    ASSERT_EQ(shot.width, window->width());
    for (const Vec3& p : planks) {
        Rgb c = at(shot, p);
        EXPECT_TRUE(c.r > 200 && c.g > 200 && c.b > 200) << "plank at x " << p.x;
    }
    for (glm::ivec2 corner : {glm::ivec2(1, 1), glm::ivec2(shot.width - 2, 1), glm::ivec2(1, shot.height - 2),
                              glm::ivec2(shot.width - 2, shot.height - 2)})
        EXPECT_TRUE(isSky(pixel(shot, corner.x, corner.y))) << corner.x << "," << corner.y;

    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software =
        name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast"));
    renderer->setResolutionScale(1);
    auto run = [&](int frames, float seconds) {
        for (int i = 0; i < frames; ++i) renderer->frameTimed(seconds);
    };
    run(100, 0.040f); // without adaptive scaling nothing changes
    EXPECT_FLOAT_EQ(renderer->resolutionScale(), 1.0f);
    renderer->setAdaptiveScale(true);
    run(60, 0.040f); // the warm-up frames are not counted
    EXPECT_FLOAT_EQ(renderer->resolutionScale(), 1.0f);
    run(30, 0.040f);
    EXPECT_NEAR(renderer->resolutionScale(), software ? 0.9f : 1.0f, 1e-4f);
    run(30 * 10, 0.040f);
    EXPECT_NEAR(renderer->resolutionScale(), software ? 0.5f : 1.0f, 1e-4f);
    run(30, 0.015f); // fast enough, not fast enough to raise it
    EXPECT_NEAR(renderer->resolutionScale(), software ? 0.5f : 1.0f, 1e-4f);
    run(30, 0.005f);
    EXPECT_NEAR(renderer->resolutionScale(), software ? 0.6f : 1.0f, 1e-4f);
}

// The choice reads the wall clock between frames, not the engine's frame time: the autopilot in a window
// steps fixed 1/60 s frames however long each one really takes, and its slow frames must lower the scale too.
TEST_F(RenderSmoke, TheScaleFollowsTheWallClockWhenTheEngineStepsFixedFrames) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name || !(std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast")))
        GTEST_SKIP() << "a GPU always draws at full size";
    ASSERT_FLOAT_EQ(world.frameTime, 1.0f / 60);
    renderer->setAdaptiveScale(true);
    for (int i = 0; i < 95; ++i) { // past the warm-up and one window of frames, each at least 25 ms long
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        frames(1);
    }
    EXPECT_LT(renderer->resolutionScale(), 1.0f);
}

// Only plain opaque colour over the whole window hides the scene: anything that lets a pixel of it show
// through (see-through, rounded, a picture, short of an edge, a button's tint, hidden) does not count, and
// a cover taken away earlier in the frame is gone at once.
TEST_F(RenderSmoke, TheUiCoversTheWindowOnlyWithOpaquePlainColourOverAllOfIt) {
    Object& canvas = world.create("Canvas");
    canvas.addComponent<Canvas>();
    Object& holder = world.create("holder", canvas);
    holder.addComponent<RectTransform>().stretch();
    Object& cover = world.create("cover", holder);
    auto& rect = cover.addComponent<RectTransform>().stretch();
    UiImage& image = cover.addComponent<UiImage>();
    image.color = Vec4(0.16f, 0.55f, 0.92f, 1);
    auto picture = std::make_shared<Image>();
    picture->width = picture->height = 1;
    picture->rgba = {255, 255, 255, 255};
    struct Case {
        const char* what;
        std::function<void()> change;
        bool covers;
    } cases[] = {
        {"a plain opaque panel over all of it", [] {}, true},
        {"see-through", [&] { image.color.a = 0.99f; }, false},
        {"rounded", [&] { image.cornerRadius = 4; }, false},
        {"a picture, which may hold see-through pixels", [&] { image.sprite = picture; }, false},
        {"a bar, filled as it goes", [&] { image.fill = UiImage::Fill::Horizontal; }, false},
        {"short of an edge", [&] { rect.stretch(0, 1, 0, 0); }, false},
        {"hidden earlier in the frame", [&] { cover.setActive(false); }, false},
        {"inside a button", [&] { holder.addComponent<UiButton>(); }, false}, // last: it stays
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(ui->coversWindow(), c.covers) << c.what;
        image.color.a = 1;
        image.cornerRadius = 0;
        image.sprite = nullptr;
        image.fill = UiImage::Fill::None;
        rect.stretch();
        cover.setActive(true);
    }
}

// Under a cover the scene is drawn into one pixel only; the first frame that shows it is the same picture
// as any later one (nothing of the covered frames is left in it), and covered frames, quick as they are, do
// not raise or lower the adaptive scale.
TEST_F(RenderSmoke, ACoveredSceneIsShadedInOnePixelAndTheFrameThatShowsItIsWhole) {
    plainRedSky();
    cameraAt(Vec3(0, 0, -6));
    auto textured = makeMaterial(Vec3(1, 1, 1));
    textured->unlit = true;
    auto green = std::make_shared<Image>();
    green->width = green->height = 2;
    green->rgba = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    textured->setTexture("_MainTex", green);
    Object& box = world.create("box");
    box.addComponent<MeshRenderer>(MeshKind::Box, textured, Vec3(2.0f));
    bool covered = true;
    renderer->setHiddenTest([&] { return covered; });

    frames(2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    frames(1);
    Image hidden = renderer->readPixels();
    EXPECT_TRUE(isSky(pixel(hidden, 0, hidden.height - 1))) << "the one pixel is drawn";
    const Rgb middle = at(hidden, Vec3(0));
    EXPECT_TRUE(middle.b > 240 && middle.r < 10 && middle.g < 10) << "nothing else";

    covered = false;
    frames(1);
    const Image first = renderer->readPixels();
    frames(1);
    const Image later = renderer->readPixels();
    EXPECT_GT(at(first, Vec3(0)).g, 240) << "the box in its texture";
    EXPECT_TRUE(first.rgba == later.rgba) << "the first frame shown is the whole picture";

    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name || !(std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast")))
        return; // a GPU keeps its full size anyway
    covered = true;
    renderer->setAdaptiveScale(true);
    for (int i = 0; i < 95; ++i) { // what lowers the scale when shown (see the wall clock test above)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        frames(1);
    }
    EXPECT_FLOAT_EQ(renderer->resolutionScale(), 1.0f);
}

// A splash over the water shows as bright drops where it plays, and confetti in its colours.
TEST_F(RenderSmoke, SplashAndConfettiShowOverTheWater) {
    Object& cam = world.create("cam");
    cam.transform().setPosition(Vec3(0, 3, -6));
    cam.transform().setEuler(Vec3(20, 0, 0));
    cam.addComponent<Camera>();
    world.create("sun").addComponent<DirectionalLight>().transform().setEuler(Vec3(50, 30, 0));
    world.create("sea").addComponent<WaterSurface>();
    Object& splash = world.create("splash");
    splash.transform().setPosition(Vec3(-1.5f, 0, 0));
    splash.addComponent<ParticleSystem>(ParticleSystem::Preset::Splash).play();
    Object& party = world.create("confetti");
    party.transform().setPosition(Vec3(1.5f, 0, 0));
    party.addComponent<ParticleSystem>(ParticleSystem::Preset::Confetti).play();
    frames(15);
    ASSERT_TRUE(renderer->screenshot(shotDir() / "render_effects.png"));
    Image shot = renderer->readPixels();
    // count bright (white) and strongly coloured pixels in a box over each effect
    auto count = [&](Vec3 centre, auto pred) {
        glm::ivec2 lo = project(shot, centre + Vec3(-1.2f, 2.5f, 0)), hi = project(shot, centre + Vec3(1.2f, -0.2f, 0));
        int n = 0;
        for (int y = std::max(0, lo.y); y < std::min(shot.height, hi.y); ++y)
            for (int x = std::max(0, lo.x); x < std::min(shot.width, hi.x); ++x) n += pred(pixel(shot, x, y)) ? 1 : 0;
        return n;
    };
    auto white = [](Rgb c) { return c.r > 215 && c.g > 215 && c.b > 215; };
    auto warm = [](Rgb c) { return c.r > 180 && c.b < 120; }; // red and yellow pieces: nothing of the sea or sky
    EXPECT_GT(count(Vec3(-1.5f, 0, 0), white), 30);
    EXPECT_GT(count(Vec3(1.5f, 0, 0), warm), 30);
    EXPECT_EQ(count(Vec3(-1.5f, 0, 0), warm), 0);
}

// A line-up of figures in different poses, close to the camera, over a plain backdrop: every figure must
// show up where it stands, in its body colour's hue rather than the backdrop's.
// A landscape window: the line-up is wide. Multisampled even on software GL, so reading back a
// multisampled framebuffer is covered too.
class RenderSmokeWide : public RenderSmoke {
protected:
    RenderSmokeWide() {
        width = 960;
        height = 540;
        forceMsaa = true;
    }
};

TEST_F(RenderSmokeWide, FiguresInEveryPoseAreDrawnWhereTheyStand) {
    renderer->settings().fogColor = renderer->settings().skyTop = renderer->settings().clearColor = Vec3(0.9f);
    Object& ground = world.create("ground");
    ground.transform().setPosition(Vec3(0, -0.5f, 0));
    ground.addComponent<MeshRenderer>(MeshKind::Box, makeMaterial(Vec3(0.9f)), Vec3(40, 1, 40));
    Object& sun = world.create("sun");
    sun.transform().setEuler(Vec3(50, 30, 0));
    sun.addComponent<DirectionalLight>();
    Object& cam = world.create("cam");
    cam.setTag("MainCamera");
    cam.transform().setPosition(Vec3(0, 1.3f, -6.5f));
    cam.transform().setEuler(Vec3(6, 0, 0));
    cam.addComponent<Camera>().fov = 40;

    struct Pose {
        const char* hat;
        const char* hair;
        void (*set)(Animator&);
    };
    const Pose poses[] = {
        {"cap", "short", [](Animator&) {}},
        {"tophat", "none", [](Animator& a) { a.setFloat("RunningSpeed", 10); }},
        {"beanie", "long",
         [](Animator& a) {
             a.setFloat("RunningSpeed", 10);
             a.setBool("HasPlanks", true);
         }},
        {"bandana", "spiky", [](Animator& a) { a.setBool("InJump", true); }},
        {"horns", "none",
         [](Animator& a) {
             a.setTrigger("Win");
             a.setFloat("Rank", 1);
         }},
        {"bow", "long",
         [](Animator& a) {
             a.setTrigger("Win");
             a.setFloat("Rank", 2);
         }},
        {"helmet", "short", [](Animator& a) { a.setTrigger("climb"); }},
    };
    const Vec3 red(0.9f, 0.15f, 0.15f);
    std::vector<Vec3> torsos;
    for (int i = 0; i < 7; ++i) {
        Object& o = world.create("figure");
        float x = (i - 3) * 0.95f;
        o.transform().setPosition(Vec3(x, 0, 0));
        o.transform().setEuler(Vec3(0, 180 + (i - 3) * 12.0f, 0)); // facing the camera
        auto& a = o.addComponent<Animator>();
        CharacterLook look;
        look.body = red;
        look.hat = poses[i].hat;
        look.hair = poses[i].hair;
        o.addComponent<CharacterModel>(look);
        poses[i].set(a);
        torsos.push_back(Vec3(x, 0.6f, 0));
    }
    frames(12);
    EXPECT_GT(window->msaaSamples(), 0) << "the driver offered no multisampling";
    const auto file = shotDir() / "render_figures.png";
    ASSERT_TRUE(renderer->screenshot(file));
    Image shot = renderer->readPixels();
    int found = 0;
    for (const Vec3& t : torsos) {
        const glm::ivec2 q = project(shot, t);
        const int px = q.x, py = q.y;
        // somewhere in a small box around the torso the red body shows
        bool red = false;
        for (int dy = -12; dy <= 12 && !red; dy += 3)
            for (int dx = -12; dx <= 12 && !red; dx += 3) {
                int x = std::clamp(px + dx, 0, shot.width - 1), y = std::clamp(py + dy, 0, shot.height - 1);
                Rgb c = pixel(shot, x, y);
                red = c.r > c.g + 60 && c.r > c.b + 60;
            }
        found += red ? 1 : 0;
    }
    EXPECT_EQ(found, 7);
}

} // namespace
} // namespace pw
