// The game's sound clips. Levels are kept well below full scale (one-shots peak at about -3 dBFS, loops
// lower) because the one-shot source and the two loops can sound at the same time.

#include "tools/assetgen/generators.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

namespace {

constexpr float kOneShotPeak = 0.70f;
constexpr float kLoopPeak = 0.45f;

const std::vector<Partial> kBell{{1, 1, 1}, {2.0f, 0.35f, 0.6f}, {3.0f, 0.15f, 0.4f}, {4.2f, 0.07f, 0.3f}};
const std::vector<Partial> kChime{{1, 1, 1}, {2.0f, 0.25f, 0.5f}, {3.01f, 0.1f, 0.3f}};
const std::vector<Partial> kWood{{1, 1, 1}, {2.31f, 0.45f, 0.6f}, {3.87f, 0.25f, 0.4f}};

Voice note(float start, float freq, float length, float amp, float decay, const std::vector<Partial>& partials) {
    Voice v;
    v.start = start;
    v.f0 = v.f1 = freq;
    v.length = length;
    v.amp = amp;
    v.decay = decay;
    v.release = 0.02f;
    v.partials = partials;
    return v;
}

// A footfall on earth: a soft low thud and a dull scuff.
void groundStep(SoundBuffer& b, Rng& rng, float t, float level) {
    Voice thud = note(t, rng.range(85, 100), 0.12f, 0.55f * level, 0.035f, {{1, 1, 1}, {1.9f, 0.2f, 0.5f}});
    thud.f1 = thud.f0 * 0.7f;
    b.add(thud);
    Noise scuff;
    scuff.start = t;
    scuff.length = 0.09f;
    scuff.amp = 0.9f * level;
    scuff.decay = 0.025f;
    scuff.filter = Noise::Filter::Lowpass;
    scuff.cutoff0 = rng.range(1300, 1700);
    scuff.cutoff1 = 500;
    b.add(scuff, rng);
}

// A footfall on a plank: a hollow wooden knock with a little click on top.
void woodStep(SoundBuffer& b, Rng& rng, float t, float level) {
    float f = rng.range(230, 260);
    b.add(note(t, f, 0.14f, 0.45f * level, 0.04f, kWood));
    Noise click;
    click.start = t;
    click.length = 0.03f;
    click.amp = 0.5f * level;
    click.decay = 0.008f;
    click.cutoff0 = click.cutoff1 = 2500;
    click.q = 1.5f;
    b.add(click, rng);
}

void save(Context& ctx, SoundBuffer& b, const char* name, bool loop) {
    if (!loop) b.fadeEdges(0.004f);
    b.normalize(loop ? kLoopPeak : kOneShotPeak);
    ctx.wrote(b.saveWav(ctx.out / "sounds" / (std::string(name) + ".wav")), ctx.out / "sounds" / name);
}

} // namespace

