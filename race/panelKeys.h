#pragma once
// The keys panel, opened from the settings panel's KEYS row: one row for each action a player may rebind
// (steer left, steer right, the main button, pause) showing its key. Pressing a row's button waits for the
// next key ("Press a key..."): that key is bound, stored and used at once, and Escape, or closing the panel,
// stops waiting with nothing changed. RESET puts the default keys back. The arrows, Enter and Escape keep
// working whatever is bound (platform/core/keyboard.h). The component sits on the always-shown UI root.
// Talks to: gameSettings, panelSettings.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

#include <array>

class panelKeys : public pw::Component {
public:
    static inline pw::Ref<panelKeys> Instance;

    pw::Ref<pw::Object> panel;                                     // hidden until opened, inside the settings panel
    std::array<pw::Ref<pw::UiText>, pw::kBindableActions> txtKeys; // each row's button, by pw::KeyAction
    int waitingFor = -1; // the action whose key the panel waits for, -1 for none

    void awake() override;
    void update() override;
    void onDisable() override;
    [[nodiscard]] bool isOpen() const;

    void eventOpen();
    void eventClose();
    void eventBind(int action);
    void eventReset();
    void refresh();

private:
    static pw::Keyboard* keyboard();
    void stopWaiting();
};
