#pragma once
// A plank spot: lays one plank and lays it again 2 seconds after a racer has taken it.
// Talks to: GameManager.

#include "platform/core/engine.h"
#include "platform/core/routine.h"

class PlatformSpawner : public pw::Component {
public:
    pw::Ref<pw::Object> spawnObj;

    void start() override;
    void RespawnMethod();
    pw::Routine respawn();
};
