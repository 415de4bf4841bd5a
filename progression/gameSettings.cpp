#include "progression/gameSettings.h"

#include "content/content.h"
#include "platform/audio/audio.h"
#include "platform/render/renderer.h"
#include "platform/storage/prefs.h"
#include "platform/window/window.h"

#include <algorithm>

using namespace pw;

namespace {
constexpr const char* kEffects = "settings.effectsVolume";
constexpr const char* kMusic = "settings.musicVolume";
constexpr const char* kFullscreen = "settings.fullscreen";
constexpr const char* kVsync = "settings.vsync";
constexpr const char* kSteering = "settings.steering";

int percent(const char* key, int def, int min, int max) { return std::clamp(Preferences::getInt(key, def), min, max); }
} // namespace

void gameSettings::awake() {
    Instance = Ref<gameSettings>(this);
    values = read();
    apply();
}

gameSettings::Values gameSettings::read() {
    const Values def;
    Values v;
    v.effectsVolume = percent(kEffects, def.effectsVolume, 0, 100);
    v.musicVolume = percent(kMusic, def.musicVolume, 0, 100);
    v.fullscreen = Preferences::getInt(kFullscreen, def.fullscreen ? 1 : 0) != 0;
    v.vsync = Preferences::getInt(kVsync, def.vsync ? 1 : 0) != 0;
    v.steering = percent(kSteering, def.steering, kSteeringMin, kSteeringMax);
    return v;
}

void gameSettings::apply() {
    Engine& e = Engine::current();
    auto& audio = e.subsystem<AudioSystem>();
    audio.setGroupVolume(AudioSource::Group::Effects, static_cast<float>(values.effectsVolume) / 100.0f);
    audio.setGroupVolume(AudioSource::Group::Music, static_cast<float>(values.musicVolume) / 100.0f);
    e.input().axisScale = content::tuning().axisScale * static_cast<float>(values.steering) / 100.0f;
    if (auto* r = e.findSubsystem<Renderer>())
        if (Window* w = r->window()) {
            w->setFullscreen(values.fullscreen);
            w->setVsync(values.vsync);
        }
}

void gameSettings::store(const std::string& key, int value) {
    Preferences::setInt(key, value);
    apply();
}

void gameSettings::changeEffectsVolume(int delta) {
    values.effectsVolume = std::clamp(values.effectsVolume + delta, 0, 100);
    store(kEffects, values.effectsVolume);
}

void gameSettings::changeMusicVolume(int delta) {
    values.musicVolume = std::clamp(values.musicVolume + delta, 0, 100);
    store(kMusic, values.musicVolume);
}

void gameSettings::changeSteering(int delta) {
    values.steering = std::clamp(values.steering + delta, kSteeringMin, kSteeringMax);
    store(kSteering, values.steering);
}

void gameSettings::toggleFullscreen() {
    values.fullscreen = !values.fullscreen;
    store(kFullscreen, values.fullscreen ? 1 : 0);
}

void gameSettings::toggleVsync() {
    values.vsync = !values.vsync;
    store(kVsync, values.vsync ? 1 : 0);
}
