#include "race/poolPaticalWater.h"

#include "platform/core/resources.h"

using namespace pw;

void poolPaticalWater::awake() { Instance = Ref<poolPaticalWater>(this); }

void poolPaticalWater::start() { poolObjects.clear(); }

Object* poolPaticalWater::getPoolObjects() {
    Log::info("FALWATER");
    ++countActiveFalse;
    for (auto& ref : poolObjects)
        if (Object* o = ref.get(); o && !o->activeInHierarchy()) return o;
    if (willgrow && countActiveFalse > static_cast<int>(poolObjects.size())) {
        Object* o = engine().resources().instantiate(prbPaticalWater, &transform());
        if (!o) return nullptr;
        poolObjects.push_back(Ref<Object>(o));
        return o;
    }
    return nullptr;
}
