/*
 * Plays clips through one of two interchangeable backends: a silent one that only times voices,
 * and a mixer fed to an SDL device. AudioSystem starts on the silent backend and swaps in the
 * device once it opens, at once or on a helper thread that hands over its result in beginFrame().
 * An AudioSource holds voice ids that belong to the current backend, and sounding_ lists the
 * sources holding them. beginFrame() advances the backend, forgets ended voices and passes on
 * volume changes, so it must run each frame.
 */
#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <unordered_map>

namespace pw {

namespace {

// Plays nothing; a voice lasts as long as its clip would (forever when looping), paused time not counted.
class RecordingBackend final : public AudioBackend {
public:
    int play(const AudioClip& clip, bool loop, float) override {
        int id = next_++;
        // Ids count up from 1, so none clashes with the -1 that stands for no voice.
        voices_[id] = {clip.length, 0, loop, false};
        return id;
    }
    void stop(int v) override { voices_.erase(v); }
    void pause(int v) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = true;
    }
    void resume(int v) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = false;
    }
    void setVolume(int, float) override {}
    bool active(int v) const override { return voices_.count(v) != 0; }
    void advance(float dt) override {
        // A clip of 2 seconds stepped by 0.5 is gone after the fourth call. An ended voice is
        // erased, which is what makes active() false for it. erase() gives the next iterator,
        // since the erased one is no longer valid.
        for (auto it = voices_.begin(); it != voices_.end();) {
            auto& x = it->second;
            if (!x.paused) x.elapsed += dt;
            if (!x.loop && x.elapsed >= x.length) it = voices_.erase(it);
            else ++it;
        }
    }

private:
    struct Voice {
        float length, elapsed;
        bool loop, paused;
    };
    std::unordered_map<int, Voice> voices_;
    int next_ = 1;
};

// Runs f with the callback held off; unlocks on the way out, whatever f returns.
template <class F> auto locked(SDL_AudioDeviceID device, F&& f) {
    struct Unlock {
        SDL_AudioDeviceID d;
        ~Unlock() { SDL_UnlockAudioDevice(d); }
    };
    SDL_LockAudioDevice(device);
    // Built only after the lock is taken, and destroyed after f's result is formed, so the result
    // is still computed under the lock.
    Unlock unlock{device};
    return f();
}

// The sound device, fed by our mixer from SDL's audio callback. Every change from the main thread holds the
// device lock, briefly: the callback waits for it. Samples are never freed under the lock, so the callback
// is never held up by the allocator.
class MixerBackend final : public AudioBackend {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;

