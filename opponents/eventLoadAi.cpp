#include "opponents/eventLoadAi.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/core/resources.h"
#include "race/loadLevel.h"

using namespace pw;

void eventLoadAi::awake() {
    Instance = Ref<eventLoadAi>(this);
    indexAi = 0;
    loadTypeAi();
}

// The level names the field's speeds; which slot runs at which is drawn per race, as its look is, so a
// level is not won or lost the same way every time.
void eventLoadAi::drawSpeedAi() {
    for (std::size_t i = arrSpeedAi.size(); i > 1; --i)
        std::swap(arrSpeedAi[i - 1], arrSpeedAi[static_cast<std::size_t>(Random::range(0, static_cast<int>(i)))]);
}

// Both kinds take the level's speeds, so the one enabled runs at them; the spline kind's mover runs at its
// ground speed until the first surface change.
void eventLoadAi::setSpeedAi(Object& ai, std::size_t slot) const {
    if (slot >= arrSpeedAi.size() || arrSpeedAi[slot].speedNormal <= 0) return;
    const speedAi& s = arrSpeedAi[slot];
    if (auto* c = ai.getComponent<aiScript>()) {
        c->speedNormal = s.speedNormal;
        c->speedFast = s.speedFast;
        c->setSpeed(static_cast<float>(s.speedNormal));
    }
    if (auto* c = ai.getComponent<aiScript2>()) {
        c->speedNormal = s.speedNormal;
        c->speedFast = s.speedFast;
    }
    if (auto* mover = ai.getComponent<SplineMover>()) mover->setSpeed(static_cast<float>(s.speedNormal));
}

// Nothing is disabled here: every template carries both kinds and a spline mover, all three off, so only
// the kind enabled below ever runs. The opponents start when the lobby shows their slots.
void eventLoadAi::loadTypeAi() {
    characterGame.assign(arrIdAi.size() + 1, Ref<Transform>());
    indexPath = 0;
    auto* lv = loadLevel::Instance.get();
    Transform* slots = parentAi.get();
    if (!lv || lv->allAi.empty() || !slots) return;
    drawSpeedAi();
    for (std::size_t i = 0; i < arrIdAi.size(); ++i) {
        Transform* slot = slots->child(static_cast<int>(i));
        if (!slot) break;
        const int t = Random::range(0, static_cast<int>(lv->allAi.size()));
        Object* ai = engine().resources().instantiate(lv->allAi[static_cast<std::size_t>(t)], slot);
        if (!ai) continue;
        setSpeedAi(*ai, i);
        if (arrIdAi[i] == 1) {
            ai1 = Ref<Object>(ai);
            if (auto* c = ai->getComponent<aiScript>()) c->setEnabled(true);
        } else {
            ai2 = Ref<Object>(ai);
            if (auto* c = ai->getComponent<aiScript2>()) {
                c->setEnabled(true);
                c->idAi2 = indexPath;
            }
            if (auto* mover = ai->getComponent<SplineMover>()) {
                mover->setEnabled(true);
                if (indexPath < static_cast<int>(pathAi2.size()))
                    mover->setPath(pathAi2[static_cast<std::size_t>(indexPath)].get());
            }
            ++indexPath;
        }
        ++indexAi;
        characterGame[static_cast<std::size_t>(indexAi)] = Ref<Transform>(ai->transform());
    }
}
