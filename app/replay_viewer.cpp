#include "app/replay_viewer.h"

#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "core/PlayerScript.h"
#include "platform/audio/audio.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_build.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "race/eventCamera.h"
#include "scenes/content.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using namespace pw;

namespace plankway {

namespace {

// The viewer's own state, fed by the window's events (the game's input plays the recording).
struct Controls {
    bool paused = false, fast = false, leave = false;
    float yaw = 0, pitch = 0; // the free look, degrees round the racer
    bool down = false, dragged = false;
    int downX = 0, downY = 0, lastX = 0, lastY = 0;
    int width = 1, height = 1;

    // The strip's three fields: pause, double speed, leave, each a third of the bottom band.
    void click(int x) {
        const int third = width / 3;
        if (x < third) paused = !paused;
        else if (x < 2 * third) fast = !fast;
        else leave = true;
    }
    // The band: 150 to 300 reference pixels up from the bottom of a 1920-high layout.
    [[nodiscard]] bool onStrip(int y) const {
        return y > height - height * 300 / 1920 && y < height - height * 150 / 1920;
    }

    void event(const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN) {
            switch (e.key.keysym.sym) {
            case SDLK_SPACE:
            case SDLK_p: paused = !paused; break;
            case SDLK_2:
            case SDLK_f: fast = !fast; break;
            case SDLK_ESCAPE: leave = true; break;
            default: break;
            }
        } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            down = true;
            dragged = false;
            downX = lastX = e.button.x;
            downY = lastY = e.button.y;
        } else if (e.type == SDL_MOUSEMOTION && down) {
            if (std::abs(e.motion.x - downX) + std::abs(e.motion.y - downY) > 6) dragged = true;
            if (dragged) {
                yaw += static_cast<float>(e.motion.x - lastX) * 0.4f;
                pitch = std::clamp(pitch + static_cast<float>(e.motion.y - lastY) * 0.3f, -35.0f, 50.0f);
            }
            lastX = e.motion.x;
            lastY = e.motion.y;
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && down) {
            down = false;
            if (!dragged) {
                if (onStrip(e.button.y)) click(e.button.x);
                else yaw = pitch = 0; // back behind the racer
            }
        }
    }
};

// Orbits the race camera round the racer for the frame's picture only: before the next frame the rig is put
// back where the game left it, so the game goes on from its own camera.
class FreeLook : public Component {
public:
    Controls* controls = nullptr;
    void lateUpdate() override { apply(); }
    void apply() {
        auto* cam = eventCamera::Instance.get();
        auto* racer = PlayerScript::Instance.get();
        if (!cam || !racer || !controls) return;
        Transform& rig = cam->transform();
        saved_ = {rig.position(), rig.rotation()};
        has_ = true;
        if (controls->yaw == 0 && controls->pitch == 0) return;
        const Vec3 pivot = racer->transform().position() + Vec3(0, 1, 0);
        Vec3 offset = saved_.first - pivot;
        offset = glm::angleAxis(glm::radians(controls->yaw), Vec3(0, 1, 0)) * offset;
        const Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), offset) + Vec3(1e-4f, 0, 0));
        offset = glm::angleAxis(glm::radians(controls->pitch), side) * offset;
        rig.setPosition(pivot + offset);
        rig.lookAt(pivot);
    }
    void restore() {
        auto* cam = eventCamera::Instance.get();
        if (!cam || !has_) return;
        cam->transform().setPositionAndRotation(saved_.first, saved_.second);
        has_ = false;
    }

private:
    std::pair<Vec3, Quat> saved_;
    bool has_ = false;
};

// The strip along the bottom: what is on, and where to click.
struct Strip {
    Ref<UiText> pause, speed, leave, title;
    void build(Engine& e) {
        Object& root = e.create("ReplayUi");
        auto& canvas = root.addComponent<Canvas>();
        canvas.sortOrder = 100;
        root.addComponent<RectTransform>();
        auto band = [&](const std::string& name, Vec2 pos, Vec2 size, Vec4 colour) -> Object& {
            Object& o = e.create(name, &root.transform());
            auto& rt = o.addComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0.5f, 0};
            rt.pivot = {0.5f, 0};
            rt.anchoredPosition = pos;
            rt.sizeDelta = size;
            auto& img = o.addComponent<UiImage>();
            img.color = colour;
            img.raycastTarget = false;
            return o;
        };
        // Above the bottom banner's strip of the screen.
        band("Band", {0, 150}, {1080, 150}, Vec4(0.05f, 0.1f, 0.18f, 0.8f));
        auto label = [&](const std::string& name, Vec2 pos, float size) {
            Object& o = e.create(name, &root.transform());
            auto& rt = o.addComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0.5f, 0};
            rt.pivot = {0.5f, 0.5f};
            rt.anchoredPosition = pos;
            rt.sizeDelta = {name == "Title" ? 1000.0f : 340.0f, 110};
            auto& t = o.addComponent<UiText>();
            t.fontSize = size;
            t.color = Vec4(1);
            t.raycastTarget = false;
            return Ref<UiText>(t);
        };
        pause = label("Pause", {-360, 225}, 54);
        speed = label("Speed", {0, 225}, 54);
        leave = label("Leave", {360, 225}, 54);
        title = label("Title", {0, 360}, 60);
    }
    void show(const Controls& c, int frame, int frames) {
        if (auto* t = pause.get()) t->text = c.paused ? "> PLAY" : "|| PAUSE";
        if (auto* t = speed.get()) t->text = c.fast ? "2x  ON" : "2x";
        if (auto* t = leave.get()) t->text = "ESC  LEAVE";
        if (auto* t = title.get())
            t->text = "REPLAY  " + std::to_string(frame * 100 / std::max(frames, 1)) + "%" +
                      (c.yaw != 0 || c.pitch != 0 ? "  FREE LOOK" : "");
    }
};

} // namespace

