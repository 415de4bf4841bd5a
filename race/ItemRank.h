#pragma once
// One row of the race's rank board: the finisher's name, flag and the planks it carried over the line (the
// player's row: the coins it was paid, once paid), and where the coins' flight to the counter starts when the
// row is the player's. Wired by scenes/; filled by loadLevel::setInfoRank.
// Talks to: nothing; loadLevel writes it.

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class ItemRank : public pw::Component {
public:
    pw::Ref<pw::UiText> txtName;
    pw::Ref<pw::UiText> txtCoint;
    pw::Ref<pw::UiImage> imgCoint; // what txtCoint counts: a plank, or a coin on the player's paid row
    pw::Ref<pw::UiImage> imgFlag;
    pw::Ref<pw::Transform> posCoint;
};