    MixerBackend(SDL_AudioDeviceID device, std::unique_ptr<Mixer> mixer) : device_(device), mixer_(std::move(mixer)) {
        // Room for one entry per voice, so releaseEnded() never allocates while advance() holds
        // the lock.
        ended_.reserve(mixer_->voiceCount());
        // SDL opens a device paused. Letting it run is the last step, because the callback may
        // start using the mixer from here on.
        SDL_PauseAudioDevice(device_, 0);
    }
    ~MixerBackend() override {
        // Must come before the members are destroyed: the callback reads *mixer_, which is freed
        // after this body ends.
        SDL_CloseAudioDevice(device_); // waits for a callback under way
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The callback SDL runs on its audio thread, with the device lock held.
    static void fill(void* mixer, Uint8* stream, int len) {
        // SDL counts bytes and the mixer counts samples over all channels: 1024 stereo frames
        // arrive as len 4096 and become 2048 samples.
        static_cast<Mixer*>(mixer)->mix(reinterpret_cast<short*>(stream), std::size_t(len) / sizeof(short));
    }

    int play(const AudioClip& clip, bool loop, float volume) override {
        // Fetched before the lock is taken, so any conversion work does not hold up the callback.
        Mixer::Samples samples = clip.samplesFor(kFrequency, kChannels);
        if (!samples) return -1;
        const bool mono = clip.channels == 1;
        int v = locked(device_, [&] { return mixer_->start(samples, loop, volume, mono); });
        if (v < 0 && mixer_->voiceCount() < Mixer::kMaxVoices) { // every voice busy: double the table
            // The table grows 32, 64, 128 and so on up to kMaxVoices. It is allocated here,
            // unlocked; growing and starting then share one lock.
            std::vector<Mixer::Voice> table(std::min(mixer_->voiceCount() * 2, Mixer::kMaxVoices));
            v = locked(device_, [&] {
                mixer_->grow(table);
                return mixer_->start(samples, loop, volume, mono);
            });
            // Keeps the room in ended_ in step with the bigger table, again outside the lock.
            ended_.reserve(mixer_->voiceCount());
        }
        return v; // `samples` and `table` now hold what the mixer let go: freed here, unlocked
    }
    void stop(int v) override {
        locked(device_, [&] { mixer_->stop(v); });
    }
    void pause(int v) override {
        locked(device_, [&] { mixer_->pause(v); });
    }
    void resume(int v) override {
        locked(device_, [&] { mixer_->resume(v); });
    }
    void setVolume(int v, float volume) override {
        locked(device_, [&] { mixer_->setVolume(v, volume); });
    }
    bool active(int v) const override {
        // Locked although it only reads, since the callback marks voices as ended on its own
        // thread.
        return locked(device_, [&] { return mixer_->active(v); });
    }
    // Once a frame: the samples of voices that ended or were stopped are let go.
    void advance(float) override {
        locked(device_, [&] { mixer_->releaseEnded(ended_); });
        // The last reference to a clip's samples may go here, after the lock is released. clear()
        // keeps the capacity reserved earlier.
        ended_.clear();
    }
    bool real() const override { return true; }

private:
    SDL_AudioDeviceID device_;
    std::unique_ptr<Mixer> mixer_; // its address is the callback's: it outlives the open device
    std::vector<Mixer::Samples> ended_;
};

// The open device, or null with why not.
std::unique_ptr<AudioBackend> openMixer(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        auto mixer = std::make_unique<Mixer>(32, MixerBackend::kChannels);
        SDL_AudioSpec want{};
        want.freq = MixerBackend::kFrequency;
        want.format = AUDIO_S16SYS;
        want.channels = MixerBackend::kChannels;
        // About 23 ms of sound per callback at 44100 Hz (1024 / 44100).
        want.samples = 1024;
        want.callback = &MixerBackend::fill;
        // A plain pointer to the Mixer itself. Moving the unique_ptr into the backend later does
        // not move the Mixer, so the address stays good.
        want.userdata = mixer.get();
        // No changes allowed: when the hardware wants another format SDL converts, and the mixer's
        // format stays the one the clips were converted to.
        if (SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0))
            return std::make_unique<MixerBackend>(device, std::move(mixer));
    }
    // Copied before the subsystem is shut down, as later SDL calls may replace the message.
    why = SDL_GetError();
    if (why.empty()) why = "unknown error";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
}

} // namespace

AudioSystem::AudioSystem(Engine& e) : engine_(e), backend_(std::make_unique<RecordingBackend>()) {}

AudioSystem::~AudioSystem() {
    // The thread writes to members of this object, so it must have finished before any of them
    // goes.
    if (opener_) SDL_WaitThread(opener_, nullptr); // a device opened after the last frame closes unused
    openerBackend_.reset();
    for (auto& r : sounding_)
        if (auto* s = r.get()) {
            // The ids mean nothing once the backend is gone, so sources that outlive the system
            // are left holding none.
            s->voice_ = -1;
            s->oneShots_.clear();
        }
}

bool AudioSystem::openDevice() {
    if (backend_->real()) return true;
    // An opening is already under way: wait for its result rather than open a second device.
    if (opener_) {
        finishBackgroundOpen();
        return backend_->real();
    }
    std::string why;
    auto device = openMixer(why);
    return adoptOpened(std::move(device), why);
}

