#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace pw;

namespace {

Mixer::Samples samples(std::vector<short> s) { return std::make_shared<const std::vector<short>>(std::move(s)); }

int start(Mixer& m, std::vector<short> s, bool loop = false, float volume = 1) {
    Mixer::Samples owned = samples(std::move(s));
    return m.start(owned, loop, volume);
}

std::vector<short> mix(Mixer& m, std::size_t count) {
    std::vector<short> out(count, short(99)); // whatever the device left in its buffer
    m.mix(out.data(), out.size());
    return out;
}

} // namespace

TEST(Mixer, VoicesAddWithTheirVolumeAndClampInsteadOfWrapping) {
    struct Case {
        short a, b;
        float volA, volB;
        short expected;
    };
    for (const Case& c :
         {Case{30000, 30000, 1, 1, 32767}, Case{-30000, -30000, 1, 1, -32768}, Case{30000, 30000, 0.5f, 0.5f, 30000},
          Case{1000, -400, 1, 1, 600}, Case{20000, 100, 0, 1, 100}, Case{32767, -32768, 1, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << " at " << c.volA << " + " << c.b << " at " << c.volB);
        Mixer m;
        start(m, std::vector<short>(8, c.a), false, c.volA);
        start(m, std::vector<short>(8, c.b), false, c.volB);
        EXPECT_EQ(mix(m, 4), std::vector<short>(4, c.expected));
    }
    Mixer m;
    int v = start(m, std::vector<short>(8, 20000));
    m.setVolume(v, 0.25f);
    EXPECT_EQ(mix(m, 2), std::vector<short>(2, 5000)) << "the volume is linear";
}

// The device asks for its buffer in pieces of its own size: a voice carries on across calls and across the
// mixer's own blocks, a loop wraps to its first sample, a clip that does not loop ends in silence.
TEST(Mixer, ALoopWrapsToItsStartAndAClipThatDoesNotLoopEndsInSilence) {
    const std::vector<short> clip{1, 2, 3, 4, 5, 6, 7};
    Mixer m;
    int loop = start(m, clip, true);
    std::vector<short> got = mix(m, 3);
    for (std::size_t piece : {9u, 2500u}) {
        auto more = mix(m, piece);
        got.insert(got.end(), more.begin(), more.end());
    }
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], clip[i % clip.size()]) << "at " << i;
    EXPECT_TRUE(m.active(loop));

    Mixer once;
    int v = start(once, clip);
    EXPECT_EQ(mix(once, 5), (std::vector<short>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(once.active(v));
    EXPECT_EQ(mix(once, 4), (std::vector<short>{6, 7, 0, 0}));
    EXPECT_FALSE(once.active(v));
    EXPECT_EQ(mix(once, 3), std::vector<short>(3, 0));
}

TEST(Mixer, APausedVoiceIsSilentStaysActiveAndResumesWhereItWas) {
    Mixer m;
    int v = start(m, {10, 20, 30, 40});
    EXPECT_EQ(mix(m, 2), (std::vector<short>{10, 20}));
    m.pause(v);
    EXPECT_EQ(mix(m, 3), std::vector<short>(3, 0));
    EXPECT_TRUE(m.active(v));
    m.resume(v);
    EXPECT_EQ(mix(m, 3), (std::vector<short>{30, 40, 0}));
    EXPECT_FALSE(m.active(v));
}

// A slot freed at its clip's end (or by stop) goes to the next voice; the old id must then name nothing, or a
// late stop from the source that played first would silence someone else's sound.
TEST(Mixer, AFreedSlotGoesToTheNextVoiceAndTheOldIdNamesNothing) {
    Mixer m(1);
    int first = start(m, {1, 1});
    EXPECT_EQ(start(m, {5}), -1) << "the only voice is busy";
    mix(m, 4);
    EXPECT_FALSE(m.active(first));
    int second = start(m, {7, 7, 7, 7}, true);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(second & 0xFFF, first & 0xFFF) << "the same slot, reused";
    EXPECT_FALSE(m.active(first));
    m.pause(first);
    m.setVolume(first, 0);
    m.stop(first);
    EXPECT_TRUE(m.active(second));
    EXPECT_EQ(mix(m, 2), (std::vector<short>{7, 7}));
    m.stop(second);
    EXPECT_FALSE(m.active(second));
    int third = start(m, {3});
    EXPECT_NE(third, second);
    EXPECT_FALSE(m.active(second));
    EXPECT_EQ(start(m, {}), -1) << "nothing to play";
}

// A bigger table keeps every voice where it was: ids stay valid and a voice goes on from its place.
TEST(Mixer, GrowingTheTableKeepsEveryVoiceAndItsPlace) {
    Mixer m(2);
    int a = start(m, {1, 2, 3, 4}, true);
    int b = start(m, {10, 10, 10, 10}, true);
    EXPECT_EQ(mix(m, 1), (std::vector<short>{11}));
    EXPECT_EQ(start(m, {100}), -1);
    std::vector<Mixer::Voice> table(4);
    m.grow(table);
    EXPECT_EQ(m.voiceCount(), 4u);
    EXPECT_EQ(table.size(), 2u) << "the old storage comes back to be freed outside the lock";
    EXPECT_TRUE(m.active(a));
    EXPECT_TRUE(m.active(b));
    int c = start(m, {100, 100, 100});
    EXPECT_GE(c, 0);
    EXPECT_EQ(mix(m, 3), (std::vector<short>{112, 113, 114}));
    m.stop(b);
    EXPECT_EQ(mix(m, 2), (std::vector<short>{1, 2}));
}

// A mono clip plays from its own samples, spread over both channels rather than copied into a stereo one;
// the voice shares them, so the clip can go while it sounds, and once the voice has ended the mixer lets
// the samples go (on the main thread, never in the device's callback).
TEST(Mixer, AVoiceOutlivesItsClipAndLetsTheSamplesGoOnceItEnds) {
    std::vector<short> mono(300);
    std::iota(mono.begin(), mono.end(), short(-150));
    auto clip = AudioClip::fromSamples("blip", mono, 44100);
    Mixer::Samples own = clip->samplesFor(44100, 2);
    ASSERT_TRUE(own);
    ASSERT_EQ(*own, mono) << "nothing to convert: the clip's own samples, still one channel";
    EXPECT_EQ(clip->samplesFor(44100, 2), own) << "not copied again";
    std::weak_ptr<const std::vector<short>> watch = own;

    Mixer m;
    int v = m.start(own, false, 1, /*mono=*/true);
    clip.reset();
    own.reset();
    ASSERT_FALSE(watch.expired()) << "the voice holds the samples";
    std::vector<Mixer::Samples> ended;
    m.releaseEnded(ended);
    EXPECT_TRUE(ended.empty()) << "a sounding voice keeps its samples";
    auto out = mix(m, 700);
    for (std::size_t i = 0; i < 600; ++i) ASSERT_EQ(out[i], mono[i / 2]) << "at " << i << ": alike on both sides";
    EXPECT_EQ(out[650], 0);
    EXPECT_FALSE(m.active(v));
    EXPECT_FALSE(watch.expired()) << "the callback frees nothing";
    m.releaseEnded(ended);
    ended.clear();
    EXPECT_TRUE(watch.expired());

    auto other = AudioClip::fromSamples("hum", std::vector<short>(22050, 1000), 22050);
    auto doubled = other->samplesFor(44100, 2);
    ASSERT_TRUE(doubled);
    EXPECT_NEAR(double(doubled->size()), 2.0 * 22050, 32.0) << "twice the rate, still one channel";
    EXPECT_EQ(other->samplesFor(44100, 2), doubled) << "converted once";
}
