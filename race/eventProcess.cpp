/*
 * Shows where the player stands in a group of five levels. updateProcess sets the bar at once for
 * the level raced next, while updateProcess1 reads levelPlayer as the level just finished and lets
 * loadFillAmount grow the last fifth. Both set levelMaxProcess before calling markLevel, which
 * numbers the dots down from it.
 */
#include "race/eventProcess.h"

#include "progression/infoPlayer.h"
#include "race/changeColorMap.h"
#include "values/palette.h"

#include <cmath>

using namespace pw;

void eventProcess::awake() { Instance = Ref<eventProcess>(this); }

void eventProcess::start() { updateProcess(); }

void eventProcess::updateProcess() {
    // Exact in floats: a level stays below infoPlayer::kMaxLevel, far below 2^24.
    const float level = static_cast<float>(infoPlayer::levelPlayer) + 1.0f;
    // Level 7 gives ceil(1.4) = 2, so the group is 6 to 10 and the fill (7 - 6) * 0.2 = 0.2.
    processNow = std::ceil(level / allLevelOneProcess);
    levelMaxProcess = processNow * allLevelOneProcess;
    levelMinProcess = levelMaxProcess - 4;
    if (auto* fill = imgFinishProcess.get()) fill->fillAmount = (level - levelMinProcess) * 0.2f;
    float number = levelMaxProcess;
    for (auto it = txtProcess.rbegin(); it != txtProcess.rend(); ++it, number -= 1)
        if (auto* t = it->get()) t->text = std::to_string(static_cast<int>(number));
    markLevel(level);
    if (auto* theme = changeColorMap::Instance.get()) theme->changeBgProcess();
}

void eventProcess::markLevel(float level) {
    float number = levelMaxProcess;
    for (auto it = txtProcess.rbegin(); it != txtProcess.rend(); ++it, number -= 1) {
        UiText* t = it->get();
        Transform* dot = t ? t->transform().parent() : nullptr;
        auto* disc = dot ? dot->object().getComponent<UiImage>() : nullptr;
        if (!disc) continue;
        const bool current = number == level;
        disc->color = current ? content::kGold : content::kWhite;
        dot->setLocalScale(Vec3(current ? 1.25f : 1.0f));
    }
}

void eventProcess::updateProcess1() {
    const float level = static_cast<float>(infoPlayer::levelPlayer);
    // Without the + 1, finishing level 5 keeps the group 1 to 5: the bar fills to (6 - 1) * 0.2 =
    // 1 and no dot matches 6.
    processNow = std::ceil(level / allLevelOneProcess);
    levelMaxProcess = processNow * allLevelOneProcess;
    levelMinProcess = levelMaxProcess - 4;
    markLevel(level + 1);
    startRoutine(loadFillAmount((level + 1 - levelMinProcess) * 0.2f));
}

Routine eventProcess::loadFillAmount(float fill) {
    runFillAmount = fill - 0.2f;
    while (runFillAmount < fill) {
        runFillAmount += 0.003f;
        if (auto* img = imgFinishProcess.get()) img->fillAmount = runFillAmount;
        co_await nextFrame();
    }
    // The fourth level of a group stops just past 0.8, so only the fifth gets here.
    if (runFillAmount > 0.9f) {
        Log::info("CHUYENMAP");
        if (auto* theme = changeColorMap::Instance.get()) theme->changeBgProcess();
    }
}
