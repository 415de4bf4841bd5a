#pragma once
// Sound synthesis for the game's clips: voices with pitch sweeps and bell-like partials, filtered noise
// bursts, and a 16-bit PCM mono WAV writer. A loop is built on a circular buffer: whatever rings past the
// end wraps round to the start, so the clip repeats without a seam.

#include "tools/assetgen/raster.h"

#include <filesystem>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

struct Partial {
    float ratio = 1; // frequency relative to the voice's
    float gain = 1;
    float decay = 1; // multiplies the voice's decay time (upper partials die sooner when < 1)
};

struct Voice {
    float start = 0;          // seconds
    float length = 0.3f;      // seconds of sound rendered
    float f0 = 440, f1 = 440; // pitch at start and end (exponential sweep)
    float amp = 0.5f;
    float attack = 0.005f; // seconds
    float decay = 0.15f;   // exponential decay time constant, seconds
    float release = 0.01f; // fade at the end of `length`, so a cut never clicks
    enum class Wave { Sine, Triangle, SoftSquare } wave = Wave::Sine;
    std::vector<Partial> partials;         // empty: the fundamental alone
    float vibratoHz = 0, vibratoDepth = 0; // depth in semitones
};

struct Noise {
    float start = 0, length = 0.1f;
    float amp = 0.3f;
    float attack = 0.002f, decay = 0.05f, release = 0.01f;
    enum class Filter { Lowpass, Bandpass, Highpass } filter = Filter::Bandpass;
    float cutoff0 = 1000, cutoff1 = 1000; // Hz, exponential sweep over the length
    float q = 1.0f;
};

class SoundBuffer {
public:
    // `rate`: samples per second; the music uses a lower one than the effects to stay small on disk.
    SoundBuffer(float seconds, bool loop, int rate = kSampleRate);
    [[nodiscard]] int rate() const { return rate_; }
    void add(const Voice& v);
    void add(const Noise& n, Rng& rng);
    // Multiplies by a slowly varying gain, e.g. water lapping; the function gets the time in seconds.
    void modulate(float (*gain)(float t, float length));
    void softClip(float drive);
    void normalize(float peak);
    // A short fade at both ends of a one-shot clip, so it starts and ends at rest.
    void fadeEdges(float seconds);
    [[nodiscard]] float peak() const;
    [[nodiscard]] const std::vector<float>& samples() const { return s_; }
    bool saveWav(const std::filesystem::path& file) const;

private:
    void put(long i, float v);
    int rate_;
    std::vector<float> s_;
    bool loop_;
};

} // namespace assetgen
