#pragma once
// Splash effects for racers that fall into the water, from a pool that grows on demand.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

#include <string>
#include <vector>

class poolPaticalWater : public pw::Component {
public:
    static inline pw::Ref<poolPaticalWater> Instance;

    std::string prbPaticalWater; // template of one splash
    int poolAmount = 6;
    bool willgrow = true;
    std::vector<pw::Ref<pw::Object>> poolObjects;
    int countActiveFalse = 0;

    void awake() override;
    void start() override;
    // A hidden splash object, or nothing when every one is in use and the pool may not grow.
    pw::Object* getPoolObjects();
};
