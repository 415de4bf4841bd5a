#pragma once
// A character's tile in the shop: locked (0), owned (1) or selected (2). Tiles are made locked - lock
// shown, button unusable - and the code only ever unlocks them.
// Talks to: loadItemShop; the profile: infoPlayer::idCharacterPlayer; stored keys "idCharacterPlayer".

#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/ui/widgets.h"

class itemProductCharacter : public pw::Component {
public:
    int state = 0;
    int id = 0;
    pw::Ref<pw::Object> bgLock;
    pw::ImagePtr bgSelect, bgUnSelect;
    pw::Ref<pw::UiImage> imgBg;
    pw::Ref<pw::UiButton> btnPanel;
    pw::Ref<pw::Transform> posTick;

    void start() override;
    void updateState();
    void eventSelectCharacter();
};
