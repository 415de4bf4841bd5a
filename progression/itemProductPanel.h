#pragma once
// A plank skin's tile in the shop: usable from the player level `levelOpen`; state 2 marks the selected
// skin, which is ticked even while its level lock still shows.
// Talks to: loadItemShop; the profile: infoPlayer::idPanelBridge, levelPlayer; stored keys "idPanelBridge".

#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/ui/widgets.h"

class itemProductPanel : public pw::Component {
public:
    int state = 0;
    int id = 0;
    int levelOpen = 0;
    pw::Ref<pw::Object> bgLock;
    pw::ImagePtr bgSelect, bgUnSelect;
    pw::Ref<pw::UiImage> imgBg;
    pw::Ref<pw::UiText> txtLevel;
    pw::Ref<pw::UiButton> btnPanel;
    pw::Ref<pw::Transform> posTick;

    void start() override;
    void eventSelectPanel();
};
