#include "platform/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pw {

namespace {
void warn(const std::string& s) {
    if (Engine* e = Engine::currentOrNull()) e->log().write(LogLevel::Warning, s);
}

float peakOf(const std::vector<unsigned char>& pcm) {
    int peak = 0;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        Sint16 v;
        std::memcpy(&v, &pcm[i], 2);
        peak = std::max(peak, std::abs(int(v)));
    }
    return float(peak) / 32768.0f;
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& file) {
    SDL_AudioSpec wavFormat;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wavFormat, &buf, &len)) {
        warn("audio: cannot read " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->frequency = wavFormat.freq;
    clip->channels = wavFormat.channels;
    // Everything is kept as signed 16-bit so the mixer conversion has one source format.
    SDL_AudioCVT cvt;
    int rc = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                               wavFormat.channels, wavFormat.freq);
    if (rc < 0) {
        warn("audio: unsupported WAV format in " + file.string());
        SDL_FreeWAV(buf);
        return nullptr;
    }
    std::vector<unsigned char> data(std::size_t(len) * std::max(1, cvt.len_mult));
    std::memcpy(data.data(), buf, len);
    SDL_FreeWAV(buf);
    if (rc > 0) {
        cvt.buf = data.data();
        cvt.len = int(len);
        SDL_ConvertAudio(&cvt);
        data.resize(std::size_t(cvt.len_cvt));
    } else {
        data.resize(len);
    }
    clip->pcm_ = std::move(data);
    clip->peak = peakOf(clip->pcm_);
    clip->length = float(clip->pcm_.size() / 2 / std::max(1, clip->channels)) / float(std::max(1, clip->frequency));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<short> samples, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    clip->channels = 1;
    clip->length = float(samples.size()) / float(std::max(1, frequency));
    clip->pcm_.resize(samples.size() * 2);
    std::memcpy(clip->pcm_.data(), samples.data(), clip->pcm_.size());
    clip->peak = peakOf(clip->pcm_);
    return clip;
}

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_); // a quick-loaded chunk does not own its samples
}

Mix_Chunk* AudioClip::chunk() const {
    if (chunk_) return chunk_;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels) || pcm_.empty()) return nullptr;
    SDL_AudioCVT cvt;
    int rc = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(this->channels), frequency, format, Uint8(channels), freq);
    if (rc < 0) return nullptr;
    converted_.assign(pcm_.size() * std::size_t(std::max(1, cvt.len_mult)), 0);
    std::memcpy(converted_.data(), pcm_.data(), pcm_.size());
    if (rc > 0) {
        cvt.buf = converted_.data();
        cvt.len = int(pcm_.size());
        SDL_ConvertAudio(&cvt);
        converted_.resize(std::size_t(cvt.len_cvt));
    } else {
        converted_.resize(pcm_.size());
    }
    chunk_ = Mix_QuickLoad_RAW(converted_.data(), Uint32(converted_.size()));
    return chunk_;
}

} // namespace pw
