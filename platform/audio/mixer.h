#pragma once
// The software mixer behind the sound device: a table of voices summed into one signed 16-bit stream.
//
//   Mixer m;
//   Mixer::Samples s = clip.samplesFor(44100, 2);
//   int v = m.start(s, /*loop=*/true, 0.8f);
//   m.mix(out, count); // from the device's callback
//
// Nothing here locks: the device backend holds the device lock around every call, and SDL holds it while
// its callback runs mix(). mix() neither allocates nor frees, so a voice that ends keeps its samples until
// the main thread lets them go (releaseEnded, or the next start on that slot).
//
// A voice id packs the slot and that slot's serial: once a slot is reused, the old id names nothing.

#include <cstddef>
#include <memory>
#include <vector>

namespace pw {

class Mixer {
public:
    // Interleaved signed 16-bit samples in the device's format. Shared: a voice keeps its clip's samples
    // alive, so a clip let go while it sounds never leaves the callback reading freed memory.
    using Samples = std::shared_ptr<const std::vector<short>>;

    struct Voice {
        Samples samples;
        std::size_t pos = 0;
        int gain = 0; // 1/32768ths: 32768 plays the samples as they are
        int serial = 0;
        bool loop = false;
        bool paused = false;
        bool busy = false; // sounding or paused
        bool mono = false; // one channel, sounding alike on every channel of the output
    };

    static constexpr std::size_t kMaxVoices = 0x1000; // the slot's share of a voice id

    explicit Mixer(std::size_t voices = 32, int outputChannels = 2)
        : voices_(voices), outputChannels_(outputChannels < 1 ? 1 : outputChannels) {}

    // A voice id, or -1 when every voice is busy (grow() and ask again) or there is nothing to play.
    // `samples` are interleaved as the output is, or one channel when `mono`: a mono clip is mixed into
    // every channel rather than copied into a stereo one, which would double what it holds in memory.
    // Takes `samples`; what the slot held before is handed back in it, to be let go outside the lock.
    int start(Samples& samples, bool loop, float volume, bool mono = false);
    void stop(int voice);
    void pause(int voice);
    void resume(int voice);
    void setVolume(int voice, float volume);
    // Sounding or paused. False for an id whose slot has ended, stopped or been reused.
    [[nodiscard]] bool active(int voice) const;

    [[nodiscard]] std::size_t voiceCount() const noexcept { return voices_.size(); }
    // Takes a bigger table made outside the lock: the voices move into its front, and `table` is left with
    // the old storage, to be freed outside the lock. Ids stay valid and voices keep their place.
    void grow(std::vector<Voice>& table);
    // Moves the samples of voices that are no longer busy into `into`; with `into` reserved to
    // voiceCount() this does not allocate.
    void releaseEnded(std::vector<Samples>& into);

    // Adds every unpaused voice into `out` (overwritten, `count` samples) and clamps to 16 bits. A voice
    // that is not looping and reaches its end becomes free; a looping one starts again.
    void mix(short* out, std::size_t count) noexcept;

private:
    [[nodiscard]] Voice* find(int voice);
    [[nodiscard]] const Voice* find(int voice) const;
    std::vector<Voice> voices_;
    int outputChannels_;
};

} // namespace pw
