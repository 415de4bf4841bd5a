/*
 * Runs the countdown through the object's Animator: startCountDown enables it, and finishAniCount
 * disables it and sets GameManager's startGame flag.
 */
#include "progression/setNativeImage.h"

#include "core/GameManager.h"
#include "platform/ui/widgets.h"

using namespace pw;

void setNativeImage::awake() { Instance = Ref<setNativeImage>(this); }

void setNativeImage::startCountDown() {
    if (auto* a = object().getComponent<Animator>()) a->setEnabled(true);
}

void setNativeImage::setNative() {
    auto* img = object().getComponent<UiImage>();
    auto* rt = object().getComponent<RectTransform>();
    // Without a loaded sprite the rectangle keeps its size instead of collapsing to zero.
    if (!img || !rt || !img->sprite || img->sprite->empty()) return;
    rt->sizeDelta = Vec2(static_cast<float>(img->sprite->width), static_cast<float>(img->sprite->height));
}

void setNativeImage::finishAniCount() {
    // Switched off so that the clip does not go on playing once the race has started.
    if (auto* a = object().getComponent<Animator>()) a->setEnabled(false);
    if (auto* gm = GameManager::Instance.get()) gm->startGame = true;
}
