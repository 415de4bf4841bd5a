#include "race/panelKeys.h"

#include "platform/core/translations.h"
#include "progression/gameSettings.h"
#include "race/panelSettings.h"
#include "race/soundManager.h"

using namespace pw;

void panelKeys::awake() { Instance = Ref<panelKeys>(this); }

bool panelKeys::isOpen() const {
    const Object* p = panel.get();
    return p && p->activeInHierarchy();
}

pw::Keyboard* panelKeys::keyboard() {
    InputBackend* in = Engine::current().inputBackend();
    return in ? in->keyboard() : nullptr;
}

void panelKeys::eventOpen() {
    playClick();
    stopWaiting();
    refresh();
    if (Object* p = panel.get()) {
        p->setActive(true);
        p->transform().setAsLastSibling();
    }
}

void panelKeys::eventClose() {
    playClick();
    stopWaiting();
    if (Object* p = panel.get()) p->setActive(false);
}

void panelKeys::eventBind(int action) {
    playClick();
    Keyboard* k = keyboard();
    if (!k || action < 0 || action >= kBindableActions) return;
    k->captureNextKey();
    waitingFor = action;
    refresh();
}

void panelKeys::eventReset() {
    playClick();
    stopWaiting();
    gameSettings::resetKeys();
    refresh();
}

// The key comes through the keyboard's capture, so it never reached the buttons as a press: Escape here
// does not close the panel, Space does not press anything.
void panelKeys::update() {
    if (waitingFor < 0) return;
    if (!isOpen()) {
        stopWaiting();
        return;
    }
    Keyboard* k = keyboard();
    const int code = k ? k->takeCaptured() : keycode::Escape;
    if (code == 0) return;
    if (code != keycode::Escape && !gameSettings::bindKey(static_cast<KeyAction>(waitingFor), code)) {
        k->captureNextKey(); // a key that cannot be bound: still waiting
        return;
    }
    waitingFor = -1;
    playClick();
    refresh();
}

// Gone with the scene: a capture left on would eat the next key. (Hidden, the panel stops waiting in update.)
void panelKeys::onDisable() {
    if (waitingFor < 0) return;
    waitingFor = -1;
    if (Keyboard* k = keyboard()) k->cancelCapture();
}

void panelKeys::stopWaiting() {
    if (waitingFor < 0) return;
    waitingFor = -1;
    if (Keyboard* k = keyboard()) k->cancelCapture();
    refresh();
}

void panelKeys::refresh() {
    const KeyBindings& keys = gameSettings::values.keys;
    for (int i = 0; i < kBindableActions; ++i)
        if (auto* t = txtKeys[static_cast<std::size_t>(i)].get())
            t->text = i == waitingFor ? tr("keys.press") : gameSettings::keyLabel(keys.key(static_cast<KeyAction>(i)));
    if (auto* settings = panelSettings::Instance.get()) settings->refresh(); // its KEYS row names them too
}
