/*
 * Loads the player's settings at wake-up, holds them in the shared values and pushes them to the
 * mixer, the pointer axis and the window. Each change method updates values, writes its own key
 * and then applies only the part it touches, so memory, store and running game change together.
 * Without a window, its two settings are still stored.
 */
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

// Clamps after the read and does not write back: a stored steering of 250 is used as 200 but stays
// 250 in the store until the player changes it.
int percent(const char* key, int def, int min, int max) { return std::clamp(Preferences::getInt(key, def), min, max); }
} // namespace

void gameSettings::awake() {
    Instance = Ref<gameSettings>(this);
    values = read();
    apply();
}

gameSettings::Values gameSettings::read() {
    // A missing key falls back to the defaults of SettingsValues, so those numbers are kept in one
    // place.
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
    applySound();
    applySteering();
    if (Window* w = window()) {
        w->setFullscreen(values.fullscreen);
        w->setVsync(values.vsync);
    }
}

void gameSettings::applySound() {
    auto& audio = Engine::current().subsystem<AudioSystem>();
    // Percent becomes a factor from 0 to 1, so a level of 60 gives 0.6.
    audio.setGroupVolume(AudioSource::Group::Effects, static_cast<float>(values.effectsVolume) / 100.0f);
    audio.setGroupVolume(AudioSource::Group::Music, static_cast<float>(values.musicVolume) / 100.0f);
}

void gameSettings::applySteering() {
    // Computed from the tuned scale, not from the current axisScale, so repeated changes do not
    // compound: 150 gives 1.5 times the tuned scale however often it is applied.
    Engine::current().input().axisScale = content::tuning().axisScale * static_cast<float>(values.steering) / 100.0f;
}

// The window is set at start and then only in what the player switches: F11 may have changed it since.
Window* gameSettings::window() {
    auto* r = Engine::current().findSubsystem<Renderer>();
    return r ? r->window() : nullptr;
}

bool gameSettings::fullscreenNow() {
    Window* w = window();
    return w ? w->fullscreen() : values.fullscreen;
}

void gameSettings::changeEffectsVolume(int delta) {
    // Clamped before it is stored: a step of 10 from 95 stops at 100.
    values.effectsVolume = std::clamp(values.effectsVolume + delta, 0, 100);
    Preferences::setInt(kEffects, values.effectsVolume);
    applySound();
}

void gameSettings::changeMusicVolume(int delta) {
    values.musicVolume = std::clamp(values.musicVolume + delta, 0, 100);
    Preferences::setInt(kMusic, values.musicVolume);
    applySound();
}

void gameSettings::changeSteering(int delta) {
    values.steering = std::clamp(values.steering + delta, kSteeringMin, kSteeringMax);
    Preferences::setInt(kSteering, values.steering);
    applySteering();
}

void gameSettings::toggleFullscreen() {
    // From what the window shows: F11 switches it for the session without touching the setting.
    values.fullscreen = !fullscreenNow();
    Preferences::setInt(kFullscreen, values.fullscreen ? 1 : 0);
    if (Window* w = window()) w->setFullscreen(values.fullscreen);
}

void gameSettings::toggleVsync() {
    values.vsync = !values.vsync;
    Preferences::setInt(kVsync, values.vsync ? 1 : 0);
    if (Window* w = window()) w->setVsync(values.vsync);
}
