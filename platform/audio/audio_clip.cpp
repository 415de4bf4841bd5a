/*
 * Turns WAV files or generated samples into clips held as signed 16-bit PCM, and converts them on
 * demand to a device's rate and channels. load and samplesFor share toSamples, which wraps SDL's
 * converter; fromSamples stores its input as it is. A clip's own samples stay unchanged after
 * loading, while samplesFor caches one converted copy beside them.
 */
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
    // Widening to int first lets -32768 become 32768, which a short cannot hold; that sample gives
    // a peak of exactly 1.
    for (short v : pcm) peak = std::max(peak, std::abs(int(v)));
    return float(peak) / 32768.0f;
}

// `size` bytes of audio in `format` converted to signed 16-bit samples with `toChannels` channels at
// `toRate`, cut to whole frames (the mixer wraps a loop at the end, and half a frame would swap the
// channels); null when SDL has no conversion for it.
std::shared_ptr<std::vector<short>> toSamples(const void* bytes, std::size_t size, SDL_AudioFormat format, int channels,
                                              int rate, int toChannels, int toRate) {
    SDL_AudioCVT cvt;
    // A negative result means no conversion exists, 0 that the bytes already fit the target, and a
    // positive one that SDL_ConvertAudio must run.
    const int rc = SDL_BuildAudioCVT(&cvt, format, Uint8(channels), rate, AUDIO_S16SYS, Uint8(toChannels), toRate);
    if (rc < 0) return nullptr;
    // SDL converts in place, so the buffer must hold the largest intermediate size, len_mult times
    // the input. The sample count rounds up so an odd byte count still fits the copy: 5 bytes with
    // a multiplier of 1 need 3 shorts.
    const std::size_t room = size * std::size_t(std::max(1, cvt.len_mult));
    auto out = std::make_shared<std::vector<short>>((room + 1) / 2, short(0));
    std::memcpy(out->data(), bytes, size);
    std::size_t converted = size;
    if (rc > 0) {
        cvt.buf = reinterpret_cast<Uint8*>(out->data());
        cvt.len = int(size);
        if (SDL_ConvertAudio(&cvt) < 0) return nullptr;
        converted = std::size_t(cvt.len_cvt);
    }
    const std::size_t frame = std::size_t(std::max(1, toChannels));
    // Integer division drops the incomplete frame: 10 bytes of stereo are 5 samples, cut to 4.
    out->resize(converted / 2 / frame * frame);
    out->shrink_to_fit();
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
    auto samples =
        toSamples(buf, len, wavFormat.format, wavFormat.channels, wavFormat.freq, wavFormat.channels, wavFormat.freq);
    // toSamples has made its own copy, so SDL's buffer is released here, ahead of the check, on
    // success and failure alike.
    SDL_FreeWAV(buf);
    if (!samples) {
        warn("audio: unsupported WAV format in " + file.string());
        return nullptr;
    }
    clip->pcm_ = std::move(samples);
    clip->peak = peakOf(*clip->pcm_);
    // Samples are interleaved, so they are divided by channels before the rate: 88200 stereo
    // samples at 44100 Hz last 1 second. The lower bounds of 1 prevent division by zero.
    clip->length =
        float(clip->pcm_->size() / std::size_t(std::max(1, clip->channels))) / float(std::max(1, clip->frequency));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<short> samples, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    clip->channels = 1;
    // The size must be read before samples is moved from below.
    clip->length = float(samples.size()) / float(std::max(1, frequency));
    clip->pcm_ = std::make_shared<const std::vector<short>>(std::move(samples));
    clip->peak = peakOf(*clip->pcm_);
    return clip;
}

std::shared_ptr<const std::vector<short>> AudioClip::samplesFor(int frequency, int channels) const {
    if (!pcm_ || pcm_->empty() || this->channels <= 0 || this->frequency <= 0 || channels <= 0) return nullptr;
    // A mono clip keeps one channel whatever was asked for, so for it only a different rate leads
    // to conversion.
    const int layout = this->channels == 1 ? 1 : channels;
    if (frequency == this->frequency && layout == this->channels) return pcm_;
    // The cache is keyed by layout, not by the requested channels, so a mono clip asked for 2 and
    // then 6 channels at one rate reuses the same copy.
    if (converted_ && convertedFrequency_ == frequency && convertedChannels_ == layout) return converted_;
    auto out =
        toSamples(pcm_->data(), pcm_->size() * 2, AUDIO_S16SYS, this->channels, this->frequency, layout, frequency);
    if (!out || out->empty()) return nullptr;
    // Only the latest format is kept. Replacing it leaves earlier callers' samples alive through
    // their own shared pointers.
    converted_ = std::move(out);
    convertedFrequency_ = frequency;
    convertedChannels_ = layout;
    return converted_;
}

} // namespace pw
