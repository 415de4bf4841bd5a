#pragma once
// The profile's class-wide mirror outlives one test's engine: every fixture starts from an empty mirror so
// that what a test reads is what its own store gave, never what the test before it left.

#include "progression/infoPlayer.h"

namespace pw::test {

inline void resetProfileMirror() {
    infoPlayer::Instance = {};
    infoPlayer::namePlayer.clear();
    infoPlayer::levelPlayer = infoPlayer::idPanelBridge = infoPlayer::idCharacterPlayer = 0;
    infoPlayer::sessionLevel = -1;
    infoPlayer::cointPlayer = infoPlayer::cointWin = 0;
    infoPlayer::arlCharacter.clear();
    infoPlayer::indexImg7 = infoPlayer::idColorMap = infoPlayer::loadedColorMap = 0;
    infoPlayer::fourStar = infoPlayer::fivestar = infoPlayer::muteSound = 0;
    infoPlayer::indexPanelOpen = 0;
    infoPlayer::processPanelNow = 0;
    infoPlayer::levelBonusTimeSpeed = infoPlayer::levelBonusPanel = 0;
    infoPlayer::saveTimeItemSpeed = 0;
    infoPlayer::listFlagTexture2d.clear();
    infoPlayer::listFlagSpriteObj.clear();
    infoPlayer::listStrFlag.clear();
    infoPlayer::listSprFlag.clear();
}

} // namespace pw::test
