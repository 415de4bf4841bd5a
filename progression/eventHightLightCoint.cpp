#include "progression/eventHightLightCoint.h"

#include "core/playGame.h"
#include "platform/core/tween.h"
#include "progression/cointHightLight.h"
#include "progression/infoPlayer.h"
#include "race/soundManager.h"

#include <string>

using namespace pw;

void eventHightLightCoint::start() { Instance = Ref<eventHightLightCoint>(this); }

void eventHightLightCoint::hightLightCoint() {
    stopRoutine(balanceRoutine_); // the new run's counter update shows both payments
    if (engine().tweens().reducedMotion()) {
        // No coins fly: the balance shows the reward at once.
        if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioCoint);
        if (auto* pg = playGame::Instance.get())
            if (auto* t = pg->txtCoint.get()) t->text = std::to_string(infoPlayer::cointPlayer);
        return;
    }
    for (Transform* c : transform().children())
        if (auto* coin = c->object().getComponent<cointHightLight>()) coin->hightLightCoint();
    balanceRoutine_ = startRoutine(showBalance());
}

Routine eventHightLightCoint::showBalance() {
    // The coins reach the counter after 1.2 s and vanish by 1.7 s: the balance changes between the two.
    co_await waitSeconds(1.5f);
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioCoint);
    // The balance is read after the wait, so a payer may start the effect before adding the coins,
    // as the gift box does.
    if (auto* pg = playGame::Instance.get())
        if (auto* t = pg->txtCoint.get()) t->text = std::to_string(infoPlayer::cointPlayer);
}

void eventHightLightCoint::playFrom(const Ref<Transform>& from) {
    auto* pg = playGame::Instance.get();
    Object* group = pg ? pg->cointHightLight.get() : nullptr;
    Transform* start = from.get();
    if (!group || !start) return;
    group->transform().setPosition(start->position());
    if (auto* effect = group->getComponent<eventHightLightCoint>()) effect->hightLightCoint();
}