void makeSounds(Context& ctx) {
    Rng rng(ctx.stream(0x50D5));

    { // An opponent appears: a quick airy swell resolving into a two-note sparkle.
        SoundBuffer b(0.6f, false);
        Noise whoosh;
        whoosh.length = 0.3f;
        whoosh.amp = 0.5f;
        whoosh.attack = 0.2f;
        whoosh.decay = 1.0f;
        whoosh.release = 0.08f;
        whoosh.cutoff0 = 600;
        whoosh.cutoff1 = 3500;
        whoosh.q = 2;
        b.add(whoosh, rng);
        b.add(note(0.2f, 783.99f, 0.38f, 0.35f, 0.12f, kChime));
        b.add(note(0.27f, 1174.66f, 0.33f, 0.35f, 0.12f, kChime));
        save(ctx, b, "reveal", false);
    }
    { // Button press: a short, rounded tick.
        SoundBuffer b(0.08f, false);
        Voice v = note(0, 1400, 0.07f, 0.6f, 0.012f, {{1, 1, 1}, {2.5f, 0.2f, 0.5f}});
        v.f1 = 1000;
        b.add(v);
        Noise n;
        n.length = 0.015f;
        n.amp = 0.25f;
        n.decay = 0.004f;
        n.cutoff0 = n.cutoff1 = 5000;
        b.add(n, rng);
        save(ctx, b, "click", false);
    }
    { // Running on ground: four steps per 1.2 s loop, each slightly different.
        SoundBuffer b(1.2f, true);
        for (int i = 0; i < 4; ++i) groundStep(b, rng, i * 0.3f + rng.range(-0.01f, 0.01f), i % 2 ? 0.85f : 1.0f);
        save(ctx, b, "run_ground", true);
    }
    { // Running on a bridge: the same cadence on wood.
        SoundBuffer b(1.2f, true);
        for (int i = 0; i < 4; ++i) woodStep(b, rng, i * 0.3f + rng.range(-0.01f, 0.01f), i % 2 ? 0.85f : 1.0f);
        save(ctx, b, "run_bridge", true);
    }
    { // Jump: a springy upward sweep over a soft whoosh.
        SoundBuffer b(0.4f, false);
        Voice v = note(0, 280, 0.35f, 0.5f, 0.2f, {{1, 1, 1}, {2, 0.2f, 0.7f}});
        v.f1 = 760;
        v.wave = Voice::Wave::Triangle;
        v.attack = 0.01f;
        b.add(v);
        Noise n;
        n.length = 0.3f;
        n.amp = 0.3f;
        n.attack = 0.03f;
        n.decay = 0.1f;
        n.cutoff0 = 500;
        n.cutoff1 = 2000;
        b.add(n, rng);
        save(ctx, b, "jump", false);
    }
    { // A plank picked up: a light wooden clack and a bright blip.
        SoundBuffer b(0.25f, false);
        b.add(note(0, 330, 0.1f, 0.4f, 0.025f, kWood));
        b.add(note(0.03f, 1318.5f, 0.2f, 0.3f, 0.06f, kChime));
        save(ctx, b, "plank_pickup", false);
    }
    { // A plank laid: a deeper knock with a short rattle.
        SoundBuffer b(0.3f, false);
        b.add(note(0, 180, 0.25f, 0.55f, 0.05f, kWood));
        b.add(note(0.045f, 210, 0.2f, 0.25f, 0.035f, kWood));
        Noise n;
        n.length = 0.06f;
        n.amp = 0.4f;
        n.decay = 0.015f;
        n.cutoff0 = n.cutoff1 = 1800;
        b.add(n, rng);
        save(ctx, b, "bridge_build", false);
    }
    { // Into the water: a splash that falls in pitch, then a few rising bubbles.
        SoundBuffer b(1.1f, false);
        Noise splash;
        splash.length = 0.7f;
        splash.amp = 1.0f;
        splash.attack = 0.01f;
        splash.decay = 0.18f;
        splash.release = 0.2f;
        splash.cutoff0 = 3000;
        splash.cutoff1 = 400;
        splash.q = 0.8f;
        b.add(splash, rng);
        Noise body = splash;
        body.filter = Noise::Filter::Lowpass;
        body.amp = 0.7f;
        body.cutoff0 = 900;
        body.cutoff1 = 200;
        b.add(body, rng);
        for (int i = 0; i < 7; ++i) {
            Voice bubble =
                note(0.25f + i * 0.1f + rng.range(0, 0.05f), rng.range(500, 900), 0.07f, 0.18f, 0.03f, {{1, 1, 1}});
            bubble.f1 = bubble.f0 * 1.8f;
            b.add(bubble);
        }
        save(ctx, b, "fall_water", false);
    }
    { // Climbing out: two quick scrambles and a small rising hop.
        SoundBuffer b(0.45f, false);
        groundStep(b, rng, 0.0f, 0.8f);
        groundStep(b, rng, 0.12f, 0.9f);
        Voice v = note(0.18f, 400, 0.22f, 0.3f, 0.1f, {{1, 1, 1}, {2, 0.2f, 0.5f}});
        v.f1 = 620;
        v.wave = Voice::Wave::Triangle;
        b.add(v);
        save(ctx, b, "climb", false);
    }
    { // Boxing hit: a punchy low thump and a crack, gently saturated.
        SoundBuffer b(0.35f, false);
        Voice thump = note(0, 160, 0.3f, 0.8f, 0.07f, {{1, 1, 1}});
        thump.f1 = 55;
        b.add(thump);
        Noise crack;
        crack.length = 0.08f;
        crack.amp = 0.9f;
        crack.decay = 0.02f;
        crack.cutoff0 = 2500;
        crack.cutoff1 = 900;
        crack.q = 0.7f;
        b.add(crack, rng);
        b.softClip(1.8f);
        save(ctx, b, "boxing_hit", false);
    }
    { // A win step: one clear bell note.
        SoundBuffer b(0.5f, false);
        b.add(note(0, 1046.5f, 0.5f, 0.5f, 0.16f, kBell));
        save(ctx, b, "win_step", false);
    }
    { // Win: a rising major arpeggio that lands on a held chord.
        SoundBuffer b(1.45f, false);
        const float arp[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        for (int i = 0; i < 4; ++i) b.add(note(i * 0.11f, arp[i], 0.5f, 0.32f, 0.16f, kBell));
        for (float f : {523.25f, 659.25f, 783.99f, 1046.5f}) {
            Voice v = note(0.5f, f, 0.95f, 0.16f, 0.45f, kChime);
            v.vibratoHz = 5.5f;
            v.vibratoDepth = 0.08f;
            v.release = 0.25f;
            b.add(v);
        }
        save(ctx, b, "win", false);
    }
    { // Speed pickup: a bright upward rush.
        SoundBuffer b(0.55f, false);
        Voice v = note(0, 420, 0.5f, 0.35f, 0.3f, {{1, 1, 1}, {1.5f, 0.4f, 1}, {2, 0.25f, 0.8f}});
        v.f1 = 1700;
        v.wave = Voice::Wave::SoftSquare;
        v.attack = 0.02f;
        v.release = 0.1f;
        b.add(v);
        Noise rush;
        rush.length = 0.5f;
        rush.amp = 0.35f;
        rush.attack = 0.05f;
        rush.decay = 0.25f;
        rush.release = 0.1f;
        rush.cutoff0 = 800;
        rush.cutoff1 = 6000;
        rush.q = 1.5f;
        b.add(rush, rng);
        save(ctx, b, "speed_pickup", false);
    }
    { // Coin: the two-note chime of a small reward.
        SoundBuffer b(0.4f, false);
        b.add(note(0, 987.77f, 0.09f, 0.4f, 0.08f, kBell));
        b.add(note(0.075f, 1318.5f, 0.32f, 0.45f, 0.12f, kBell));
        save(ctx, b, "coin", false);
    }
    { // Bridge loop: planks clicking into place over gently lapping water.
        SoundBuffer b(1.6f, true);
        for (int i = 0; i < 8; ++i) {
            Voice tap = note(i * 0.2f, rng.range(300, 340), 0.1f, 0.22f, 0.025f, kWood);
            b.add(tap);
        }
        for (int i = 0; i < 4; ++i) {
            Noise lap;
            lap.start = i * 0.4f + rng.range(0, 0.05f);
            lap.length = 0.55f;
            lap.amp = 0.35f;
            lap.attack = 0.18f;
            lap.decay = 0.2f;
            lap.release = 0.15f;
            lap.filter = Noise::Filter::Lowpass;
            lap.cutoff0 = 700;
            lap.cutoff1 = 350;
            b.add(lap, rng);
        }
        save(ctx, b, "bridge_loop", true);
    }
    { // Start countdown: three beeps half a second (and a frame) apart, then a higher, longer "go".
        SoundBuffer b(2.1f, false);
        const float step = 0.5f + 1.0f / 60.0f;
        for (int i = 0; i < 3; ++i) b.add(note(i * step, 659.25f, 0.2f, 0.45f, 0.09f, kChime));
        Voice go = note(3 * step, 1318.5f, 0.5f, 0.5f, 0.22f, kChime);
        go.release = 0.1f;
        b.add(go);
        save(ctx, b, "countdown", false);
    }
    { // Music: a light, bouncy loop of four bars (C, A minor, F, G) at 100 beats a minute: a round bass on
      // the beats, a wooden arpeggio in eighths, a soft shaker on the off-beats, a bell on each bar's first
      // beat. A lower sample rate keeps it small; nothing in it needs the top octave.
        constexpr int kMusicRate = 22050;
        constexpr float beat = 0.6f;
        SoundBuffer b(16 * beat, true, kMusicRate);
        const float roots[4] = {130.81f, 110.0f, 87.31f, 98.0f}; // C3 A2 F2 G2
        const float chords[4][3] = {{261.63f, 329.63f, 392.0f},
                                    {220.0f, 261.63f, 329.63f},
                                    {174.61f, 220.0f, 261.63f},
                                    {196.0f, 246.94f, 293.66f}};
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int bar = 0; bar < 4; ++bar) {
            const float t0 = bar * 4 * beat;
            for (int k = 0; k < 4; ++k) {
                Voice bass = note(t0 + k * beat, roots[bar] * (k == 2 ? 1.5f : 1.0f), beat * 0.9f, 0.5f, 0.3f,
                                  {{1, 1, 1}, {2, 0.25f, 0.5f}});
                bass.wave = Voice::Wave::Triangle;
                bass.release = 0.08f;
                b.add(bass);
            }
            for (int k = 0; k < 8; ++k) {
                float f = chords[bar][pattern[k]] * 2;
                b.add(note(t0 + k * beat / 2, f, beat * 0.45f, k % 2 ? 0.16f : 0.22f, 0.09f, kWood));
            }
            b.add(note(t0, chords[bar][2] * 4, beat * 1.6f, 0.08f, 0.4f, kBell));
            for (int k = 0; k < 4; ++k) {
                Noise shaker;
                shaker.start = t0 + k * beat + beat / 2;
                shaker.length = 0.08f;
                shaker.amp = 0.12f;
                shaker.decay = 0.025f;
                shaker.filter = Noise::Filter::Highpass;
                shaker.cutoff0 = shaker.cutoff1 = 5000;
                b.add(shaker, rng);
            }
        }
        save(ctx, b, "music", true);
    }
}

} // namespace assetgen
