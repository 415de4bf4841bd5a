#pragma once
// The steering agent: plans a path over the level's navigation mesh to a destination and drives its
// object's rigid body along it by velocity.
//
//   auto& agent = bot.addComponent<NavAgent>();
//   agent.setSpeed(6);
//   agent.setDestination(finish);   // plans at once when the level's mesh is there
//   ...
//   if (!agent.pathPending() && agent.remainingDistance() <= agent.stoppingDistance) { /* arrived */ }
//
// Steering runs in the physics step (fixedUpdate), so the velocity it sets is exactly what the next step
// integrates: the agent lands on its destination instead of overshooting by up to a frame. Only the
// horizontal velocity is the agent's; the body's vertical velocity (a jump, a fall) is kept. Without a
// rigid body on the object the agent moves the transform itself. The agent re-plans from where it is when
// the walkable set changes (an obstacle shown or hidden, a new mesh).

#include "platform/core/object.h"

#include <cstdint>
#include <vector>

namespace pw {

// Moving is enabled while the component is enabled and the agent is not stopped.
class NavAgent : public Component {
public:
    // Plans a path from the agent's position. True when a path (complete or partial) was found, or when
    // the plan waits for the level's mesh (pathPending); false when the destination cannot be approached.
    bool setDestination(const Vec3& target);
    [[nodiscard]] Vec3 destination() const noexcept { return destination_; }
    // Forgets the path and halts.
    void resetPath();

    [[nodiscard]] bool hasPath() const noexcept { return !corners_.empty(); }
    [[nodiscard]] bool pathPending() const noexcept { return pending_; }
    // False when the path ends short of the destination (it was unreachable; the agent goes as near as it can).
    [[nodiscard]] bool pathComplete() const noexcept { return complete_; }
    // Corner points of the current path, from the start of the plan to its end.
    [[nodiscard]] const std::vector<Vec3>& corners() const noexcept { return corners_; }

    // Stopped agents do not move: stopping halts the body at once; moving on resumes the same path.
    [[nodiscard]] bool isStopped() const noexcept { return stopped_; }
    void setStopped(bool stopped);

    // Maximum speed in world units per second; a change applies from the next physics step.
    [[nodiscard]] float speed() const noexcept { return speed_; }
    void setSpeed(float unitsPerSecond) { speed_ = unitsPerSecond < 0 ? 0 : unitsPerSecond; }

    float stoppingDistance = 0.0f; // halts this far (horizontally) before the end of the path
    float angularSpeed = 720.0f;   // degrees per second of turning towards the way of travel
    // Pushed farther than this off the leg it follows (a bump from another racer), the agent plans anew
    // from where it is, rather than cutting straight back across what may be water.
    float replanDistance = 1.0f;

    // Horizontal distance along the rest of the path; 0 without a path.
    [[nodiscard]] float remainingDistance() const;
    // The horizontal velocity the agent asked for in the last step.
    [[nodiscard]] Vec3 desiredVelocity() const noexcept { return desired_; }

    void fixedUpdate() override;
    void onDisable() override;

private:
    bool plan();
    void arrive();
    void drive(const Vec3& horizontal, float dt);
    void face(const Vec3& direction, float dt);

    Vec3 destination_{0};
    std::vector<Vec3> corners_;
    std::size_t corner_ = 0; // the corner being steered to (the leg runs from the one before it)
    bool pending_ = false;
    bool complete_ = false;
    bool stopped_ = false;
    float speed_ = 3.5f;
    Vec3 desired_{0};
    std::uint64_t planVersion_ = 0; // NavSystem::version() the path was planned on
};

} // namespace pw
