#pragma once
// Switches the four panels of the play scene (0 lobby, 1 race, 2 result, 3 lose): exactly one is shown.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

#include <functional>
#include <vector>

class hideShowPanel : public pw::Component {
public:
    static inline pw::Ref<hideShowPanel> Instance;

    // Set by the app where races are kept as replays: the result and the lose panel's REPLAY button plays
    // the race just run again. Unset, the button stays hidden.
    static inline std::function<void()> watchAgain;
    static void showWatchAgain(pw::Object* button) {
        if (button) button->setActive(static_cast<bool>(watchAgain));
    }

    std::vector<pw::Ref<pw::Object>> panelGame;
    pw::Ref<pw::Object> process; // the level progress bar

    void awake() override;
    void start() override;
    void eventHideShowPanel(int idPanel);
    void showProcess(bool isShow);
    [[nodiscard]] int shownPanel() const;
};