ReplayWatch watchReplay(Window& window, const Replay& r, const ReplayShot* shot) {
    ReplayWatch out;
    Engine engine;
    engine.setHeadless(false);
    ReplayPlayer player(engine, r);
    if (auto why = player.refusal(); !why.empty()) {
        out.end = ReplayWatch::End::Refused;
        out.error = "cannot be played: " + why;
        return out;
    }
    engine.setPrefs(replayProfile(r));
    content::registerContent(engine);
    engine.setRecovery([&engine] { content::backToLobby(engine); });
    // The recording's taps land on the buttons laid out for its window's size.
    const auto& first = r.frames.front().sample;
    window.setSize(static_cast<int>(first.windowWidth), static_cast<int>(first.windowHeight));
    auto& renderer = engine.subsystem<Renderer>();
    renderer.attach(&window);
    auto& ui = engine.subsystem<UiSystem>();
    ui.attach(&window);
    engine.subsystem<AudioSystem>().openDeviceInBackground();

    // The window keeps its listeners: this one goes quiet when the viewer is done.
    auto shared = std::make_shared<Controls>();
    Controls& controls = *shared;
    if (shot) {
        controls.paused = shot->paused;
        controls.fast = shot->fast;
        controls.yaw = shot->yaw;
    }
    window.addEventListener([weak = std::weak_ptr<Controls>(shared)](const void* ev) {
        if (auto c = weak.lock()) c->event(*static_cast<const SDL_Event*>(ev));
    });
    // Made once the race is on, so that they act after the game's own camera and draw over its panels.
    FreeLook* look = nullptr;
    Strip strip;

    bool closed = false;
    int presented = 0;
    auto pace = std::chrono::steady_clock::now();
    auto present = [&] {
        window.present();
        // A frame of the race every 1/60 s of the wall clock, whatever the display's rate.
        pace += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(pace);
        pace = std::max(pace, std::chrono::steady_clock::now() - std::chrono::milliseconds(50));
    };
    player.setFrame([&](float dt) {
        if (!player.started()) {
            // The lobby the race was started from: run through, unseen.
            engine.step(dt);
            return window.pollEvents() || !(closed = true);
        }
        if (!look) {
            look = &engine.create("ReplayFreeLook").addComponent<FreeLook>();
            look->controls = &controls;
            strip.build(engine);
        }
        for (;;) {
            controls.width = std::max(1, window.width());
            controls.height = std::max(1, window.height());
            if (!window.pollEvents()) return !(closed = true);
            if (controls.leave) return false;
            if (!controls.paused || shot) break; // a picture shows the controls as set, and runs on to its frame
            // Paused: the same moment drawn again, from wherever the free look now stands.
            strip.show(controls, player.frame(), player.frames());
            look->restore();
            look->apply();
            renderer.render();
            ui.endFrame();
            present();
        }
        look->restore();
        strip.show(controls, player.frame(), player.frames());
        engine.step(dt);
        if (!controls.fast || ++presented % 2 == 0) present();
        if (shot && player.frame() + 1 >= shot->frames) {
            renderer.screenshot(shot->file);
            return false;
        }
        return true;
    });
    RaceResult result;
    std::string error;
    const bool ok = player.play(result, &error);
    if (closed) out.end = ReplayWatch::End::Closed;
    else if (controls.leave) out.end = ReplayWatch::End::Left;
    else if (!ok && !(shot && player.frame() + 1 >= shot->frames)) {
        out.end = ReplayWatch::End::Refused;
        out.error = error;
    }
    engine.quit();
    renderer.attach(nullptr);
    ui.attach(nullptr);
    return out;
}

} // namespace plankway
