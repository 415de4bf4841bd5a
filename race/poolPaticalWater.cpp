/*
 * Lends out splash objects: a request takes the first hidden one, or creates one when all are
 * showing. A splash returns to the pool simply by being hidden, so whoever receives it must
 * deactivate it.
 */
#include "race/poolPaticalWater.h"

#include "platform/core/resources.h"
#include "platform/render/particles.h"

using namespace pw;

void poolPaticalWater::awake() { Instance = Ref<poolPaticalWater>(this); }

void poolPaticalWater::start() { poolObjects.clear(); }

Object* poolPaticalWater::getPoolObjects() {
    Log::info("FALWATER");
    ++countActiveFalse;
    for (auto& ref : poolObjects)
        if (Object* o = ref.get(); o && !o->activeInHierarchy()) return o;
    // The first request on an empty pool compares 1 > 0 and creates an object.
    if (willgrow && countActiveFalse > static_cast<int>(poolObjects.size())) {
        Object* o = engine().resources().instantiate(prbPaticalWater, &transform());
        if (!o) return nullptr;
        poolObjects.push_back(Ref<Object>(o));
        return o;
    }
    return nullptr;
}

poolPaticalWater::Splash poolPaticalWater::splashAt(Vec3 at) {
    Splash s;
    s.object = getPoolObjects();
    if (!s.object) return s;
    s.effect = s.object->getComponentInChildren<ParticleSystem>(true);
    s.object->setActive(true);
    s.object->transform().setPosition(at);
    // Without a particle system the lifetime stays at its default, 1.0.
    if (s.effect) {
        s.effect->play();
        s.lifetime = s.effect->startLifetime;
    }
    return s;
}
