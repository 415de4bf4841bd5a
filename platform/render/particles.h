#pragma once
// Particle effects simulated on the CPU on game time (a paused game freezes them). Each preset is tuned for
// one job of the game: a water splash, a speed trail behind a runner, a jump puff, sparkles and confetti.
//
// play() starts emitting (a burst preset spawns its burst at once); stop() ends emission and lets living
// particles fade out; isPlaying() stays true while the effect emits or has living particles. A looping
// burst repeats every startLifetime seconds.

#include "platform/render/components.h"

#include <vector>

namespace pw {

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
    float spin = 0;
    float variation = 1; // per-particle size factor
    Vec4 color{1};
};

class ParticleSystem : public RenderComponent {
public:
    enum class Preset { Splash, Trail, Puff, Sparkle, Confetti };

    ParticleSystem() : RenderComponent(Kind::Particles) {}
    explicit ParticleSystem(Preset p) : RenderComponent(Kind::Particles), preset(p) { applyPresetDefaults(); }

    Preset preset = Preset::Puff;
    bool loop = false;
    float startLifetime = 1.0f; // seconds a particle lives (and the period of a looping burst)
    Vec4 color{1};              // multiplies the preset's own colours
    bool playOnAwake = false;
    float sizeScale = 1.0f;

    void play();
    void stop();
    // Plays it when it is not emitting and `on`, stops it when it is and not `on`: an effect that follows a
    // state every frame (a speed trail) without starting over while the state holds.
    void setEmitting(bool on);
    [[nodiscard]] bool isPlaying() const noexcept { return emitting_ || !particles_.empty(); }
    [[nodiscard]] bool isEmitting() const noexcept { return emitting_; }
    // Resets lifetime and colour to the preset's tuned values.
    void applyPresetDefaults();

    [[nodiscard]] const std::vector<Particle>& particles() const noexcept { return particles_; }
    // Advances the simulation by dt seconds (the engine calls it through update()).
    void simulate(float dt);

    void awake() override;
    void update() override;

private:
    void emit(int count);
    [[nodiscard]] bool isBurst() const noexcept { return preset != Preset::Trail && preset != Preset::Sparkle; }

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float clock_ = 0;     // time since play, for looping bursts
    float emitCarry_ = 0; // fractional particles owed by a continuous preset
    std::uint32_t seed_ = 0x9e3779b9u;
};

} // namespace pw
