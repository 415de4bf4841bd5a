/*
 * Checks audio sources, clips and the mixer in two ways: with no device open, where stepped frames
 * use up a clip's length, and on SDL drivers that need no sound card. AudioWorld joins a test
 * world to its AudioSystem; a test makes sources through it, plays, pauses or stops them, and
 * reads the outcome from isPlaying, the voice count and the recorded events. SDL takes its driver
 * from the environment, so a test that opens a device first creates a ScopedAudioDriver, which
 * outlives the world declared after it. One test goes further and reads back the samples the
 * device received.
 */
#include "platform/audio/audio.h"
#include "platform/core/resources.h"
#include "tests/support/world_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace pw;
using pw::test::WorldFixture;
using Kind = AudioEvent::Kind;

namespace {

// A clip of `seconds` of a quiet tone.
AudioClipPtr tone(const std::string& name, float seconds, int rate = 22050) {
    // The product is cut to a whole number of samples: 0.5 s at 22050 gives 11025.
    std::vector<short> s(std::size_t(seconds * rate));
    // The peak is 3000 and the phase moves 0.06 radians a sample, about 105 samples a cycle, so
    // the pitch follows the rate: roughly 210 Hz at 22050 and 421 Hz at 44100. The mix test relies
    // on the 3000.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = short(3000 * std::sin(float(i) * 0.06f));
    return AudioClip::fromSamples(name, std::move(s), rate);
}

// The member order matters: audio is a reference taken from w's engine, so w has to be built
// first.
struct AudioWorld {
    WorldFixture w;
    AudioSystem& audio = w.engine.subsystem<AudioSystem>();
    AudioSource& source(const std::string& name, AudioClipPtr clip, bool loop = false) {
        // The object's name is what a recorded event later reports as its source.
        auto& s = w.create(name).addComponent<AudioSource>();
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> k;
        for (auto& e : audio.events()) k.push_back(e.kind);
        return k;
    }
};

// Picks SDL's audio driver for one test and puts the old choice back.
struct ScopedAudioDriver {
    explicit ScopedAudioDriver(const char* name) {
        // The value is copied, because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    // A variable that was not set before is removed again rather than left behind as an empty
    // value, so later tests see the environment they would have had.
    ~ScopedAudioDriver() {
        if (saved) setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    std::optional<std::string> saved;
};

// Writes a 44-byte header followed by 16-bit mono samples. The integers go out in the machine's
// own byte order, which matches the little-endian WAV format only on a little-endian host.
void writeWav(const std::filesystem::path& p, int rate, int samples) {
    std::ofstream f(p, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, so it is 44 - 8 = 36 plus the data.
    // For 11025 samples that is 36 + 22050 = 22086.
    u32(36 + samples * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second: one channel of two bytes for each sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(samples * 2);
    // The cast wraps modulo 65536, giving a sawtooth: sample 1771 is 65527 and sample 1772 is
    // 65564 - 65536 = 28.
    for (int i = 0; i < samples; ++i) u16(std::uint16_t(i * 37));
}

} // namespace

// Runs the same clip once and looped, and looks just before and just after its end: 0.45 s is
// inside the 0.5 s clip, 0.55 s is past it.
TEST(AudioSource, AClipPlaysForItsLengthUnlessItLoops) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        AudioWorld a;
        auto& s = a.source("run", tone("step", 0.5f), loop);
        s.play();
        EXPECT_TRUE(s.isPlaying());
        a.w.stepSeconds(0.45f);
        EXPECT_TRUE(s.isPlaying());
        a.w.stepSeconds(0.1f);
        EXPECT_EQ(s.isPlaying(), loop);
        // Neither a clip running out nor a loop starting over records an event; the one entry
        // comes from play().
        ASSERT_EQ(a.audio.events().size(), 1u);
        EXPECT_EQ(a.audio.events()[0].kind, Kind::Play);
        EXPECT_EQ(a.audio.events()[0].source, "run");
        EXPECT_EQ(a.audio.events()[0].clip, "step");
        EXPECT_EQ(a.audio.events()[0].loop, loop);
    }
}

TEST(AudioSource, PauseHoldsThePlaceStopEndsEverythingAndMuteKeepsPlaying) {
    AudioWorld a;
    auto& s = a.source("all", tone("music", 1.0f));
    s.play();
    a.w.stepSeconds(0.5f);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    a.w.stepSeconds(2.0f); // paused time does not use up the clip
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    // 0.5 s before the pause plus 0.4 s is 0.9 s of a 1 s clip; the next 0.2 s carries it past the
    // end.
    a.w.stepSeconds(0.4f);
    EXPECT_TRUE(s.isPlaying());
    a.w.stepSeconds(0.2f);
    EXPECT_FALSE(s.isPlaying());

    s.mute = true;
    s.play();
    a.w.step();
    EXPECT_TRUE(s.isPlaying()) << "a muted source still plays, silently";
    s.playOneShot(tone("click", 0.2f));
    a.w.step();
    EXPECT_TRUE(s.isPlaying()) << "a one-shot does not interrupt the clip";
    // The clip holds one voice and the one-shot another.
    EXPECT_EQ(a.audio.activeVoices(), 2);
    // One stop() ends the source's clip and its one-shots together, yet records a single Stop.
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(a.audio.activeVoices(), 0);
    // The first Play has no Stop after its Resume, since that clip ended by itself.
    EXPECT_EQ(a.kinds(),
              (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::Resume, Kind::Play, Kind::OneShot, Kind::Stop}));
}

TEST(AudioSource, PlaysOnActivationAndStopsWhenHiddenOrDestroyed) {
    AudioWorld a;
    Object& o = a.w.create("countdown");
    // Hidden before the component is added, so that activation does not come until the clip and
    // playOnAwake have been set.
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    s.clip = tone("beep", 5);
    s.playOnAwake = true;
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    o.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    // Showing the object again starts the clip again, so playOnAwake acts on each activation here
    // and not just on the first. The second Play in the list below comes from this.
    o.setActive(true);
    o.destroy();
    a.w.step();
    EXPECT_EQ(a.audio.activeVoices(), 0);
    EXPECT_EQ(a.kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop}));
}

