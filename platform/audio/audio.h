#pragma once
// Audio: clips, sources and the audio subsystem.
//
//   auto click = AudioClip::load(engine.resources().file("sounds/click.wav"));
//   auto& src = obj.addComponent<AudioSource>();
//   src.clip = click;
//   src.play();
//
// A source plays one clip at a time on its own mixer channel (play() restarts it); playOneShot() layers
// extra clips on spare channels without touching the main one. mute silences a source that keeps playing
// (so unmuting resumes mid-clip), pause() holds it where it is. A source that is disabled, hidden or
// destroyed stops.
//
// The subsystem starts with the silent recording backend: it plays nothing, lets voices end when their
// clip's length has passed, and records every request (tests read `events()`). openDevice() switches to
// the real mixer; without a sound device it logs one warning and the game goes on silently.
// openDeviceInBackground() does the same off the main thread (finding out that there is no device can
// take a tenth of a second): the switch happens at the start of the first frame after the device is
// open, and a looping source already playing carries on on the device.

#include "platform/core/engine.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Thread;

namespace pw {

class AudioClip {
public:
    std::string name;
    float length = 0; // seconds
    int frequency = 0;
    int channels = 0;
    float peak = 0; // largest sample, 0..1 of full scale

    // Reads a WAV file (any rate, 8 or 16 bit, mono or stereo). Null, with a warning in the current
    // engine's log, when the file cannot be read.
    [[nodiscard]] static std::shared_ptr<AudioClip> load(const std::filesystem::path& file);
    // A clip from 16-bit mono samples (generated sounds, tests).
    [[nodiscard]] static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<short> samples,
                                                                int frequency);

    // Internal: the clip as signed 16-bit interleaved samples at the device's rate, in `channels` channels,
    // except that a mono clip stays mono (the mixer spreads it over the channels); converted on first use
    // and kept for the next voice, and the clip's own samples when nothing needs converting. Null when it
    // cannot be converted or is empty. The samples are shared so a voice still sounding outlives the clip.
    [[nodiscard]] std::shared_ptr<const std::vector<short>> samplesFor(int frequency, int channels) const;

private:
    std::shared_ptr<const std::vector<short>> pcm_; // signed 16-bit native-endian, interleaved
    mutable std::shared_ptr<const std::vector<short>> converted_;
    mutable int convertedFrequency_ = 0;
    mutable int convertedChannels_ = 0;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioSystem;

class AudioSource : public Component {
public:
    // Which of the player's two volume settings this source follows.
    enum class Group { Effects, Music };
    AudioClipPtr clip;
    Group group = Group::Effects;
    bool loop = false;
    bool mute = false;
    float volume = 1;
    bool playOnAwake = false;

    void play();
    void stop();
    void pause();
    void unPause();
    // Playing and not paused. A clip that is not looping stops playing when it reaches its end.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isPaused() const noexcept { return paused_; }
    void playOneShot(AudioClipPtr c, float volumeScale = 1);

    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    int voice_ = -1;
    bool paused_ = false;
    std::vector<int> oneShots_;
    float appliedVolume_ = -1;
};

// What a source asked for; recorded by every backend.
struct AudioEvent {
    enum class Kind { Play, OneShot, Stop, Pause, Resume };
    Kind kind;
    std::string source; // object name
    std::string clip;
    bool loop = false;
};

// The device side. Voices are handles that stay unique even when a mixer channel is reused.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int play(const AudioClip& clip, bool loop, float volume) = 0; // -1: could not play
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // Still sounding or paused (not finished, not stopped).
    [[nodiscard]] virtual bool active(int voice) const = 0;
    virtual void advance(float /*dt*/) {}
    [[nodiscard]] virtual bool real() const { return false; }
};

class AudioSystem : public Subsystem {
public:
    explicit AudioSystem(Engine& e);
    ~AudioSystem() override;

    // Opens the sound device. False (with one warning in the log, however often it is asked) when there
    // is none: the silent backend stays.
    bool openDevice();
    void openDeviceInBackground();
    [[nodiscard]] bool deviceOpen() const noexcept;

    // All sources together: 0..1.
    void setMasterVolume(float v) { masterVolume_ = v; }
    [[nodiscard]] float masterVolume() const noexcept { return masterVolume_; }
    // One group's volume, 0..1, on top of each source's own and the master volume.
    void setGroupVolume(AudioSource::Group g, float v) {
        groupVolume_[static_cast<int>(g)] = std::clamp(v, 0.0f, 1.0f);
    }
    [[nodiscard]] float groupVolume(AudioSource::Group g) const noexcept { return groupVolume_[static_cast<int>(g)]; }

    [[nodiscard]] const std::vector<AudioEvent>& events() const noexcept { return events_; }
    void clearEvents() { events_.clear(); }
    [[nodiscard]] int activeVoices() const;

    void beginFrame() override; // voices that ended are let go, volume and mute changes applied

    // --- Internal: used by AudioSource.
    int startVoice(AudioSource& s, const AudioClip& c, bool loop, float volume, bool oneShot);
    void stopVoice(int voice);
    void pauseVoice(int voice) { backend_->pause(voice); }
    void resumeVoice(int voice) { backend_->resume(voice); }
    [[nodiscard]] bool voiceActive(int voice) const { return voice >= 0 && backend_->active(voice); }
    void record(AudioEvent::Kind k, const AudioSource& s, const std::string& clip, bool loop = false);
    void sourceGone(AudioSource& s);
    [[nodiscard]] float effectiveVolume(const AudioSource& s) const;

private:
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sounding_; // sources with voices, for volume and end checks
    std::vector<AudioEvent> events_;
    float masterVolume_ = 1;
    float groupVolume_[2] = {1, 1};
    bool warned_ = false;
    std::size_t keepEvents_ = 4096;
    // The background open: the worker's answer (the open device's backend, or why there is none). The
    // worker is an SDL thread, not a std::thread: SDL frees the per-thread state (its error text) of its
    // own threads when they end, and of no others.
    SDL_Thread* opener_ = nullptr;
    std::atomic<bool> openerDone_{false};
    std::unique_ptr<AudioBackend> openerBackend_;
    std::string openerError_;
    bool adoptOpened(std::unique_ptr<AudioBackend> device, const std::string& why);
    void finishBackgroundOpen(); // waits for the worker and takes its answer
};

} // namespace pw
