/*
 * Places the object on its track by the time run since the start signal, blending between
 * neighbouring points.
 */
#include "race/ghostRacer.h"

#include "core/GameManager.h"

#include <cmath>

using namespace pw;

void ghostRacer::update() {
    if (track.empty()) return;
    auto* gm = GameManager::Instance.get();
    const bool running = gm && gm->startGame;
    if (running) time_ += Time::deltaTime();
    // With points 0.1 s apart, 0.25 s gives 2.5: halfway from point 2 to point 3.
    const float at = time_ / pointEvery;
    const std::size_t i = static_cast<std::size_t>(at);
    const bool done = i + 1 >= track.size();
    if (auto* a = anim.get()) a->setFloat("RunningSpeed", running && !done ? 10.0f : 0.0f);
    if (done) {
        transform().setPosition(track.back());
        return;
    }
    const Vec3 from = track[i], to = track[i + 1];
    transform().setPosition(glm::mix(from, to, at - static_cast<float>(i)));
    // Aiming at the object's own height keeps it from tilting on slopes.
    const Vec3 ahead(to.x, transform().position().y, to.z);
    if (glm::length(ahead - transform().position()) > 1e-3f) transform().lookAt(ahead);
}
