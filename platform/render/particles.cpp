/*
 * Runs small particle effects on the CPU: a tuning table gives each preset its burst size or rate,
 * gravity, drag and sizes, and emit() adds the starting positions, velocities and colours. play()
 * resets the clock and fires a burst at once, then update() passes the frame time to simulate(),
 * which emits, moves, resizes and removes particles in that order. Particles made in a step are
 * therefore aged by that whole step. Stopping ends only the emission; those already in flight live
 * out their time.
 */
#include "platform/render/particles.h"

#include "platform/render/renderer.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

namespace pw {
namespace {

constexpr float kGravity = 9.8f;

// A small private generator: effects must not draw from the engine's seeded source, or turning an effect
// on would change a replayed race.
float next01(std::uint32_t& s) {
    // Each step maps zero to zero, so the state must never be zero; awake() sees to that.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The low 24 bits fit a float exactly, so the result stays below 1 and confetti's index stays
    // within 0 to 4.
    return float(s & 0xffffff) / float(0x1000000);
}
float range(std::uint32_t& s, float a, float b) { return a + (b - a) * next01(s); }

// Negative gravity makes particles rise: Puff's -0.1 accelerates them upwards by 0.98 a second
// squared.
struct PresetTuning {
    float lifetime;
    int burst;     // particles at play (0 for continuous presets)
    float rate;    // particles per second while emitting
    float gravity; // times g
    float drag;
    float size0, size1; // start and end size
};

PresetTuning tuning(ParticleSystem::Preset p) {
    using P = ParticleSystem::Preset;
    switch (p) {
    case P::Splash: return {0.9f, 40, 0, 1.0f, 0.5f, 0.22f, 0.08f};
    case P::Trail: return {0.45f, 0, 40, -0.05f, 2.0f, 0.16f, 0.02f};
    case P::Puff: return {0.6f, 14, 0, -0.1f, 3.5f, 0.18f, 0.45f};
    case P::Sparkle: return {0.8f, 0, 24, -0.2f, 1.0f, 0.12f, 0.0f};
    case P::Confetti: return {2.5f, 70, 0, 0.25f, 1.4f, 0.12f, 0.12f};
    }
    return {1, 10, 0, 0, 1, 0.2f, 0.2f};
}

} // namespace

// emit() reads startLifetime, not the table, so changing the preset alone keeps the old lifetime
// until this runs.
void ParticleSystem::applyPresetDefaults() {
    startLifetime = tuning(preset).lifetime;
    color = Vec4(1);
}

void ParticleSystem::awake() {
    // Mixing in the object's address gives systems that start from the same seed different
    // sequences.
    seed_ ^= static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4);
    if (seed_ == 0) seed_ = 1;
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    emitting_ = true;
    clock_ = 0;
    emitCarry_ = 0;
    if (isBurst()) emit(tuning(preset).burst);
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::setEmitting(bool on) {
    // A repeated true while emitting changes nothing, so the clock and the carried fraction run on
    // undisturbed.
    if (on && !emitting_) play();
    else if (!on && emitting_) stop();
}

// Without a renderer (a headless run) nothing will ever show the particles: their flight is not worked out.
void ParticleSystem::update() {
    if (!engine().findSubsystem<Renderer>()) return;
    simulate(engine().time().deltaTime);
}

void ParticleSystem::emit(int count) {
    using P = Preset;
    const Vec3 origin = transform().position();
    const Vec3 back = -transform().forward();
    static const Vec4 confetti[] = {{1, 0.3f, 0.35f, 1},
                                    {1, 0.85f, 0.2f, 1},
                                    {0.3f, 0.8f, 1, 1},
                                    {0.45f, 0.95f, 0.4f, 1},
                                    {0.85f, 0.45f, 1, 1}};
    const PresetTuning t = tuning(preset);
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        // The factor never exceeds 1, so startLifetime is the longest a particle can live.
        p.lifetime = startLifetime * range(seed_, 0.7f, 1.0f);
        p.variation = range(seed_, 0.7f, 1.3f);
        p.size = t.size0 * sizeScale * p.variation;
        float a = range(seed_, 0, 6.2831853f);
        switch (preset) {
        case P::Splash: {
            float out = range(seed_, 0.8f, 2.6f);
            p.velocity = {std::cos(a) * out, range(seed_, 3.5f, 6.5f), std::sin(a) * out};
            p.color = next01(seed_) < 0.5f ? Vec4(1, 1, 1, 0.95f) : Vec4(0.6f, 0.85f, 1, 0.9f);
            break;
        }
        case P::Trail:
            p.position += Vec3(range(seed_, -0.12f, 0.12f), range(seed_, 0.0f, 0.2f), range(seed_, -0.1f, 0.1f));
            p.velocity = back * range(seed_, 0.3f, 1.0f) + Vec3(0, range(seed_, 0.1f, 0.5f), 0);
            p.color = {1, 1, 1, 0.75f};
            break;
        case P::Puff: {
            float out = range(seed_, 1.0f, 2.2f);
            p.velocity = {std::cos(a) * out, range(seed_, 0.2f, 0.9f), std::sin(a) * out};
            p.color = {1, 1, 1, 0.8f};
            break;
        }
        case P::Sparkle:
            p.position += Vec3(range(seed_, -0.5f, 0.5f), range(seed_, 0.0f, 1.0f), range(seed_, -0.5f, 0.5f));
            p.velocity = {0, range(seed_, 0.2f, 0.6f), 0};
            p.color = {1, 0.95f, 0.5f, 1};
            break;
        case P::Confetti: {
            float out = range(seed_, 0.5f, 2.5f);
            p.velocity = {std::cos(a) * out, range(seed_, 5.0f, 8.0f), std::sin(a) * out};
            p.color = confetti[static_cast<int>(next01(seed_) * 5) % 5];
            p.spin = range(seed_, -8.0f, 8.0f);
            break;
        }
        }
        p.color *= color;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    const PresetTuning t = tuning(preset);
    clock_ += dt;
    if (emitting_) {
        if (isBurst()) {
            // By now every particle of the previous burst has reached its lifetime, provided
            // startLifetime has not changed, so looping bursts do not pile up.
            if (loop && clock_ >= startLifetime) {
                clock_ = 0;
                emit(t.burst);
            } else if (!loop) {
                emitting_ = false; // a burst has emitted all it will
            }
        } else {
            // Carries the fraction of a particle between steps, keeping the rate at any frame
            // time: Trail at 40 a second and 0.016 s gathers 0.64, emits none, then reaches 1.28,
            // emits one and keeps 0.28.
            emitCarry_ += t.rate * dt;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= float(n);
            emit(n);
            if (!loop && clock_ >= startLifetime * 2) emitting_ = false;
        }
    }
    // Exponential decay makes the drag factor independent of how time is sliced: two half steps
    // multiply to the same factor as one whole step.
    const float dragK = std::exp(-t.drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= kGravity * t.gravity * dt;
        p.velocity *= dragK;
        p.position += p.velocity * dt;
        float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Recomputed from age each step, so rounding does not build up; a Puff halfway through its
        // life is 0.315 before scaling.
        p.size = glm::mix(t.size0, t.size1, k) * sizeScale * p.variation;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
}

} // namespace pw
