#include "platform/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <unordered_map>

namespace pw {

namespace {

// Plays nothing; a voice lasts as long as its clip would (forever when looping), paused time not counted.
class RecordingBackend final : public AudioBackend {
public:
    int play(const AudioClip& clip, bool loop, float) override {
        int id = next_++;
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

// SDL2_mixer: one channel per voice. A voice id packs the channel and a serial, so a stale id never
// touches the channel after it was reused.
class MixerBackend final : public AudioBackend {
public:
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int play(const AudioClip& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = clip.chunk();
        if (!chunk) return -1;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) { // every channel busy: grow the pool
            Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
            ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
            if (ch < 0) return -1;
        }
        if (ch >= int(serial_.size())) serial_.resize(std::size_t(ch) + 1, 0);
        int s = ++serial_[std::size_t(ch)] & 0xFFFF;
        serial_[std::size_t(ch)] = s;
        Mix_Volume(ch, toMixer(volume));
        return (s << 12) | ch;
    }
    void stop(int v) override {
        if (int ch = channelOf(v); ch >= 0) Mix_HaltChannel(ch);
    }
    void pause(int v) override {
        if (int ch = channelOf(v); ch >= 0) Mix_Pause(ch);
    }
    void resume(int v) override {
        if (int ch = channelOf(v); ch >= 0) Mix_Resume(ch);
    }
    void setVolume(int v, float volume) override {
        if (int ch = channelOf(v); ch >= 0) Mix_Volume(ch, toMixer(volume));
    }
    // Mix_Playing is also 1 for a paused channel, which is what "active" means here.
    bool active(int v) const override {
        int ch = channelOf(v);
        return ch >= 0 && Mix_Playing(ch);
    }
    bool real() const override { return true; }

private:
    static int toMixer(float v) { return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
    int channelOf(int v) const {
        if (v < 0) return -1;
        int ch = v & 0xFFF, s = v >> 12;
        return ch < int(serial_.size()) && serial_[std::size_t(ch)] == s ? ch : -1;
    }
    std::vector<int> serial_;
};

} // namespace

AudioSystem::AudioSystem(Engine& e) : engine_(e), backend_(std::make_unique<RecordingBackend>()) {}

AudioSystem::~AudioSystem() {
    if (opener_) {
        SDL_WaitThread(opener_, nullptr);
        if (openerError_.empty()) { // opened after the last frame: nobody played on it
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    for (auto& r : sounding_)
        if (auto* s = r.get()) {
            s->voice_ = -1;
            s->oneShots_.clear();
        }
}

namespace {
// Empty when the device is open, else why not.
std::string openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
        Mix_AllocateChannels(32);
        return {};
    }
    std::string why = SDL_GetError();
    if (why.empty()) why = "unknown error";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return why;
}
} // namespace

bool AudioSystem::openDevice() {
    if (backend_->real()) return true;
    if (opener_) {
        finishBackgroundOpen();
        return backend_->real();
    }
    const std::string why = openMixer();
    return adoptOpened(why.empty(), why);
}

void AudioSystem::openDeviceInBackground() {
    if (backend_->real() || opener_) return;
    openerDone_ = false;
    opener_ = SDL_CreateThread(
        [](void* self) {
            auto* audio = static_cast<AudioSystem*>(self);
            audio->openerError_ = openMixer();
            audio->openerDone_ = true;
            return 0;
        },
        "audio-open", this);
    if (!opener_) adoptOpened(false, SDL_GetError()); // no thread: the game goes on silently
}

void AudioSystem::finishBackgroundOpen() {
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    adoptOpened(openerError_.empty(), openerError_);
}

bool AudioSystem::adoptOpened(bool opened, const std::string& why) {
    if (opened) {
        auto mixer = std::make_unique<MixerBackend>();
        // Loops carry on on the device; one-shots of the silent backend are as good as over.
        for (auto& r : sounding_) {
            AudioSource* s = r.get();
            if (!s) continue;
            s->oneShots_.clear();
            const bool looping = s->loop && s->clip && backend_->active(s->voice_);
            s->voice_ = looping ? mixer->play(*s->clip, true, effectiveVolume(*s)) : -1;
            if (s->voice_ >= 0 && s->paused_) mixer->pause(s->voice_);
            if (s->voice_ < 0) s->paused_ = false;
        }
        std::erase_if(sounding_, [](auto& r) { return !r.get() || r.get()->voice_ < 0; });
        backend_ = std::move(mixer);
        return true;
    }
    if (!warned_) {
        warned_ = true;
        engine_.log().write(LogLevel::Warning, "audio: no sound device (" + why + "); the game goes on silently");
    }
    return false;
}

bool AudioSystem::deviceOpen() const noexcept { return backend_->real(); }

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
    return s.mute ? 0.0f
                  : std::clamp(s.volume, 0.0f, 1.0f) * std::clamp(masterVolume_, 0.0f, 1.0f) *
                        groupVolume_[static_cast<int>(s.group)];
}

int AudioSystem::startVoice(AudioSource& s, const AudioClip& c, bool loop, float volume, bool oneShot) {
    record(oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Play, s, c.name, loop);
    int v = backend_->play(c, loop, volume);
    if (v >= 0 && std::none_of(sounding_.begin(), sounding_.end(), [&](auto& r) { return r.get() == &s; }))
        sounding_.push_back(Ref<AudioSource>(s));
    return v;
}

void AudioSystem::stopVoice(int voice) {
    if (voice >= 0) backend_->stop(voice);
}

void AudioSystem::record(AudioEvent::Kind k, const AudioSource& s, const std::string& clip, bool loop) {
    if (events_.size() >= keepEvents_) events_.erase(events_.begin(), events_.begin() + keepEvents_ / 2);
    events_.push_back({k, s.object().name(), clip, loop});
}

void AudioSystem::sourceGone(AudioSource& s) {
    std::erase_if(sounding_, [&](auto& r) { return !r || r.get() == &s; });
}

void AudioSystem::beginFrame() {
    if (opener_ && openerDone_) finishBackgroundOpen();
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
        if (vol != s->appliedVolume_) {
            s->appliedVolume_ = vol;
            if (s->voice_ >= 0) backend_->setVolume(s->voice_, vol);
            for (int v : s->oneShots_) backend_->setVolume(v, vol);
        }
    }
    std::erase_if(sounding_, [](auto& r) { return !r || (r->voice_ < 0 && r->oneShots_.empty()); });
}

// --- AudioSource

void AudioSource::play() {
    auto& sys = engine().subsystem<AudioSystem>();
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
    if (voice_ >= 0 || !oneShots_.empty()) sys->record(AudioEvent::Kind::Stop, *this, clip ? clip->name : "");
    sys->stopVoice(voice_);
    for (int v : oneShots_) sys->stopVoice(v);
    voice_ = -1;
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    auto* sys = engine().findSubsystem<AudioSystem>();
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
    return sys && !paused_ && sys->voiceActive(voice_);
}

void AudioSource::playOneShot(AudioClipPtr c, float volumeScale) {
    if (!c) return;
    auto& sys = engine().subsystem<AudioSystem>();
    int v = sys.startVoice(*this, *c, false, sys.effectiveVolume(*this) * volumeScale, true);
    if (v >= 0) oneShots_.push_back(v);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
    if (auto* sys = engine().findSubsystem<AudioSystem>()) sys->sourceGone(*this);
}

} // namespace pw
