#pragma once
// Splash effects for racers that fall into the water, from a pool that grows on demand.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace pw {
class ParticleSystem;
}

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

    // A splash from the pool, shown and playing at `at` (its object is null when the pool has none to
    // give). `lifetime` is how long it plays: the racer that fell hides it after that.
    struct Splash {
        pw::Object* object = nullptr;
        pw::ParticleSystem* effect = nullptr;
        float lifetime = 1.0f;
    };
    Splash splashAt(pw::Vec3 at);
};
