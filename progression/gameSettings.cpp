/*
 * Loads the player's settings from the store, corrects values out of range and hands them to the
 * audio, input, translation, text, tween and window code. awake fills `values` through read and
 * pushes them out through apply. After that each change method updates `values`, stores the one
 * setting and calls just the apply step it needs, if there is one. Ghosts and colour-blind mode
 * have no apply step here: they are only kept in `values` and the store. A language in
 * languageFlag overrides the stored one until the player picks another.
 */
#include "progression/gameSettings.h"

#include "platform/audio/audio.h"
#include "platform/core/translations.h"
#include "platform/core/tween.h"
#include "platform/render/renderer.h"
#include "platform/services/locale_territory.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "platform/window/key_names.h"
#include "platform/window/window.h"
#include "progression/profile_keys.h"
#include "values/languages.h"
#include "values/tuning.h"

#include <algorithm>

using namespace pw;

namespace {
// Clamps on reading, so a stored 250 for a volume becomes 100 instead of reaching the audio groups
// as 2.5.
int percent(const char* key, int def, int min, int max) { return std::clamp(Preferences::getInt(key, def), min, max); }

// A key a player could have pressed: one the bindings take and the keyboard has a name for.
bool knownKey(int code) { return KeyBindings::bindable(code) && !keyName(code).empty(); }

KeyBindings readKeys() {
    std::array<int, kBindableActions> codes{};
    for (int i = 0; i < kBindableActions; ++i) {
        const int code = Preferences::getInt(key::settingsKeys[i], KeyBindings::kDefaults[i]);
        codes[i] = knownKey(code) ? code : 0; // 0 is no key: the action's default
    }
    return KeyBindings::fromCodes(codes);
}

// Writes every action, not just the one rebound, so the store matches the whole set whatever bind
// changed.
void storeKeys(const KeyBindings& keys) {
    for (int i = 0; i < kBindableActions; ++i) Preferences::setInt(key::settingsKeys[i], keys.key(KeyAction(i)));
}
} // namespace

void gameSettings::awake() {
    Instance = Ref<gameSettings>(this);
    values = read();
    apply();
}

// Builds a complete set without writing anything: `def` supplies the value for each key that is
// absent. For most switches any number other than 0 counts as on.
gameSettings::Values gameSettings::read() {
    const Values def;
    Values v;
    v.effectsVolume = percent(key::settingsEffectsVolume, def.effectsVolume, 0, 100);
    v.musicVolume = percent(key::settingsMusicVolume, def.musicVolume, 0, 100);
    v.fullscreen = Preferences::getInt(key::settingsFullscreen, def.fullscreen ? 1 : 0) != 0;
    v.vsync = Preferences::getInt(key::settingsVsync, def.vsync ? 1 : 0) != 0;
    v.steering = percent(key::settingsSteering, def.steering, kSteeringMin, kSteeringMax);
    // On or off, nothing else: any other number leaves ghosts as they come.
    const int ghosts = Preferences::getInt(key::settingsGhosts, def.ghosts ? 1 : 0);
    v.ghosts = ghosts == 0 || ghosts == 1 ? ghosts == 1 : def.ghosts;
    // A negative index means the stored code is not in kLanguages. The system locale then decides,
    // and as its answer is not stored, it is asked again at each start until the player chooses.
    const int stored = content::languageIndex(Preferences::getString(key::settingsLanguage, ""));
    const int size = Preferences::getInt(key::settingsTextSize, def.textSize);
    v.textSize =
        std::find(std::begin(kTextSizes), std::end(kTextSizes), size) != std::end(kTextSizes) ? size : def.textSize;
    v.reducedMotion = Preferences::getInt(key::settingsReducedMotion, def.reducedMotion ? 1 : 0) != 0;
    v.holdToTurn = Preferences::getInt(key::settingsHoldToTurn, def.holdToTurn ? 1 : 0) != 0;
    v.colourBlind = Preferences::getInt(key::settingsColourBlind, def.colourBlind ? 1 : 0) != 0;
    v.keys = readKeys();
    v.language = stored >= 0 ? content::kLanguages[static_cast<std::size_t>(stored)].code
                             : content::languageOfLocale(localeName());
    return v;
}

void gameSettings::apply() {
    applySound();
    applySteering();
    applyLanguage();
    applyLook();
    applyKeys();
    // There is no window without a renderer; the settings then stay in `values` only.
    if (Window* w = window()) {
        w->setFullscreen(values.fullscreen);
        w->setVsync(values.vsync);
    }
}

void gameSettings::applySound() {
    auto& audio = Engine::current().subsystem<AudioSystem>();
    audio.setGroupVolume(AudioSource::Group::Effects, static_cast<float>(values.effectsVolume) / 100.0f);
    audio.setGroupVolume(AudioSource::Group::Music, static_cast<float>(values.musicVolume) / 100.0f);
}

void gameSettings::applySteering() {
    auto& input = Engine::current().input();
    // Worked out from the tuned scale each time, not from the current axisScale, so repeated calls
    // do not add up. A steering of 100 keeps the tuned scale and 80 gives 0.8 of it.
    input.axisScale = content::tuning().axisScale * static_cast<float>(values.steering) / 100.0f;
    input.holdToTurn = values.holdToTurn;
}

