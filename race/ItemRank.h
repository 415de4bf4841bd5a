#pragma once
// One row of the race's rank board: the finisher's name, coins and flag, and where the coins' flight to
// the counter starts when the row is the player's. Wired by scenes/; filled by loadLevel::setInfoRank.
// Talks to: nothing; loadLevel writes it.

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class ItemRank : public pw::Component {
public:
    pw::Ref<pw::UiText> txtName;
    pw::Ref<pw::UiText> txtCoint;
    pw::Ref<pw::UiImage> imgFlag;
    pw::Ref<pw::Transform> posCoint;
};