void AudioSystem::openDeviceInBackground() {
    if (backend_->real() || opener_) return;
    // Reset before the thread exists, so the thread's own write cannot be overwritten.
    openerDone_ = false;
    opener_ = SDL_CreateThread(
        [](void* self) {
            auto* audio = static_cast<AudioSystem*>(self);
            // SDL keeps its error message per thread, so the text is fetched here and carried over
            // in openerError_. The done flag is set last, when both results are in place.
            audio->openerBackend_ = openMixer(audio->openerError_);
            audio->openerDone_ = true;
            return 0;
        },
        "audio-open", this);
    if (!opener_) adoptOpened(nullptr, SDL_GetError()); // no thread: the game goes on silently
}

// Blocks until the thread ends. beginFrame() calls it only once the flag is up, so a frame does
// not wait for the device; openDevice() may wait. Clearing opener_ keeps the thread from being
// joined twice.
void AudioSystem::finishBackgroundOpen() {
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    adoptOpened(std::move(openerBackend_), openerError_);
}

bool AudioSystem::adoptOpened(std::unique_ptr<AudioBackend> mixer, const std::string& why) {
    if (mixer) {
        // Loops carry on on the device; one-shots of the silent backend are as good as over.
        for (auto& r : sounding_) {
            AudioSource* s = r.get();
            if (!s) continue;
            s->oneShots_.clear();
            // Asked of the old backend, which issued this id. That is why backend_ is replaced
            // only after the loop.
            const bool looping = s->loop && s->clip && backend_->active(s->voice_);
            s->voice_ = looping ? mixer->play(*s->clip, true, effectiveVolume(*s)) : -1;
            // A paused loop gets its voice on the device too, so that a later unPause() has
            // something to resume.
            if (s->voice_ >= 0 && s->paused_) mixer->pause(s->voice_);
            if (s->voice_ < 0) s->paused_ = false;
        }
        std::erase_if(sounding_, [](auto& r) { return !r.get() || r.get()->voice_ < 0; });
        backend_ = std::move(mixer);
        return true;
    }
    // Warns once, however often opening is tried again.
    if (!warned_) {
        warned_ = true;
        engine_.log().write(LogLevel::Warning, "audio: no sound device (" + why + "); the game goes on silently");
    }
    return false;
}

bool AudioSystem::deviceOpen() const noexcept { return backend_->real(); }

// Counts paused voices too, since a backend reports them as active.
int AudioSystem::activeVoices() const {
    int n = 0;
    for (auto& r : sounding_)
        if (auto* s = r.get()) {
            n += voiceActive(s->voice_) ? 1 : 0;
            for (int v : s->oneShots_) n += voiceActive(v) ? 1 : 0;
        }
    return n;
}

float AudioSystem::effectiveVolume(const AudioSource& s) const {
    // Volume 0.5, master 0.8 and a group at 0.5 give 0.2. Muting gives 0 but leaves the voice
    // running, so unmuting picks it up further on.
    return s.mute ? 0.0f
                  : std::clamp(s.volume, 0.0f, 1.0f) * std::clamp(masterVolume_, 0.0f, 1.0f) *
                        groupVolume_[static_cast<int>(s.group)];
}

int AudioSystem::startVoice(AudioSource& s, const AudioClip& c, bool loop, float volume, bool oneShot) {
    // Recorded before the backend is asked, so the event is there even when no voice could be had.
    record(oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Play, s, c.name, loop);
    int v = backend_->play(c, loop, volume);
    // A source is listed once however many voices it holds, and only when it got one.
    if (v >= 0 && std::none_of(sounding_.begin(), sounding_.end(), [&](auto& r) { return r.get() == &s; }))
        sounding_.push_back(Ref<AudioSource>(s));
    return v;
}

void AudioSystem::stopVoice(int voice) {
    if (voice >= 0) backend_->stop(voice);
}

void AudioSystem::record(AudioEvent::Kind k, const AudioSource& s, const std::string& clip, bool loop) {
    // Drops the oldest half in one go, so the costly shift at the front happens only once per
    // keepEvents_ / 2 events.
    if (events_.size() >= keepEvents_) events_.erase(events_.begin(), events_.begin() + keepEvents_ / 2);
    events_.push_back({k, s.object().name(), clip, loop});
}