void gameSettings::applyLanguage() {
    const std::string code = languageFlag.empty() ? values.language : languageFlag;
    auto& lang = Engine::current().subsystem<Translations>();
    // The language is loaded only when it differs from the one in use.
    if (lang.code() != code) lang.use(code);
}

// The text scale is shared by all UiText, with 100 as 1.0. The reduced-motion flag goes to the
// tweens, where eventHightLightCoint reads it to skip the flying coins.
void gameSettings::applyLook() {
    UiText::sizeScale = static_cast<float>(values.textSize) / 100.0f;
    Engine::current().tweens().setReducedMotion(values.reducedMotion);
}

void gameSettings::applyKeys() {
    InputBackend* in = Engine::current().inputBackend();
    // Without an input backend or a keyboard the bindings are still kept in `values` and stored.
    if (Keyboard* k = in ? in->keyboard() : nullptr) k->bindings = values.keys;
}

bool gameSettings::bindKey(KeyAction action, int code) {
    // Tried on a copy, so a refused key leaves the current bindings, the store and the keyboard as
    // they were.
    KeyBindings keys = values.keys;
    if (!knownKey(code) || !keys.bind(action, code)) return false;
    values.keys = keys;
    storeKeys(values.keys);
    applyKeys();
    return true;
}

// Stores the default bindings as explicit codes; the keys are not erased from the store.
void gameSettings::resetKeys() {
    values.keys = {};
    storeKeys(values.keys);
    applyKeys();
}

// Space goes through the translations, so its label follows the chosen language.
std::string gameSettings::keyLabel(int code) { return code == keycode::Space ? tr("key.space") : keyName(code); }

void gameSettings::changeTextSize() {
    const auto* at = std::find(std::begin(kTextSizes), std::end(kTextSizes), values.textSize);
    // Steps to the next size and wraps from the last to the first. A size not in the table also
    // goes to the first; that test comes first because `at + 1` is not valid at the end.
    values.textSize = at == std::end(kTextSizes) || at + 1 == std::end(kTextSizes) ? kTextSizes[0] : at[1];
    Preferences::setInt(key::settingsTextSize, values.textSize);
    applyLook();
}

void gameSettings::toggleHoldToTurn() {
    values.holdToTurn = !values.holdToTurn;
    Preferences::setInt(key::settingsHoldToTurn, values.holdToTurn ? 1 : 0);
    applySteering();
}

void gameSettings::toggleColourBlind() {
    values.colourBlind = !values.colourBlind;
    Preferences::setInt(key::settingsColourBlind, values.colourBlind ? 1 : 0);
}

void gameSettings::toggleReducedMotion() {
    values.reducedMotion = !values.reducedMotion;
    Preferences::setInt(key::settingsReducedMotion, values.reducedMotion ? 1 : 0);
    applyLook();
}

std::string gameSettings::languageNow() { return languageFlag.empty() ? values.language : languageFlag; }

void gameSettings::changeLanguage(int direction) {
    const int n = static_cast<int>(content::kLanguages.size());
    // Starts from the language in effect, including one set by languageFlag; an unknown code
    // counts as index 0.
    const int now = std::max(0, content::languageIndex(languageNow()));
    // The second `+ n` keeps the index from going negative: with 5 languages, index 0 and
    // direction -1, the remainder is -1, then 4.
    values.language = content::kLanguages[static_cast<std::size_t>(((now + direction) % n + n) % n)].code;
    // Must come before applyLanguage, which would otherwise go on using the flag instead of the
    // player's choice.
    languageFlag.clear();
    Preferences::setString(key::settingsLanguage, values.language);
    applyLanguage();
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
    // The excess is lost at the limits: 95 plus 10 gives 100, and 10 less after that gives 90, not
    // 95.
    values.effectsVolume = std::clamp(values.effectsVolume + delta, 0, 100);
    Preferences::setInt(key::settingsEffectsVolume, values.effectsVolume);
    applySound();
}

void gameSettings::changeMusicVolume(int delta) {
    values.musicVolume = std::clamp(values.musicVolume + delta, 0, 100);
    Preferences::setInt(key::settingsMusicVolume, values.musicVolume);
    applySound();
}

void gameSettings::changeSteering(int delta) {
    // The same limits as in read, so the stored value comes back unchanged at the next start.
    values.steering = std::clamp(values.steering + delta, kSteeringMin, kSteeringMax);
    Preferences::setInt(key::settingsSteering, values.steering);
    applySteering();
}

// If the setting is on but F11 has left fullscreen, this turns fullscreen on again; flipping the
// setting itself would change nothing on screen.
void gameSettings::toggleFullscreen() {
    // From what the window shows: F11 switches it for the session without touching the setting.
    values.fullscreen = !fullscreenNow();
    Preferences::setInt(key::settingsFullscreen, values.fullscreen ? 1 : 0);
    if (Window* w = window()) w->setFullscreen(values.fullscreen);
}

void gameSettings::toggleGhosts() {
    values.ghosts = !values.ghosts;
    // Stored as exactly 1 or 0, the two numbers read accepts for ghosts.
    Preferences::setInt(key::settingsGhosts, values.ghosts ? 1 : 0);
}

// Flips the setting itself; unlike fullscreen, the window is not asked for its current state.
void gameSettings::toggleVsync() {
    values.vsync = !values.vsync;
    Preferences::setInt(key::settingsVsync, values.vsync ? 1 : 0);
    if (Window* w = window()) w->setVsync(values.vsync);
}
