/*
 * Turns a Replay into a compact byte string and back. encodeReplay() puts the fields out in one
 * fixed order through Writer, and decodeReplay() takes them in that order through Reader, so a
 * field added, moved or resized in one must change in the other too, along with kFormat. Frames
 * and frame times are stored as runs and as changes from the value before, which works only while
 * both sides start from the same defaults. Faults gather in Reader's error, and decodeReplay()
 * hands out a Replay only when there is none.
 */
#include "app/replay.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace plankway {

namespace {

constexpr std::string_view kMagic = "PLANKWAYREPLAY";
// In bytes, not characters. Reader::text() holds the version, the player's name and the profile
// keys to it.
constexpr std::size_t kMaxText = 64;
constexpr std::size_t kMaxProfileValues = 64;
// 40000 / 60 + 1 = 667: a ceiling for the reading loop, whatever count the file gives.
constexpr std::size_t kMaxChecks = Replay::kMaxFrames / Replay::kCheckEvery + 1;

class Writer {
public:
    void byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Seven bits a byte, lowest group first, with the top bit set while more follow: 300 goes out
    // as 0xAC 0x02, and a value below 128 takes one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }
    // Folds the sign into the lowest bit, so that small changes either way stay short: 0, -1, 1,
    // -2 become 0, 1, 2, 3. Shifting a negative v right by 63 gives all ones, which flip the
    // doubled bits.
    void signedInt(std::int64_t v) {
        varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // Low byte first by shifting, so the file does not depend on the machine's byte order.
    void fixed64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void fixed32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Stores the bit pattern, so the value comes back exactly; a rounded one could send the
    // replayed race another way.
    void real(double d) { fixed64(std::bit_cast<std::uint64_t>(d)); }
    void real32(float f) { fixed32(std::bit_cast<std::uint32_t>(f)); }
    void text(const std::string& s) {
        varint(s.size());
        out += s;
    }
    std::string out;
};

// Reads what Writer wrote; the first fault stops it and every later read gives zero.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    std::uint8_t byte() {
        if (pos_ >= in_.size()) return fail("the file ends too soon"), 0;
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // Ten bytes, at shifts 0 to 63, are enough for 64 bits; a tenth that still announces
        // another ends in the failure below. After an earlier fault the loop is skipped, and
        // fail() keeps the earlier message.
        for (int shift = 0; shift < 64 && ok(); shift += 7) {
            const std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail("a number runs on too long"), 0;
    }
    std::int64_t signedInt() {
        const std::uint64_t v = varint();
        // Undoes Writer::signedInt(): for 3 the low bit is set, so 1 is flipped by all ones and
        // gives -2.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::uint64_t fixed64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return v;
    }
    std::uint32_t fixed32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    double real() { return std::bit_cast<double>(fixed64()); }
    float real32() { return std::bit_cast<float>(fixed32()); }
    std::string text() {
        const std::uint64_t n = varint();
        // The room left is found by subtraction, which cannot wrap because pos_ never passes the
        // end.
        if (n > kMaxText || n > in_.size() - pos_) return fail("a text is too long"), std::string();
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // A whole number in [min, max].
    std::int64_t in(std::int64_t min, std::int64_t max, const char* what) {
        const std::int64_t v = signedInt();
        if (ok() && (v < min || v > max)) fail(std::string(what) + " is out of range");
        // After a fault the caller gets min, so the narrowing casts in decodeReplay() still work
        // on a value within the range.
        return ok() ? v : min;
    }
    // A finite number in [min, max].
    double in(double v, double min, double max, const char* what) {
        // NaN and infinity are refused here, before a caller turns the value into a float or a
        // whole number.
        if (ok() && !(std::isfinite(v) && v >= min && v <= max)) fail(std::string(what) + " is out of range");
        return ok() ? v : min;
    }
    void fail(const std::string& why) {
        // Keeps the first message, since later faults may only follow from it.
        if (error_.empty()) error_ = why;
    }
    [[nodiscard]] bool ok() const { return error_.empty(); }
    [[nodiscard]] bool atEnd() const { return pos_ == in_.size(); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
    std::string error_;
};

// The field order and widths are those readMoment() expects; nothing in the file names them.
void writeMoment(Writer& w, const ReplayMoment& m) {
    w.fixed64(m.random.seed);
    w.varint(m.random.draws);
    w.real(m.time);
    w.real(m.unscaledTime);
    w.varint(m.frameCount);
    w.real32(m.timeScale);
    w.real(m.fixedAccumulator);
    w.real32(m.deltaTime);
    w.real32(m.unscaledDeltaTime);
}

ReplayMoment readMoment(Reader& r) {
    ReplayMoment m;
    m.random.seed = r.fixed64();
    // A session draws a few numbers a race; more than this would take the replay long to wind on to.
    m.random.draws = r.varint();
    if (m.random.draws > (std::uint64_t{1} << 32)) r.fail("the random count is out of range");
    constexpr double kYear = 365.0 * 24 * 3600;
    m.time = r.in(r.real(), 0.0, kYear, "the game time");
    m.unscaledTime = r.in(r.real(), 0.0, kYear, "the game time");
    m.frameCount = r.varint();
    m.timeScale = static_cast<float>(r.in(r.real32(), 0.0, 1.0, "the time scale"));
    m.fixedAccumulator = r.in(r.real(), -1.0, 1.0, "the physics clock");
    m.deltaTime = static_cast<float>(r.in(r.real32(), 0.0, 1.0, "the frame time"));
    m.unscaledDeltaTime = static_cast<float>(r.in(r.real32(), 0.0, 1.0, "the frame time"));
    return m;
}

// A frame's fields that change seldom, each a bit in the frame's second byte.
enum : std::uint8_t { kWidth = 1, kHeight = 2, kSteer = 4, kDt = 8 };
// The frame's first byte: a run of repeats (top bit; the rest counts them, less one), or what the frame holds.
enum : std::uint8_t { kHeld = 1, kMain = 2, kPause = 4, kBack = 8, kX = 16, kY = 32, kMore = 64, kRun = 128 };

// A float as the change of its bit pattern from the one before: a pointer sliding a little, or a frame time
// that stays near the last one, takes a byte or two.
void writeChange(Writer& w, float now, float before) {
    // Widened to 64 bits because the difference of two 32-bit patterns can need 33. From 1.0f to
    // the next float above it the change is 1, which takes one byte.
    w.signedInt(static_cast<std::int64_t>(std::bit_cast<std::int32_t>(now)) - std::bit_cast<std::int32_t>(before));
}

float readChange(Reader& r, float before) {
    const std::int64_t change = r.signedInt();
    // Checked before it is added: a change past any 32-bit pattern would overflow the sum.
    if (change < -(std::int64_t{1} << 32) || change > (std::int64_t{1} << 32))
        return r.fail("a frame's value is out of range"), 0.0f;
    // The sum must again be a 32-bit pattern. It may still spell NaN or infinity, so the callers
    // test the float's range themselves.
    const std::int64_t bits = std::bit_cast<std::int32_t>(before) + change;
    if (bits < INT32_MIN || bits > INT32_MAX) return r.fail("a frame's value is out of range"), 0.0f;
    return std::bit_cast<float>(static_cast<std::int32_t>(bits));
}

// Whether frame a can be written as a repeat of b. Presses count only in a: the reader clears them
// in a repeat, so an idle frame right after a press can still join a run.
bool sameFrame(const ReplayFrame& a, const ReplayFrame& b) {
    const auto& s = a.sample;
    const auto& t = b.sample;
    return !s.main && !s.pause && !s.back && s.held == t.held && s.position == t.position &&
           s.windowWidth == t.windowWidth && s.windowHeight == t.windowHeight && s.steer == t.steer && a.dt == b.dt;
}

void writeFrames(Writer& w, const std::vector<ReplayFrame>& frames) {
    w.varint(frames.size());
    ReplayFrame last; // what the reader starts from too
    last.dt = 1.0f / 60.0f;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t run = 0;
        while (i + run < frames.size() && run < 128 && sameFrame(frames[i + run], last)) ++run;
        // The count less one has seven bits, hence the limit of 128: 130 repeats become 0xFF for
        // 128 and 0x81 for 2. last can stay as it is, since a repeat differs from it in the
        // presses alone, and those are not compared.
        if (run > 0) {
            w.byte(static_cast<std::uint8_t>(kRun | (run - 1)));
            i += run;
            continue;
        }
        const auto& s = frames[i].sample;
        const auto& t = last.sample;
        std::uint8_t more = (s.windowWidth != t.windowWidth ? kWidth : 0) |
                            (s.windowHeight != t.windowHeight ? kHeight : 0) | (s.steer != t.steer ? kSteer : 0) |
                            (frames[i].dt != last.dt ? kDt : 0);
        // The button states are stored outright in this byte, while the position bits only
        // announce a change that follows. The top bit stays clear, which is how the reader tells
        // this from a run.
        w.byte(static_cast<std::uint8_t>((s.held ? kHeld : 0) | (s.main ? kMain : 0) | (s.pause ? kPause : 0) |
                                         (s.back ? kBack : 0) | (s.position.x != t.position.x ? kX : 0) |
                                         (s.position.y != t.position.y ? kY : 0) | (more ? kMore : 0)));
        if (s.position.x != t.position.x) writeChange(w, s.position.x, t.position.x);
        if (s.position.y != t.position.y) writeChange(w, s.position.y, t.position.y);
        if (more) {
            w.byte(more);
            if (more & kWidth) writeChange(w, s.windowWidth, t.windowWidth);
            if (more & kHeight) writeChange(w, s.windowHeight, t.windowHeight);
            if (more & kSteer) writeChange(w, s.steer, t.steer);
            if (more & kDt) writeChange(w, frames[i].dt, last.dt);
        }
        last = frames[i];
        ++i;
    }
}

// Frame times as runs of one time, each a count and the change from the time before.
void writeTimes(Writer& w, const std::vector<float>& times) {
    // Two frames of 1/60 s and one of 1/30 s are written as 3, then run 2 with change 0, then run
    // 1 with change 8388608, as doubling a float adds one to its exponent.
    w.varint(times.size());
    float last = 1.0f / 60.0f;
    for (std::size_t i = 0; i < times.size();) {
        std::size_t run = 1;
        while (i + run < times.size() && times[i + run] == times[i]) ++run;
        w.varint(run);
        writeChange(w, times[i], last);
        last = times[i];
        i += run;
    }
}

std::vector<float> readTimes(Reader& r) {
    std::vector<float> times;
    const std::uint64_t n = r.varint();
    // Tested before the loop, so a huge count cannot make the list grow without limit.
    if (n > static_cast<std::uint64_t>(Replay::kMaxLobbyFrames))
        return r.fail("the lobby's frames are out of range"), times;
    float last = 1.0f / 60.0f;
    while (times.size() < n && r.ok()) {
        const std::uint64_t run = r.varint();
        const float t = readChange(r, last);
        if (!r.ok()) break;
        // A run of zero would bring the list no nearer to n, and one larger than what is left
        // would overfill it.
        if (run == 0 || run > n - times.size() || !std::isfinite(t) || t < 0 || t > 1)
            return r.fail("the lobby's frames are out of range"), times;
        times.insert(times.end(), run, t);
        last = t;
    }
    return times;
}

bool frameInRange(const ReplayFrame& f) {
    const auto& s = f.sample;
    auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    return within(s.position.x, -100000, 100000) && within(s.position.y, -100000, 100000) &&
           within(s.windowWidth, 1, 16384) && within(s.windowHeight, 1, 16384) && within(s.steer, -1, 1) &&
           within(f.dt, 0, 1);
}

std::vector<ReplayFrame> readFrames(Reader& r) {
    std::vector<ReplayFrame> frames;
    const std::uint64_t n = r.varint();
    // At least one frame is required because ReplayPlayer::reachStart() takes the window size from
    // the first. The upper limit also bounds the reserve() below.
    if (n == 0 || n > static_cast<std::uint64_t>(Replay::kMaxFrames))
        return r.fail("the number of frames is out of range"), frames;
    frames.reserve(n);
    ReplayFrame last;
    last.dt = 1.0f / 60.0f;
    while (frames.size() < n && r.ok()) {
        const std::uint8_t h = r.byte();
        if (h & kRun) {
            const std::size_t run = (h & 0x7f) + 1u;
            if (frames.size() + run > n) return r.fail("the frames run past their count"), frames;
            ReplayFrame repeat = last;
            // Only the copy loses its presses. last may keep them, because a frame written in full
            // sets all its buttons from its own first byte.
            repeat.sample.main = repeat.sample.pause = repeat.sample.back = false;
            frames.insert(frames.end(), run, repeat);
            continue;
        }
        ReplayFrame f = last;
        auto& s = f.sample;
        s.held = h & kHeld;
        s.main = h & kMain;
        s.pause = h & kPause;
        s.back = h & kBack;
        if (h & kX) s.position.x = readChange(r, s.position.x);
        if (h & kY) s.position.y = readChange(r, s.position.y);
        if (h & kMore) {
            const std::uint8_t more = r.byte();
            // The writer adds this byte only when something in it changed, and just four bits have
            // a meaning, so 0 or anything above 15 is damage.
            if (more == 0 || more > (kWidth | kHeight | kSteer | kDt)) return r.fail("a frame is damaged"), frames;
            if (more & kWidth) s.windowWidth = readChange(r, s.windowWidth);
            if (more & kHeight) s.windowHeight = readChange(r, s.windowHeight);
            if (more & kSteer) s.steer = readChange(r, s.steer);
            if (more & kDt) f.dt = readChange(r, f.dt);
        }
        if (r.ok() && !frameInRange(f)) return r.fail("a frame's value is out of range"), frames;
        frames.push_back(f);
        last = f;
    }
    return frames;
}

} // namespace

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h) {
    for (char c : bytes) {
        // Through unsigned char, because a signed char of 0x80 or more would be sign-extended and
        // change the upper bits of the hash as well.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// An unfinished run is never better, and a finished one beats an unfinished one. Place 0 ranks
// below a real place: 3 beats 0, and 0 does not beat 3. With equal places fewer frames win, and a
// full tie gives false, so neither run is better.
bool Replay::betterThan(const Replay& o) const {
    if (!finished()) return false;
    if (!o.finished()) return true;
    if (place != o.place) return place > 0 && (o.place == 0 || place < o.place);
    return frames.size() < o.frames.size();
}

std::string encodeReplay(const Replay& r) {
    Writer w;
    w.out += kMagic;
    w.varint(Replay::kFormat);
    w.text(r.version);
    w.fixed64(r.levelHash);
    w.fixed64(r.catalogueHash);
    w.signedInt(r.level);
    w.signedInt(r.race);
    w.text(r.name);
    w.varint(r.profile.size());
    for (const ReplayValue& v : r.profile) {
        w.text(v.key);
        w.real(v.value);
    }
    writeMoment(w, r.atBuild);
    w.byte(static_cast<std::uint8_t>(r.racerBody));
    for (float f : r.racerFigures) w.real32(f);
    writeTimes(w, r.lobbyFrames);
    writeMoment(w, r.atStart);
    w.byte(static_cast<std::uint8_t>((r.held ? 1 : 0) | (r.claimedByUi ? 2 : 0)));
    w.real32(r.position.x);
    w.real32(r.position.y);
    w.real32(r.steer);
    w.signedInt(r.outcome);
    w.signedInt(r.place);
    w.signedInt(r.coins);
    writeFrames(w, r.frames);
    w.varint(r.checks.size());
    for (std::uint32_t c : r.checks) w.fixed32(c);
    w.varint(r.track.size());
    std::int64_t last[3] = {0, 0, 0};
    for (const glm::vec3& p : r.track)
        for (int i = 0; i < 3; ++i) {
            // Each point is rounded from its own position and only then subtracted, so rounding
            // errors do not add up along the track: 1.234 and 1.239 become 123 and 124, written as
            // 123 and 1.
            const std::int64_t cm = std::llround(static_cast<double>(p[i]) * 100.0);
            w.signedInt(cm - last[i]);
            last[i] = cm;
        }
    // Goes last and covers all bytes before it, the magic included, so the decoder can cut off
    // eight bytes and hash the rest.
    w.fixed64(fnv1a(w.out));
    return std::move(w.out);
}

std::optional<Replay> decodeReplay(std::string_view bytes, std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.substr(0, kMagic.size()) != kMagic) return refuse("not a replay file");
    // Without this the subtraction of 8 below could cut into the magic, and the substr() after it
    // could start past the end and throw.
    if (bytes.size() < kMagic.size() + 8) return refuse("the file ends too soon");
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader sum(bytes.substr(bytes.size() - 8));
    if (sum.fixed64() != fnv1a(body)) return refuse("the file is damaged (its checksum does not match)");
    Reader rd(body.substr(kMagic.size()));
    Replay r;
    const std::uint64_t format = rd.varint();
    // Told before any other field is read, because another format may lay them out differently.
    if (rd.ok() && format != Replay::kFormat)
        return refuse("made by another version of the game (replay format " + std::to_string(format) +
                      ", this one plays " + std::to_string(Replay::kFormat) + ")");
    r.version = rd.text();
    r.levelHash = rd.fixed64();
    r.catalogueHash = rd.fixed64();
    r.level = static_cast<int>(rd.in(1, 50, "the level"));
    r.race = static_cast<int>(rd.in(1, INT32_MAX, "the race number"));
    r.name = rd.text();
    const std::uint64_t values = rd.varint();
    // The fault also keeps the loop below from starting.
    if (values > kMaxProfileValues) rd.fail("too many profile values");
    for (std::uint64_t i = 0; i < values && rd.ok(); ++i) {
        ReplayValue v;
        v.key = rd.text();
        // The limits are those of a 32-bit integer, since replayProfile() casts the value to one
        // for keys that are not floats.
        v.value = rd.in(rd.real(), -2147483648.0, 2147483647.0, "a profile value");
        r.profile.push_back(std::move(v));
    }
    r.atBuild = readMoment(rd);
    r.racerBody = rd.byte();
    if (r.racerBody > 15) rd.fail("the racer's body is out of range");
    for (float& f : r.racerFigures) f = static_cast<float>(rd.in(rd.real32(), -1e6, 1e6, "a figure of the racer"));
    r.lobbyFrames = readTimes(rd);
    r.atStart = readMoment(rd);
    const std::uint8_t pointer = rd.byte();
    if (pointer > 3) rd.fail("the pointer is damaged");
    r.held = pointer & 1;
    r.claimedByUi = pointer & 2;
    r.position.x = static_cast<float>(rd.in(rd.real32(), -100000.0, 100000.0, "the pointer"));
    r.position.y = static_cast<float>(rd.in(rd.real32(), -100000.0, 100000.0, "the pointer"));
    r.steer = static_cast<float>(rd.in(rd.real32(), -1.0, 1.0, "the steering"));
    r.outcome = static_cast<int>(rd.in(0, 1, "the outcome"));
    r.place = static_cast<int>(rd.in(0, 64, "the place"));
    r.coins = static_cast<int>(rd.in(0, INT32_MAX, "the coins"));
    r.frames = readFrames(rd);
    const std::uint64_t checks = rd.varint();
    // The player indexes the checks by frame number without a bounds test, so the count must fit
    // exactly: 150 frames have 150 / 60 = 2 checks.
    if (rd.ok() && checks != r.frames.size() / Replay::kCheckEvery) rd.fail("the checks do not match the frames");
    for (std::uint64_t i = 0; i < checks && i < kMaxChecks && rd.ok(); ++i) r.checks.push_back(rd.fixed32());
    const std::uint64_t points = rd.varint();
    if (points > static_cast<std::uint64_t>(Replay::kMaxFrames / Replay::kTrackEvery + 1))
        rd.fail("the racer's track is too long");
    std::int64_t at[3] = {0, 0, 0};
    constexpr std::int64_t kFar = 10000 * 100; // ten kilometres, in centimetres
    for (std::uint64_t i = 0; i < points && rd.ok(); ++i) {
        glm::vec3 p;
        for (int k = 0; k < 3; ++k) {
            const std::int64_t change = rd.signedInt();
            // Two points within kFar of zero lie at most twice kFar apart. Testing the change
            // first keeps the sum from overflowing. The break leaves only the inner loop; the
            // fault ends the outer one.
            if (change < -2 * kFar || change > 2 * kFar || std::abs(at[k] + change) > kFar) {
                rd.fail("the racer's track is out of range");
                break;
            }
            at[k] += change;
            p[k] = static_cast<float>(static_cast<double>(at[k]) / 100.0);
        }
        r.track.push_back(p);
    }
    if (rd.ok() && !rd.atEnd()) rd.fail("the file goes on past its end");
    // The one exit for faults noted in rd: r may be half filled by now and is dropped whole.
    if (!rd.ok()) return refuse(rd.error());
    return r;
}

} // namespace plankway
