/*
 * Turns presses on the settings panel into changes in gameSettings and writes the resulting values
 * back to the labels. Apart from opening the keys, each row's handler changes one setting and then
 * calls refresh(), which rereads gameSettings, so a label shows what was stored and not what the
 * press asked for. No setting is kept here. The panel object and its labels are references filled
 * in from outside, and a missing one is skipped.
 */
#include "race/panelSettings.h"
#include "platform/core/translations.h"

#include "progression/gameSettings.h"
#include "race/panelKeys.h"
#include "race/soundManager.h"
#include "values/languages.h"

using namespace pw;

void panelSettings::awake() { Instance = Ref<panelSettings>(this); }

bool panelSettings::isOpen() const {
    // Looks only at the panel's own active flag: a panel left open under a hidden parent still
    // counts as open, and a missing panel counts as closed.
    const Object* p = panel.get();
    return p && p->activeSelf();
}

void panelSettings::eventOpen() {
    playClick();
    // The labels are rewritten before the panel appears, so no old value shows after a change made
    // elsewhere.
    refresh();
    if (Object* p = panel.get()) {
        p->setActive(true);
        // The last sibling is drawn over the other children of its parent, so the panel is not
        // covered by one of them.
        p->transform().setAsLastSibling();
    }
}

void panelSettings::eventClose() {
    playClick();
    if (Object* p = panel.get()) p->setActive(false);
}

void panelSettings::eventEffectsVolume(int direction) {
    // `direction` is a count of steps with a sign: -1 asks for one step down, 1 for one step up.
    gameSettings::changeEffectsVolume(direction * gameSettings::kVolumeStep);
    playClick(); // after the change, so the click is heard at the new level
    refresh();
}

void panelSettings::eventMusicVolume(int direction) {
    playClick();
    gameSettings::changeMusicVolume(direction * gameSettings::kVolumeStep);
    refresh();
}

void panelSettings::eventSteering(int direction) {
    playClick();
    gameSettings::changeSteering(direction * gameSettings::kSteeringStep);
    refresh();
}

void panelSettings::eventFullscreen() {
    playClick();
    gameSettings::toggleFullscreen();
    refresh();
}

void panelSettings::eventVsync() {
    playClick();
    gameSettings::toggleVsync();
    refresh();
}

void panelSettings::eventGhosts() {
    playClick();
    gameSettings::toggleGhosts();
    refresh();
}

void panelSettings::eventLanguage() {
    playClick();
    gameSettings::changeLanguage(1);
    refresh();
}

void panelSettings::eventTextSize() {
    playClick();
    gameSettings::changeTextSize();
    refresh();
}

void panelSettings::eventSteerMode() {
    playClick();
    gameSettings::toggleHoldToTurn();
    refresh();
}

void panelSettings::eventColourBlind() {
    playClick();
    gameSettings::toggleColourBlind();
    refresh();
}

void panelSettings::eventKeys() {
    if (auto* keys = panelKeys::Instance.get()) keys->eventOpen();
}

void panelSettings::eventReducedMotion() {
    playClick();
    gameSettings::toggleReducedMotion();
    refresh();
}

void panelSettings::refresh() {
    const auto& v = gameSettings::values;
    auto put = [](const Ref<UiText>& t, const std::string& s) {
        if (auto* text = t.get()) text->text = s;
    };
    put(txtEffectsVolume, std::to_string(v.effectsVolume));
    put(txtMusicVolume, std::to_string(v.musicVolume));
    put(txtSteering, std::to_string(v.steering) + "%");
    put(txtFullscreen, tr(gameSettings::fullscreenNow() ? "settings.on" : "settings.off"));
    put(txtVsync, tr(v.vsync ? "settings.on" : "settings.off"));
    put(txtTextSize, std::to_string(v.textSize) + " %");
    put(txtSteerMode, tr(v.holdToTurn ? "settings.hold" : "settings.drag"));
    put(txtColourBlind, tr(v.colourBlind ? "settings.on" : "settings.off"));
    put(txtReducedMotion, tr(v.reducedMotion ? "settings.on" : "settings.off"));
    const int language = content::languageIndex(gameSettings::languageNow());
    // A language missing from the table gives a negative index. The label is then left empty,
    // because -1 cast to size_t would index far outside kLanguages.
    put(txtLanguage, language < 0 ? "" : content::kLanguages[static_cast<std::size_t>(language)].name);
    put(txtGhosts, tr(v.ghosts ? "settings.on" : "settings.off"));
    put(txtKeys, gameSettings::keyLabel(v.keys.key(KeyAction::SteerLeft)) + " / " +
                     gameSettings::keyLabel(v.keys.key(KeyAction::SteerRight)));
}
