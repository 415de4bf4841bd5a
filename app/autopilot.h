#pragma once
// The autopilot: steers the player's racer through the same pointer a person uses. It holds the pointer
// and slides it sideways to turn towards the next point of the level's main route (lined up with each gap
// early, so it runs through the plank rows laid before it), takes a pickup on its way when one lies ahead on
// the same island, and taps the panels' buttons between races.

#include "app/novice.h"
#include "app/skill.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/level/level_data.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plankway {

class Autopilot {
public:
    explicit Autopilot(pw::Engine& e);
    // Installs itself as the engine's pointer (a scripted input backend).
    void install();

    // Steering on or off; off releases the pointer.
    void setSteering(bool on) { steering_ = on; }
    // How it steers; `seed` (the run's) seeds the novice's whims.
    void setSkill(Skill skill, std::uint64_t seed) {
        skill_ = skill;
        novice_.seed(seed);
    }
    [[nodiscard]] Skill skill() const { return skill_; }
    // Taps the button under this object's rectangle (press this frame, release the next).
    bool tap(const std::string& rootName, const std::string& path);

    pw::InputBackend::Sample next(const pw::InputBackend::Sample& last);

private:
    void loadRoute();
    // A pickup worth the detour: on the racer's island, ahead of it, short of the next route point, which
    // lies on the same island too (islands are boxes, so both legs stay on the sand).
    std::optional<pw::Vec3> pickupOnTheWay(const pw::Transform& racer, const pw::Vec3& goal) const;
    // The pickups still lying on the course, in the level's order.
    std::vector<pw::Vec3> pickupsLying() const;
    // This frame's turn in degrees, as the skilled autopilot steers.
    float skilledTurn(const pw::Transform& racer);
    std::shared_ptr<const pw::level::LevelData> level_;
    pw::Engine& engine_;
    bool steering_ = false;
    std::string levelName_;
    std::vector<pw::Vec3> route_;
    std::size_t target_ = 0;
    std::vector<pw::Vec2> taps_; // pending taps: press frame then release frame
    int tapPhase_ = 0;
    float pointerX_ = 540;
    int holdFrames_ = 0;
    Skill skill_ = Skill::Skilled;
    Novice novice_;
    bool raceBegun_ = false; // the novice has drawn this race's hand
};

} // namespace plankway
