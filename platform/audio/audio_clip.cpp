#include "platform/audio/audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pw {

namespace {
void warn(const std::string& s) {
    if (Engine* e = Engine::currentOrNull()) e->log().write(LogLevel::Warning, s);
}

float peakOf(const std::vector<short>& pcm) {
    int peak = 0;
    for (short v : pcm) peak = std::max(peak, std::abs(int(v)));
    return float(peak) / 32768.0f;
}

std::shared_ptr<const std::vector<short>> samplesOf(const unsigned char* bytes, std::size_t size) {
    auto out = std::make_shared<std::vector<short>>(size / 2);
    std::memcpy(out->data(), bytes, out->size() * 2);
    return out;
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
    clip->pcm_ = samplesOf(data.data(), data.size());
    clip->peak = peakOf(*clip->pcm_);
    clip->length =
        float(clip->pcm_->size() / std::size_t(std::max(1, clip->channels))) / float(std::max(1, clip->frequency));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<short> samples, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    clip->channels = 1;
    clip->length = float(samples.size()) / float(std::max(1, frequency));
    clip->pcm_ = std::make_shared<const std::vector<short>>(std::move(samples));
    clip->peak = peakOf(*clip->pcm_);
    return clip;
}

std::shared_ptr<const std::vector<short>> AudioClip::samplesFor(int frequency, int channels) const {
    if (!pcm_ || pcm_->empty() || this->channels <= 0 || this->frequency <= 0 || channels <= 0) return nullptr;
    const int layout = this->channels == 1 ? 1 : channels;
    if (frequency == this->frequency && layout == this->channels) return pcm_;
    if (converted_ && convertedFrequency_ == frequency && convertedChannels_ == layout) return converted_;
    SDL_AudioCVT cvt;
    int rc = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(this->channels), this->frequency, AUDIO_S16SYS, Uint8(layout),
                               frequency);
    if (rc < 0) return nullptr;
    const std::size_t bytesIn = pcm_->size() * 2;
    const std::size_t room = bytesIn * std::size_t(std::max(1, cvt.len_mult));
    auto out = std::make_shared<std::vector<short>>((room + 1) / 2, short(0));
    std::memcpy(out->data(), pcm_->data(), bytesIn);
    std::size_t bytes = bytesIn;
    if (rc > 0) {
        cvt.buf = reinterpret_cast<Uint8*>(out->data());
        cvt.len = int(bytesIn);
        if (SDL_ConvertAudio(&cvt) < 0) return nullptr;
        bytes = std::size_t(cvt.len_cvt);
    }
    // Whole frames only: the mixer wraps a loop at the end, and half a frame would swap the channels.
    const std::size_t frame = std::size_t(layout);
    out->resize(bytes / 2 / frame * frame);
    out->shrink_to_fit();
    if (out->empty()) return nullptr;
    converted_ = std::move(out);
    convertedFrequency_ = frequency;
    convertedChannels_ = layout;
    return converted_;
}

} // namespace pw
