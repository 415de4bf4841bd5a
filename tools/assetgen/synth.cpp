/*
 * Mixes voices and noise bursts into a float sample buffer, reshapes the mix and writes it as a
 * WAV file. Both add overloads compute one sample at a time, scale it by envelope and pass it to
 * put, which wraps or drops positions outside the buffer. The whole-buffer steps such as softClip
 * and normalize work in place, so they act on what was added before them, and their order changes
 * the result. saveWav cuts samples to -1..1, so a loud mix must be brought into range first.
 */
#include "tools/assetgen/synth.h"

#include <fstream>

namespace assetgen {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Product of a linear rise, an exponential fall that starts once the attack is over, and a linear
// fade ending at length. With attack 0.005 and decay 0.15, the fall has reached 0.37 at t = 0.155.
float envelope(float t, float length, float attack, float decay, float release) {
    if (t < 0 || t >= length) return 0;
    float a = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    float d = std::exp(-std::max(t - attack, 0.0f) / decay);
    float r = std::min((length - t) / std::max(release, 1e-4f), 1.0f);
    return a * d * r;
}

float wave(Voice::Wave w, float phase) {
    switch (w) {
    case Voice::Wave::Sine: return std::sin(phase);
    case Voice::Wave::Triangle: {
        // x is the position within one turn: 0 gives 1, 0.5 gives -1, so the triangle starts at
        // its peak while the sine starts at zero.
        float x = std::fmod(phase / kTwoPi, 1.0f);
        return 4 * std::fabs(x - 0.5f) - 1;
    }
    case Voice::Wave::SoftSquare: return std::tanh(3 * std::sin(phase)) * 0.8f;
    }
    return 0;
}

void writeLe(std::ofstream& f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

SoundBuffer::SoundBuffer(float seconds, bool loop, int rate)
    : rate_(rate), s_(static_cast<size_t>(std::lround(seconds * static_cast<float>(rate))), 0.0f), loop_(loop) {}

void SoundBuffer::put(long i, float v) {
    long n = static_cast<long>(s_.size());
    // The remainder keeps the sign of i, hence the second step: with n = 100, -3 becomes 97. A
    // loop needs at least one sample, since n is the divisor.
    if (loop_) i = ((i % n) + n) % n;
    else if (i < 0 || i >= n) return;
    s_[static_cast<size_t>(i)] += v;
}

void SoundBuffer::add(const Voice& v) {
    long first = std::lround(v.start * static_cast<float>(rate_));
    long count = std::lround(v.length * static_cast<float>(rate_));
    static const std::vector<Partial> fundamental{{1, 1, 1}};
    for (const Partial& p : v.partials.empty() ? fundamental : v.partials) {
        float phase = 0;
        for (long k = 0; k < count; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(rate_);
            // Equal times give equal pitch ratios: 440 to 880 passes 622 halfway. Both pitches
            // must be above zero.
            float f = v.f0 * std::pow(v.f1 / v.f0, t / v.length);
            if (v.vibratoDepth > 0) f *= std::pow(2.0f, v.vibratoDepth / 12 * std::sin(kTwoPi * v.vibratoHz * t));
            // Summing small steps keeps the wave continuous while the pitch moves; multiplying the
            // current pitch by t would not.
            phase += kTwoPi * f * p.ratio / static_cast<float>(rate_);
            // Dropping 64 whole turns leaves the wave unchanged and keeps phase small enough for
            // float precision.
            if (phase > kTwoPi * 64) phase -= kTwoPi * 64;
            float env = envelope(t, v.length, v.attack, v.decay * p.decay, v.release);
            put(first + k, v.amp * p.gain * env * wave(v.wave, phase));
        }
    }
}

void SoundBuffer::add(const Noise& n, Rng& rng) {
    long first = std::lround(n.start * static_cast<float>(rate_));
    long count = std::lround(n.length * static_cast<float>(rate_));
    // Topology-preserving state-variable filter: stable while the cutoff sweeps.
    float ic1 = 0, ic2 = 0;
    for (long k = 0; k < count; ++k) {
        float t = static_cast<float>(k) / static_cast<float>(rate_);
        float fc = n.cutoff0 * std::pow(n.cutoff1 / n.cutoff0, t / n.length);
        // The tangent below grows without bound as the cutoff nears half the sample rate.
        fc = std::min(fc, static_cast<float>(rate_) * 0.45f);
        float g = std::tan(3.14159265f * fc / static_cast<float>(rate_));
        float kq = 1.0f / n.q;
        float a1 = 1 / (1 + g * (g + kq)), a2 = g * a1, a3 = g * a2;
        float x = rng.range(-1, 1);
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        float y = n.filter == Noise::Filter::Lowpass ? v2 : n.filter == Noise::Filter::Bandpass ? v1 : x - kq * v1 - v2;
        put(first + k, n.amp * envelope(t, n.length, n.attack, n.decay, n.release) * y);
    }
}

void SoundBuffer::modulate(float (*gain)(float t, float length)) {
    float length = static_cast<float>(s_.size()) / static_cast<float>(rate_);
    for (size_t i = 0; i < s_.size(); ++i) s_[i] *= gain(static_cast<float>(i) / static_cast<float>(rate_), length);
}

void SoundBuffer::softClip(float drive) {
    // Dividing by tanh(drive) keeps 1 at 1 while raising quieter samples: at drive 2, 0.5 becomes
    // about 0.79. Drive must not be zero.
    for (float& v : s_) v = std::tanh(v * drive) / std::tanh(drive);
}

float SoundBuffer::peak() const {
    float p = 0;
    for (float v : s_) p = std::max(p, std::fabs(v));
    return p;
}

void SoundBuffer::normalize(float target) {
    float p = peak();
    if (p <= 0) return;
    for (float& v : s_) v *= target / p;
}

void SoundBuffer::fadeEdges(float seconds) {
    // Capping at half the buffer keeps the two fades from overlapping in a very short clip.
    size_t n = std::min(s_.size() / 2, static_cast<size_t>(seconds * static_cast<float>(rate_)));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        s_[i] *= g;
        s_[s_.size() - 1 - i] *= g;
    }
}

bool SoundBuffer::saveWav(const std::filesystem::path& file) const {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary);
    if (!f) return false;
    uint32_t dataBytes = static_cast<uint32_t>(s_.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the samples.
    writeLe(f, 36 + dataBytes, 4);
    f.write("WAVEfmt ", 8);
    writeLe(f, 16, 4);
    writeLe(f, 1, 2); // PCM
    writeLe(f, 1, 2); // mono
    writeLe(f, static_cast<uint32_t>(rate_), 4);
    writeLe(f, static_cast<uint32_t>(rate_) * 2, 4);
    writeLe(f, 2, 2);
    writeLe(f, 16, 2);
    f.write("data", 4);
    writeLe(f, dataBytes, 4);
    for (float v : s_) {
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        writeLe(f, static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xFFFF, 2);
    }
    return static_cast<bool>(f);
}

} // namespace assetgen