TEST(AudioClip, LoadsAWavFileAndAMissingOneIsAWarningNotACrash) {
    WorldFixture w;
    auto dir = std::filesystem::temp_directory_path() / ("pw_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 11025 samples at 22050 a second make the 0.5 s expected below.
    writeWav(dir / "coin.wav", 22050, 11025);
    auto clip = AudioClip::load(dir / "coin.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "coin");
    EXPECT_NEAR(clip->length, 0.5f, 1e-4f);
    EXPECT_EQ(clip->frequency, 22050);
    // A missing file yields an empty pointer, and the warning names the file.
    EXPECT_FALSE(AudioClip::load(dir / "absent.wav"));
    EXPECT_TRUE(w.engine.log().contains("absent.wav", LogLevel::Warning));
    std::filesystem::remove_all(dir);
}

TEST(AudioSystem, WithoutASoundDeviceTheGameGoesOnSilentlyWithOneWarning) {
    ScopedAudioDriver driver("no-such-driver");
    AudioWorld a;
    EXPECT_FALSE(a.audio.openDevice());
    // The second attempt fails as well but must not add a second warning.
    EXPECT_FALSE(a.audio.openDevice());
    int warnings = 0;
    // The comparison adds 1 for each warning line and 0 for any other.
    for (auto& l : a.w.engine.log().lines()) warnings += l.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(a.w.engine.log().contains("no sound device", LogLevel::Warning));
    auto& s = a.source("all", tone("click", 0.2f));
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // With no device, stepped time still ends the clip: 0.3 s is past its 0.2 s.
    a.w.stepSeconds(0.3f);
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSystem, TheMixerTellsAPausedChannelFromAPlayingOne) {
    ScopedAudioDriver driver("dummy"); // consumes audio in real time without a card
    {
        AudioWorld a;
        ASSERT_TRUE(a.audio.openDevice());
        // Both clips last 2 s and one loops, so within this short test a silent source means pause
        // or stop, not a clip that ran out.
        auto& s = a.source("run", tone("run", 2.0f, 44100), true);
        auto& other = a.source("all", tone("click", 2.0f));
        s.play();
        other.play();
        EXPECT_TRUE(s.isPlaying());
        s.pause();
        EXPECT_FALSE(s.isPlaying());
        EXPECT_TRUE(other.isPlaying());
        s.unPause();
        EXPECT_TRUE(s.isPlaying());
        s.volume = 0.5f;
        a.w.step();
        s.stop();
        EXPECT_FALSE(s.isPlaying());
        EXPECT_TRUE(other.isPlaying()) << "stopping one source leaves the other's channel alone";
    }
}

// Opening the device off the main thread: frames go on meanwhile; a loop started before the device opened
// carries on on it, paused or not, and without a device the game stays silent with the usual one warning.
TEST(AudioSystem, TheDeviceOpensInTheBackgroundAndLoopsCarryOnOnIt) {
    // The same steps run once with a driver that opens and once with a name SDL cannot open;
    // `real` picks the outcome expected.
    for (const char* name : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(name);
        ScopedAudioDriver driver(name);
        AudioWorld a;
        const bool real = std::string(name) == "dummy";
        auto& music = a.source("music", tone("music", 2.0f, 44100), true);
        auto& held = a.source("held", tone("held", 2.0f, 44100), true);
        auto& click = a.source("click", tone("click", 0.2f, 44100));
        music.play();
        held.play();
        held.pause();
        click.play();
        a.audio.openDeviceInBackground();
        a.audio.openDeviceInBackground(); // once is enough
        // Frames keep stepping while the open is pending, until the device is there or its failure
        // is logged. The bound of 2000 passes, each at least 1 ms long, keeps a stuck open from
        // hanging the test.
        for (int i = 0; i < 2000 && !a.audio.deviceOpen() && !a.w.engine.log().contains("no sound device"); ++i) {
            a.w.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(a.audio.deviceOpen(), real);
        EXPECT_EQ(a.audio.openDevice(), real) << "asking again changes nothing";
        int warnings = 0;
        for (auto& l : a.w.engine.log().lines()) warnings += l.level == LogLevel::Warning;
        EXPECT_EQ(warnings, real ? 0 : 1);
        EXPECT_TRUE(music.isPlaying());
        EXPECT_TRUE(held.isPaused());
        EXPECT_FALSE(held.isPlaying());
        held.unPause();
        EXPECT_TRUE(held.isPlaying());
        // The two loops always count, held having just been resumed. The one-shot click is not
        // carried over to a device; without one it counts only while its 0.2 s of stepped time
        // lasts, which depends on how many frames the wait took.
        EXPECT_EQ(a.audio.activeVoices(), 2 + (real ? 0 : click.isPlaying()));
    }
    {
        ScopedAudioDriver driver("dummy");
        AudioWorld a;
        // The world is destroyed at once, so its teardown has to cope with an open that may still
        // be running.
        a.audio.openDeviceInBackground(); // and gone before any frame took the answer
    }
}

TEST(AudioClip, EveryShippedSoundLoadsAndPlaysOnTheMixer) {
    ScopedAudioDriver driver("dummy");
    {
        AudioWorld a;
        ASSERT_TRUE(a.audio.openDevice());
        // One source serves for every file, so each play() takes over from the clip before it.
        auto& s = a.source("all", nullptr);
        int files = 0;
        for (auto& f : std::filesystem::directory_iterator(a.w.engine.resources().file("sounds"))) {
            if (f.path().extension() != ".wav") continue;
            ++files;
            SCOPED_TRACE(f.path().filename().string());
            auto clip = AudioClip::load(f.path());
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->length, 0.02f);
            EXPECT_LT(clip->length, 30.0f);
            s.clip = clip;
            s.play();
            EXPECT_TRUE(s.isPlaying());
        }
        // Without this an empty folder would pass, as the loop would have checked nothing.
        EXPECT_GT(files, 0);
    }
}

// More voices than the mixer starts with, and a clip let go while it sounds: the device plays on without
// reading freed samples (the sanitizer build watches the callback).
TEST(AudioSystem, ManyVoicesAndAClipLetGoMidSoundPlayOnOnTheDevice) {
    ScopedAudioDriver driver("dummy");
    {
        AudioWorld a;
        ASSERT_TRUE(a.audio.openDevice());
        auto& crowd = a.source("crowd", nullptr);
        // Each clip is a temporary the test does not hold on to. At 2 s apiece they all still
        // sound when the voices are counted again after the sleeps.
        for (int i = 0; i < 40; ++i) crowd.playOneShot(tone("cheer" + std::to_string(i), 2.0f, 44100));
        EXPECT_EQ(a.audio.activeVoices(), 40) << "the voice table grows when every voice is busy";
        auto& music = a.source("music", tone("music", 0.5f, 44100), true);
        music.play();
        // Once the source lets go, the weak pointer shows that a sounding voice does not keep the
        // AudioClip itself alive.
        std::weak_ptr<AudioClip> gone = music.clip;
        music.clip.reset();
        EXPECT_TRUE(gone.expired());
        // Six sleeps of 20 ms give the device's own thread about 120 ms to go on mixing after the
        // clip is gone.
        for (int i = 0; i < 6; ++i) {
            a.w.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(music.isPlaying());
        EXPECT_EQ(a.audio.activeVoices(), 41);
        crowd.stop();
        music.stop();
        EXPECT_EQ(a.audio.activeVoices(), 0);
    }
}

// What reaches the device is the mix: the disk driver writes it to a file (44.1 kHz, 16-bit, stereo).
TEST(AudioSystem, TheDeviceReceivesTheMixAtTheSourcesVolume) {
    // The process id keeps test processes running at the same time from sharing a file.
    auto file = std::filesystem::temp_directory_path() / ("pw_mix_" + std::to_string(::getpid()) + ".raw");
    ScopedAudioDriver driver("disk");
    // Has to be set before the device opens, since SDL's disk driver takes its output path then.
    setenv("SDL_DISKAUDIOFILE", file.string().c_str(), 1);
    {
        AudioWorld a;
        ASSERT_TRUE(a.audio.openDevice());
        auto& s = a.source("music", tone("music", 0.1f, 44100), true);
        s.volume = 0.5f;
        s.play();
        // Waits at most about a second for 40000 bytes, which are 20000 samples or 10000 stereo
        // frames: some 0.23 s, more than two rounds of the 0.1 s loop.
        for (int i = 0; i < 200 && (!std::filesystem::exists(file) || std::filesystem::file_size(file) < 40000); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    // Read only after the block above has destroyed the world, so the device is no longer writing.
    std::ifstream f(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<short> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    std::filesystem::remove(file);
    ASSERT_GE(pcm.size(), 20000u);
    int peak = 0;
    bool channelsAlike = true;
    // Steps by stereo frame, left then right; the bound i + 1 leaves out a half frame at the end
    // of the file.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        peak = std::max(peak, std::abs(int(pcm[i])));
        channelsAlike = channelsAlike && pcm[i] == pcm[i + 1];
    }
    EXPECT_NEAR(peak, 1500, 15) << "a tone of 3000 at half volume";
    EXPECT_TRUE(channelsAlike) << "a mono clip sounds alike on both sides";
}
