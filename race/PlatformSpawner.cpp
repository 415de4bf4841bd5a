/*
 * Creates one plank at the spawner's pose and reuses it: respawn hides that plank and shows it
 * again, with no new instance.
 */
#include "race/PlatformSpawner.h"

#include "core/GameManager.h"
#include "platform/core/resources.h"

using namespace pw;

void PlatformSpawner::start() {
    auto* gm = GameManager::Instance.get();
    if (!gm || gm->_PlatFormSpawn.empty()) return;
    Object* plank = engine().resources().instantiate(gm->_PlatFormSpawn, nullptr);
    if (!plank) return;
    plank->transform().setPositionAndRotation(transform().position(), transform().rotation());
    plank->transform().setParent(&transform(), true);
    spawnObj = Ref<Object>(plank);
}

void PlatformSpawner::RespawnMethod() { startRoutine(respawn()); }

Routine PlatformSpawner::respawn() {
    if (Object* p = spawnObj.get()) p->setActive(false);
    co_await waitSeconds(2.0f);
    // The reference is looked up again because the plank may have been destroyed during the wait.
    if (Object* p = spawnObj.get()) p->setActive(true);
}