void AudioSystem::sourceGone(AudioSource& s) {
    std::erase_if(sounding_, [&](auto& r) { return !r || r.get() == &s; });
}

void AudioSystem::beginFrame() {
    // First, so the rest of the frame already works on the new backend.
    if (opener_ && openerDone_) finishBackgroundOpen();
    // Unscaled time: the silent backend's clips keep running out while the game's time scale is 0.
    backend_->advance(engine_.time().unscaledDeltaTime);
    for (auto& r : sounding_) {
        AudioSource* s = r.get();
        if (!s) continue;
        if (s->voice_ >= 0 && !backend_->active(s->voice_)) {
            s->voice_ = -1;
            s->paused_ = false;
        }
        std::erase_if(s->oneShots_, [&](int v) { return !backend_->active(v); });
        float vol = effectiveVolume(*s);
        // Passed on only when changed, which spares the device a lock per voice in most frames.
        if (vol != s->appliedVolume_) {
            s->appliedVolume_ = vol;
            if (s->voice_ >= 0) backend_->setVolume(s->voice_, vol);
            for (int v : s->oneShots_) backend_->setVolume(v, vol);
        }
    }
    // Sources with nothing left to sound drop out; startVoice() lists them again when needed.
    std::erase_if(sounding_, [](auto& r) { return !r || (r->voice_ < 0 && r->oneShots_.empty()); });
}

// --- AudioSource

void AudioSource::play() {
    auto& sys = engine().subsystem<AudioSystem>();
    // Restarts the main voice without recording a Stop event. One-shots play on.
    if (voice_ >= 0) sys.stopVoice(voice_);
    voice_ = -1;
    paused_ = false;
    if (!clip) return;
    appliedVolume_ = sys.effectiveVolume(*this);
    voice_ = sys.startVoice(*this, *clip, loop, appliedVolume_, false);
}

void AudioSource::stop() {
    auto* sys = engine().findSubsystem<AudioSystem>();
    if (!sys) return;
    // Recorded only if the source still held a voice, so stopping a silent source leaves no event.
    if (voice_ >= 0 || !oneShots_.empty()) sys->record(AudioEvent::Kind::Stop, *this, clip ? clip->name : "");
    sys->stopVoice(voice_);
    for (int v : oneShots_) sys->stopVoice(v);
    voice_ = -1;
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    auto* sys = engine().findSubsystem<AudioSystem>();
    // Acts on the main voice only. With no voice sounding paused_ stays false, so unPause() never
    // resumes something that was not paused.
    if (!sys || paused_ || !sys->voiceActive(voice_)) return;
    sys->record(AudioEvent::Kind::Pause, *this, clip ? clip->name : "");
    sys->pauseVoice(voice_);
    paused_ = true;
}

void AudioSource::unPause() {
    auto* sys = engine().findSubsystem<AudioSystem>();
    if (!sys || !paused_) return;
    sys->record(AudioEvent::Kind::Resume, *this, clip ? clip->name : "");
    sys->resumeVoice(voice_);
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    auto* sys = engine().findSubsystem<AudioSystem>();
    // The backend counts a paused voice as active, hence the separate test of paused_. One-shots
    // do not count.
    return sys && !paused_ && sys->voiceActive(voice_);
}

void AudioSource::playOneShot(AudioClipPtr c, float volumeScale) {
    if (!c) return;
    auto& sys = engine().subsystem<AudioSystem>();
    int v = sys.startVoice(*this, *c, false, sys.effectiveVolume(*this) * volumeScale, true);
    // Each one-shot has its own voice, so repeated calls overlap instead of cutting each other
    // off.
    if (v >= 0) oneShots_.push_back(v);
}

void AudioSource::onEnable() {
    // Runs at every enabling, so a source switched off and on again starts its clip anew.
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
    // After stop(), so that no voice is left running without an entry in sounding_.
    if (auto* sys = engine().findSubsystem<AudioSystem>()) sys->sourceGone(*this);
}

} // namespace pw
