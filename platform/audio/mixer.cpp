/*
 * Sums the sounding voices into one clamped 16-bit stream and keeps the table they live in.
 * start() fills a free slot and returns an id; the calls that take an id look it up through find()
 * and change only flags or gain. mix() frees the slots of ended voices but leaves their samples
 * for releaseEnded() or the next start().
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pw {

namespace {
// Adding 0.5 rounds to the nearest step: 0.5 becomes 16384, and 1 or more becomes 32768.
int gainOf(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * 32768.0f + 0.5f); }

// Adds one voice into `acc` (`count` samples of `channels` interleaved), wrapping a loop to its start; false
// once a voice that does not loop has ended. A mono voice steps a frame per sample and fills every channel.
bool addVoice(Mixer::Voice& v, std::int32_t* acc, std::size_t count, int channels) noexcept {
    const std::vector<short>& s = *v.samples;
    const std::size_t spread = v.mono ? std::size_t(channels) : 1;
    const std::size_t steps = count / spread;
    std::size_t i = 0;
    while (i < steps) {
        // start() refuses empty samples, so pos is below the size here and n is at least 1. A loop
        // of 3 samples at pos 2 asked for 5 steps takes 1, 3 and 1, and ends at pos 1.
        const std::size_t n = std::min(steps - i, s.size() - v.pos);
        const short* from = s.data() + v.pos;
        for (std::size_t j = 0; j < n; ++j) {
            const std::int32_t x = (std::int32_t(from[j]) * v.gain) >> 15;
            for (std::size_t c = 0; c < spread; ++c) acc[(i + j) * spread + c] += x;
        }
        i += n;
        v.pos += n;
        if (v.pos < s.size()) continue;
        if (!v.loop) return false;
        v.pos = 0;
    }
    return true;
}
} // namespace

int Mixer::start(Samples& samples, bool loop, float volume, bool mono) {
    if (!samples || samples->empty()) return -1;
    auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.busy; });
    if (it == voices_.end()) return -1;
    Voice& v = *it;
    v.samples.swap(samples);
    v.pos = 0;
    v.gain = gainOf(volume);
    v.loop = loop;
    v.mono = mono && outputChannels_ > 1;
    v.paused = false;
    v.busy = true;
    v.serial = (v.serial + 1) & 0xFFFF;
    // Slot 5 with serial 2 gives 8197. With the serial held to 16 bits the id stays below 2^28, so
    // it is never negative.
    return (v.serial << 12) | int(it - voices_.begin());
}

Mixer::Voice* Mixer::find(int voice) { return const_cast<Voice*>(std::as_const(*this).find(voice)); }

const Mixer::Voice* Mixer::find(int voice) const {
    if (voice < 0) return nullptr;
    const std::size_t slot = std::size_t(voice) & (kMaxVoices - 1);
    if (slot >= voices_.size()) return nullptr;
    const Voice& v = voices_[slot];
    // Both tests are needed: busy rejects a voice that ended, the serial rejects an id from before
    // the slot was reused.
    return v.busy && v.serial == (voice >> 12) ? &v : nullptr;
}

void Mixer::stop(int voice) {
    if (Voice* v = find(voice)) v->busy = false;
}

void Mixer::pause(int voice) {
    if (Voice* v = find(voice)) v->paused = true;
}

void Mixer::resume(int voice) {
    if (Voice* v = find(voice)) v->paused = false;
}

void Mixer::setVolume(int voice, float volume) {
    if (Voice* v = find(voice)) v->gain = gainOf(volume);
}

bool Mixer::active(int voice) const { return find(voice) != nullptr; }

void Mixer::grow(std::vector<Voice>& table) {
    if (table.size() <= voices_.size()) return;
    // Slots keep their index, which is part of every id given out.
    std::move(voices_.begin(), voices_.end(), table.begin());
    voices_.swap(table);
}

void Mixer::releaseEnded(std::vector<Samples>& into) {
    for (Voice& v : voices_)
        if (!v.busy && v.samples) into.push_back(std::move(v.samples));
}

void Mixer::mix(short* out, std::size_t count) noexcept {
    // In blocks, so the accumulator lives on the stack whatever the device asks for.
    constexpr std::size_t kBlock = 1024;
    std::int32_t acc[kBlock];
    // With 6 channels this is 1020, so no block splits a frame and mono voices fill whole frames.
    const std::size_t block = kBlock / std::size_t(outputChannels_) * std::size_t(outputChannels_); // whole frames
    while (count > 0) {
        const std::size_t n = std::min(count, block);
        std::fill_n(acc, n, 0);
        for (Voice& v : voices_)
            if (v.busy && !v.paused && !addVoice(v, acc, n, outputChannels_)) v.busy = false;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = short(std::clamp(acc[i], std::int32_t(-32768), std::int32_t(32767)));
        out += n;
        count -= n;
    }
}

} // namespace pw
