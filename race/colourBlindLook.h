#pragma once
// The colour-blind-safe look, while the setting is on: what the play scene tells apart by colour it also
// tells apart by shape and outline. The boost bars take a blue and an orange that every common kind of
// colour blindness keeps apart, each in a dark rim beside its own icon; the current level's dot wears a
// dark ring besides its gold and its size; the player's row on the rank board and on the standings wears a
// dark frame besides its yellow tile. Switched at once when the setting changes, and kept right as rows
// change hands between races. The component sits on the always-shown UI root.
// Talks to: gameSettings (the setting).

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

#include <utility>
#include <vector>

class colourBlindLook : public pw::Component {
public:
    pw::Ref<pw::UiImage> fillSpeed, fillBoxing;
    pw::Vec4 colorSpeed{1}, colorBoxing{1};                                       // the usual look's fills
    pw::Vec4 safeSpeed{1}, safeBoxing{1};                                         // this look's
    std::vector<pw::Ref<pw::Object>> outlines;                                    // shown whenever this look is on
    std::vector<std::pair<pw::Ref<pw::Object>, pw::Ref<pw::Transform>>> dotRings; // ring, its level dot
    std::vector<std::pair<pw::Ref<pw::Object>, pw::Ref<pw::UiImage>>> rowFrames;  // frame, its row's tile
    pw::ImagePtr sprPlayerRow;                                                    // the tile of the player's row

    void lateUpdate() override;
};
