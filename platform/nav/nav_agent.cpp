#include "platform/nav/nav_agent.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace pw {
namespace {

constexpr float kArrived = 1e-3f; // closer than this (horizontally) counts as standing on the point

Vec3 flat(const Vec3& v) { return {v.x, 0, v.z}; }

// Horizontal distance from p to the segment a-b.
float offLeg(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = flat(b - a), ap = flat(p - a);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

} // namespace

bool NavAgent::setDestination(const Vec3& target) {
    destination_ = target;
    pending_ = true;
    return plan();
}

void NavAgent::resetPath() {
    corners_.clear();
    pending_ = false;
    complete_ = false;
    drive(Vec3(0), 0);
}

void NavAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (stopped) drive(Vec3(0), 0);
}

bool NavAgent::plan() {
    auto* nav = engine().findSubsystem<NavSystem>();
    NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return true; // stays pending until a level's mesh arrives
    pending_ = false;
    planVersion_ = nav->version();
    complete_ = mesh->findPath(transform().position(), destination_, corners_);
    corner_ = corners_.size() > 1 ? 1 : 0;
    return !corners_.empty();
}

float NavAgent::remainingDistance() const {
    if (corners_.empty()) return 0;
    Vec3 at = flat(transform().position());
    float sum = 0;
    for (std::size_t i = corner_; i < corners_.size(); ++i) {
        const Vec3 c = flat(corners_[i]);
        sum += glm::distance(at, c);
        at = c;
    }
    return sum;
}

void NavAgent::fixedUpdate() {
    if (pending_) plan();
    else if (!corners_.empty()) {
        auto* nav = engine().findSubsystem<NavSystem>();
        if (nav && nav->version() != planVersion_) plan();
        else if (corner_ > 0 &&
                 offLeg(transform().position(), corners_[corner_ - 1], corners_[corner_]) > replanDistance)
            plan();
    }
    if (corners_.empty() || stopped_) return;

    const float dt = engine().time().fixedDeltaTime;
    const Vec3 pos = flat(transform().position());
    const float step = speed_ * dt;
    Vec3 to = flat(corners_[corner_]) - pos;
    float dist = glm::length(to);
    // Corners this step reaches are passed; the body turns onto the next leg instead of stopping at each.
    while (corner_ + 1 < corners_.size() && dist <= std::max(step, kArrived)) {
        ++corner_;
        to = flat(corners_[corner_]) - pos;
        dist = glm::length(to);
    }
    const bool last = corner_ + 1 == corners_.size();
    const float stopAt = last ? std::max(stoppingDistance, 0.0f) : 0.0f;
    if (last && dist <= stopAt + kArrived) {
        arrive();
        return;
    }
    // On the last leg, no faster than what lands exactly at the stopping point in this step.
    const float v = last ? std::min(speed_, (dist - stopAt) / dt) : speed_;
    const Vec3 dir = to / dist;
    drive(dir * v, dt);
    face(dir, dt);
}

void NavAgent::arrive() {
    corners_.clear();
    corner_ = 0;
    drive(Vec3(0), 0);
}

void NavAgent::onDisable() { drive(Vec3(0), 0); }

// Sets the horizontal velocity, keeping the vertical one. dt > 0 moves a body-less object by hand.
void NavAgent::drive(const Vec3& horizontal, float dt) {
    desired_ = horizontal;
    if (auto* body = getComponent<Rigidbody>()) {
        const Vec3 v = body->velocity();
        body->setVelocity(Vec3(horizontal.x, v.y, horizontal.z));
        return;
    }
    if (dt > 0) transform().translate(horizontal * dt);
}

void NavAgent::face(const Vec3& direction, float dt) {
    const Vec3 fwd = transform().forward();
    const float have = std::atan2(fwd.x, fwd.z);
    const float want = std::atan2(direction.x, direction.z);
    float delta = want - have;
    while (delta > glm::pi<float>()) delta -= glm::two_pi<float>();
    while (delta < -glm::pi<float>()) delta += glm::two_pi<float>();
    const float maxTurn = glm::radians(angularSpeed) * dt;
    if (std::abs(delta) < 1e-4f) return;
    const float yaw = have + std::clamp(delta, -maxTurn, maxTurn);
    transform().setRotation(glm::angleAxis(yaw, Vec3(0, 1, 0)));
}

} // namespace pw
