// The generated assets: every file the game loads exists and loads through the resource store, the sounds
// are clean, the textures tile, and the data files keep the rules the game relies on.

#include "tests/support/world_fixture.h"

#include "platform/core/resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The path is compiled in by the build, so the tests do not look for the assets relative to a
// current folder.
const fs::path kAssets = PLANKWAY_ASSET_DIR;

// A file that cannot be opened gives an empty string and no error, so callers have to check for
// emptiness. Binary mode keeps the bytes unchanged for the sound reader and the file comparison.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// With exceptions turned off, malformed text gives a discarded value that is neither array nor
// object, so a test fails at its type check instead of ending in a parse error.
json readJson(const std::string& relative) {
    std::string text = readFile(kAssets / relative);
    EXPECT_FALSE(text.empty()) << relative;
    return json::parse(text, nullptr, false);
}

// An empty error means that the file was read to its end and has samples. The numbers stay 0 when
// no fmt chunk was met.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
    std::string error;
};

// A strict reader of the one format the game ships: RIFF/WAVE with a fmt and a data chunk.
// Every read stays inside the buffer: a 16-bit value takes two bytes, and a field past the end reads 0.
Wav parseWav(const std::string& b) {
    Wav w;
    // The cast through unsigned char matters: a negative char such as 0xFE would widen to
    // 0xFFFFFFFE and spoil the values put together from several bytes.
    auto byte = [&](size_t at) {
        return at < b.size() ? static_cast<uint32_t>(static_cast<unsigned char>(b[at])) : 0u;
    };
    // The lowest byte comes first: 34 12 gives 0x1234, and 04 00 00 00 gives 4. The shifts bind
    // tighter than the ors, so no brackets are needed.
    auto u32 = [&](size_t at) { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; };
    auto u16 = [&](size_t at) { return static_cast<int>(byte(at) | byte(at + 1) << 8); };
    // The size check comes first, so the twelve header bytes exist before they are compared. The
    // length field between the two words is not compared with the real size.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        w.error = "not a RIFF/WAVE file";
        return w;
    }
    // A chunk is a four-letter id, a four-byte length and its content. Each turn moves on by at
    // least 8 bytes, so the loop ends even on empty chunks; fewer than 8 bytes left over are
    // ignored.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t len = u32(at + 4);
        // Checked before any content is used, so a wrong length can neither size the sample list
        // nor move the reader beyond the buffer.
        if (at + 8 + len > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt ") {
            // The last field read below ends 16 bytes into the content; in a shorter chunk it
            // would take its bytes from whatever follows.
            if (len < 16) {
                w.error = "fmt chunk of " + std::to_string(len) + " bytes";
                return w;
            }
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            w.bits = u16(at + 22);
        } else if (id == "data") {
            // Two bytes make a sample, so an odd last byte is dropped.
            w.samples.resize(len / 2);
            // The 16-bit value is unsigned until this cast: 0xFFFE becomes -2.
            for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<int16_t>(u16(at + 8 + 2 * i));
        }
        // Chunks are padded to an even length, and the pad byte is not counted in len: content of
        // 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    if (w.samples.empty()) w.error = "no samples";
    return w;
}

Wav readWav(const fs::path& p) { return parseWav(readFile(p)); }

// The inverse of the reader's number lambdas, lowest byte first: le(16, 4) gives the bytes 10 00
// 00 00.
std::string le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The reader itself: the last sample sits right at the end of the file, and a short fmt chunk ends the
// file. Under the sanitizer build the old four-byte 16-bit read failed on the first case.
TEST(WavReader, ReadsTheLastSampleAndRefusesAShortFormatWithoutReadingPastTheEnd) {
    // A full 16-byte format: PCM, one channel, 44100 samples a second, 88200 bytes a second, 2
    // bytes a sample, 16 bits.
    const std::string fmt =
        "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2);
    const std::string data = "data" + le(4, 4) + le(0x1234, 2) + le(0xFFFE, 2);
    const std::string body = "WAVE" + fmt + data;
    Wav ok = parseWav("RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body);
    ASSERT_EQ(ok.error, "");
    ASSERT_EQ(ok.samples.size(), 2u);
    // The bytes FE FF are the last two of the file. Read with the wrong sign, they would give
    // 65534 instead of -2.
    EXPECT_EQ(ok.samples[1], -2);

    // The content holds 2 of the 16 bytes. There is no data chunk either, so the expected text
    // also proves that reading stopped at the format.
    const std::string shortFmt = "WAVE" + std::string("fmt ") + le(2, 4) + le(1, 2);
    EXPECT_EQ(parseWav("RIFF" + le(static_cast<uint32_t>(shortFmt.size()), 4) + shortFmt).error,
              "fmt chunk of 2 bytes");
}

class Assets : public ::testing::Test {
protected:
    // Points the resource store at the same folder that readFile uses, so both ways of loading see
    // the same files.
    Assets() { w.engine.resources().setAssetDir(kAssets); }
    pw::Resources& res() { return w.engine.resources(); }
    pw::test::WorldFixture w;
};

TEST_F(Assets, SoundsAreShortCleanMonoPcm) {
    struct Clip {
        const char* name;
        bool loop;
        float maxSeconds;
        int rate = 44100;
    };
    // Looping clips are judged at their seam and the others at their two ends. The music alone has
    // a lower rate and a longer limit.
    const Clip clips[] = {
        {"reveal", false, 1.5f},       {"click", false, 1.5f},        {"run_ground", true, 2.0f},
        {"run_bridge", true, 2.0f},    {"jump", false, 1.5f},         {"plank_pickup", false, 1.5f},
        {"bridge_build", false, 1.5f}, {"fall_water", false, 1.5f},   {"climb", false, 1.5f},
        {"boxing_hit", false, 1.5f},   {"win_step", false, 1.5f},     {"win", false, 1.5f},
        {"speed_pickup", false, 1.5f}, {"coin", false, 1.5f},         {"bridge_loop", true, 2.0f},
        {"countdown", false, 2.5f},    {"music", true, 20.0f, 22050},
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        Wav wav = readWav(kAssets / "sounds" / (std::string(c.name) + ".wav"));
        // Must stop here on an error: without samples, front() and back() below would be
        // undefined.
        ASSERT_EQ(wav.error, "");
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.bits, 16);
        // With one channel, the samples divided by the rate are seconds: 22050 samples at 44100
        // last 0.5 s.
        float seconds = static_cast<float>(wav.samples.size()) / static_cast<float>(c.rate);
        EXPECT_GT(seconds, 0.03f);
        EXPECT_LE(seconds, c.maxSeconds);

        int peak = 0, largestStep = 0;
        for (size_t i = 0; i < wav.samples.size(); ++i) {
            // Widened to int first, because -32768 has no positive counterpart in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(wav.samples[i])));
            if (i) largestStep = std::max(largestStep, std::abs(wav.samples[i] - wav.samples[i - 1]));
        }
        // Full scale is 0 dB and half of it about -6. The limits of -1 and -12 let the peak lie
        // between about 8231 and 29203; a silent clip gives minus infinity and fails the lower
        // one.
        double dbfs = 20 * std::log10(peak / 32767.0);
        EXPECT_LT(dbfs, -1.0) << "too close to clipping";
        EXPECT_GT(dbfs, -12.0) << "too quiet beside the other clips";
        int seam = std::abs(wav.samples.front() - wav.samples.back());
        if (c.loop) {
            // Repeating, the last sample is followed by the first: that step must look like any other.
            EXPECT_LE(seam, largestStep) << "the loop clicks where it repeats";
        } else {
            // 64 is about 0.2 % of full scale, near enough to silence for a clip to start or stop
            // without a jump.
            EXPECT_LE(std::abs(wav.samples.front()), 64) << "starts with a click";
            EXPECT_LE(std::abs(wav.samples.back()), 64) << "ends with a click";
        }
    }
}

// Every picture the game shows, with its size, read through the resource store.
std::vector<std::tuple<std::string, int, int>> expectedPictures() {
    std::vector<std::tuple<std::string, int, int>> all;
    // The counts come from the data files, so an added look or skin demands its pictures here
    // without a change to the test.
    size_t looks = readJson("characters/looks.json").size(), skins = readJson("planks/skins.json").size();
    for (size_t i = 0; i < looks; ++i) all.emplace_back("characters/icon_" + std::to_string(i), 256, 256);
    for (size_t i = 0; i < skins; ++i) {
        all.emplace_back("planks/skin_" + std::to_string(i), 128, 32);
        all.emplace_back("planks/preview_" + std::to_string(i), 256, 256);
        all.emplace_back("planks/icon_" + std::to_string(i), 256, 256);
    }
    const json index = readJson("themes/themes.json"); // kept alive: the loop walks a part of it
    for (const auto& file : index["themes"]) {
        json t = readJson(file.get<std::string>() + ".json");
        // A theme names its pictures by full path within the assets, so they are taken as they
        // stand.
        for (const char* tex : {"groundTop", "groundBot", "water"})
            all.emplace_back(t[tex].get<std::string>(), 256, 256);
        all.emplace_back(t["progress"].get<std::string>(), 128, 128);
    }
    for (const char* b : {"green", "blue", "orange", "red", "grey"})
        all.emplace_back(std::string("ui/button_") + b, 256, 96);
    for (const char* p : {"panel", "panel_dark", "app_icon"}) all.emplace_back(std::string("ui/") + p, 256, 256);
    for (const char* p : {"tile", "tile_selected"}) all.emplace_back(std::string("ui/") + p, 192, 192);
    for (const char* p : {"bar_bg", "bar_fill"}) all.emplace_back(std::string("ui/") + p, 256, 40);
    for (const char* p : {"coin", "lock", "tick", "star_empty", "star_full"})
        all.emplace_back(std::string("ui/") + p, 128, 128);
    for (const char* p :
         {"pause", "sound_on", "sound_off", "home",  "retry", "next", "shop",  "gift",       "calendar", "video",
          "close", "speed",    "plank",     "glove", "crown", "gear", "music", "fullscreen", "vsync",    "steer"})
        all.emplace_back(std::string("ui/icon_") + p, 128, 128);
    return all;
}

TEST_F(Assets, EveryPictureLoadsAtItsSize) {
    auto pictures = expectedPictures();
    // An empty list would let the loop pass without checking a picture.
    ASSERT_FALSE(pictures.empty());
    for (const auto& [path, width, height] : pictures) {
        SCOPED_TRACE(path);
        pw::ImagePtr img = res().image(path);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, width);
        EXPECT_EQ(img->height, height);
        const auto& px = img->pixels();
        int opaque = 0;
        // Pixels are four bytes with alpha last, so the walk starts at 3 and steps by 4. A 256 by
        // 256 picture needs more than 6553 nearly opaque pixels.
        for (size_t i = 3; i < px.size(); i += 4) opaque += px[i] > 200;
        EXPECT_GT(opaque, width * height / 10) << "the picture is (nearly) empty";
    }
}

// Colour difference between two lines of pixels that meet along x (or along y). Each line is averaged over
// short runs first, so the fine grain of a texture cancels out and a mismatch of its broad shapes stands out.
double lineDifference(const pw::Image& img, bool alongX, int i0, int i1) {
    // i picks the line and j the place on it. For a comparison along x the lines are columns,
    // otherwise rows, so one loop serves both directions.
    auto px = [&](int i, int j, int c) {
        int x = alongX ? i : j, y = alongX ? j : i;
        return static_cast<double>(img.pixels()[(static_cast<size_t>(y) * img.width + x) * 4 + c]);
    };
    const int run = 8;
    int across = alongX ? img.height : img.width;
    double sum = 0;
    long n = 0;
    // Lines are cut into runs of 8 pixels, and a shorter rest is left out; a skin 32 pixels high
    // gives 4 runs.
    for (int j0 = 0; j0 + run <= across; j0 += run, ++n)
        for (int c = 0; c < 3; ++c) {
            double d = 0;
            // The differences keep their sign within a run, so +5 and -5 cancel. Only the run's
            // average is made positive, so a shift of the whole run still counts.
            for (int j = j0; j < j0 + run; ++j) d += px(i0, j, c) - px(i1, j, c);
            sum += std::abs(d / run);
        }
    // The average is per run, with the three colour channels added up; alpha is left out.
    return sum / static_cast<double>(n);
}

TEST_F(Assets, TexturesTile) {
    std::vector<std::string> textures;
    for (size_t i = 0; i < readJson("planks/skins.json").size(); ++i)
        textures.push_back("planks/skin_" + std::to_string(i));
    const json index = readJson("themes/themes.json"); // kept alive: the loop walks a part of it
    for (const auto& file : index["themes"]) {
        json t = readJson(file.get<std::string>() + ".json");
        for (const char* tex : {"groundTop", "groundBot", "water"}) textures.push_back(t[tex].get<std::string>());
    }
    for (const auto& path : textures) {
        SCOPED_TRACE(path);
        pw::ImagePtr img = res().image(path);
        ASSERT_TRUE(img);
        // Across the seam the picture must change no more than between any two neighbouring lines inside.
        for (bool alongX : {true, false}) {
            int along = alongX ? img->width : img->height;
            double inside = 0;
            // The limit comes from the picture itself: a width of 128 gives 127 neighbouring
            // pairs, and the largest difference among them is what the seam may reach.
            for (int i = 1; i < along; ++i) inside = std::max(inside, lineDifference(*img, alongX, i - 1, i));
            EXPECT_LE(lineDifference(*img, alongX, along - 1, 0), inside)
                << (alongX ? "left and right edges" : "top and bottom edges") << " do not meet";
        }
    }
}

TEST_F(Assets, NameListGivesEveryOpponentAName) {
    auto text = res().text("HumanName");
    ASSERT_TRUE(text);
    // The game keeps every piece of the split at line feeds, so an empty piece would be an empty name.
    std::vector<std::string> names;
    std::stringstream ss(*text);
    for (std::string line; std::getline(ss, line, '\n');) names.push_back(line);
    // getline drops the empty piece after a final line feed, while the game's split keeps it.
    // Adding it back makes a file that ends in a line feed fail the check for empty names.
    if (!text->empty() && text->back() == '\n') names.push_back("");
    EXPECT_GE(names.size(), 80u);
    std::set<std::string> unique;
    std::set<char> initials;
    for (const auto& n : names) {
        SCOPED_TRACE("name \"" + n + "\"");
        // Has to stop before front(), which is undefined on an empty string.
        ASSERT_FALSE(n.empty());
        // The casts are needed because the character tests are undefined for negative values,
        // which bytes outside ASCII can have.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(n.front())));
        EXPECT_TRUE(
            std::all_of(n.begin(), n.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
        // insert reports false in second when the name is already there.
        EXPECT_TRUE(unique.insert(n).second) << "listed twice";
        initials.insert(n.front());
    }
    EXPECT_GE(initials.size(), 15u) << "the names are not varied";
}

TEST_F(Assets, FlagsLoadInTheListedOrder) {
    std::vector<std::string> order;
    std::stringstream ss(readFile(kAssets / "flag" / "ORDER.txt"));
    for (std::string line; std::getline(ss, line);) order.push_back(line);

    auto flags = res().images("flag");
    std::vector<std::string> loaded;
    for (const auto& img : flags) {
        loaded.push_back(img->name);
        EXPECT_EQ(img->width, 64) << img->name;
        EXPECT_EQ(img->height, 40) << img->name;
    }
    // Comparing the whole lists catches a missing flag, an extra one and two that are swapped.
    EXPECT_EQ(loaded, order);
    EXPECT_GE(order.size(), 25u) << "at least 24 countries and the default";
    EXPECT_EQ(std::count(order.begin(), order.end(), "default"), 1);
    for (const auto& name : order) {
        // Flag names are compared with a lower-cased country, so one capital letter would make a
        // flag unreachable.
        EXPECT_TRUE(
            std::none_of(name.begin(), name.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
            << "\"" << name << "\" can never match a lower-cased country";
    }
    // A location service's country text finds its flag once lower-cased.
    for (std::string country : {"United States", "Japan", "South Korea", "Germany"}) {
        std::transform(country.begin(), country.end(), country.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(std::find(order.begin(), order.end(), country), order.end()) << country;
    }
}

// Three numbers from 0 to 1; values on a scale of 255 fail. A null value is refused as well, so
// callers can pass json() as the default for a missing key.
bool isColour(const json& c) {
    return c.is_array() && c.size() == 3 && std::all_of(c.begin(), c.end(), [](const json& v) {
               return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1;
           });
}

TEST_F(Assets, CharacterLooksAreCompleteAndDistinct) {
    json looks = readJson("characters/looks.json");
    ASSERT_TRUE(looks.is_array());
    EXPECT_GE(looks.size(), 8u);
    const std::set<std::string> hats{"none", "cap", "tophat", "beanie", "bandana", "horns", "bow", "helmet"};
    const std::set<std::string> hairs{"none", "short", "long", "spiky"};
    std::set<std::string> seen;
    for (size_t i = 0; i < looks.size(); ++i) {
        const json& l = looks[i];
        SCOPED_TRACE("look " + std::to_string(i));
        ASSERT_TRUE(l.is_object());
        EXPECT_FALSE(l.value("name", "").empty());
        // The key is checked before it is read, because operator[] on a const object must not be
        // given a missing key.
        ASSERT_TRUE(l.contains("price") && l["price"].is_number_integer());
        EXPECT_GE(l["price"].get<int>(), 0);
        for (const char* c : {"body", "skin", "legs", "hatColor", "hairColor"})
            EXPECT_TRUE(l.contains(c) && isColour(l[c])) << c;
        // A missing key falls back to an empty text, which is not in the set, so leaving the hat
        // out fails; "none" has to be written down.
        EXPECT_TRUE(hats.count(l.value("hat", ""))) << l.value("hat", "");
        EXPECT_TRUE(hairs.count(l.value("hair", ""))) << l.value("hair", "");
        // Two looks count as the same when body colour, hat and hair agree. A different name,
        // price or skin colour does not set them apart.
        EXPECT_TRUE(seen.insert(l["body"].dump() + l.value("hat", "") + l.value("hair", "")).second)
            << "looks like another entry";
    }
    EXPECT_EQ(looks[0]["price"], 0) << "the default look is free";
}

TEST_F(Assets, PlankSkinsOpenAtIncreasingLevels) {
    json skins = readJson("planks/skins.json");
    ASSERT_TRUE(skins.is_array());
    ASSERT_GE(skins.size(), 6u);
    // Starts below zero so that the first skin's 0 passes the strict comparison. From then on two
    // skins can never open at the same level.
    int previous = -1;
    for (size_t i = 0; i < skins.size(); ++i) {
        const json& s = skins[i];
        SCOPED_TRACE("skin " + std::to_string(i));
        EXPECT_FALSE(s.value("name", "").empty());
        EXPECT_TRUE(isColour(s.value("color", json())));
        EXPECT_TRUE(isColour(s.value("stripe", json())));
        // The default of -1 makes a missing price fail, while 0 is accepted.
        EXPECT_GE(s.value("price", -1), 0);
        ASSERT_TRUE(s.contains("openLevel") && s["openLevel"].is_number_integer());
        int open = s["openLevel"].get<int>();
        if (i == 0) {
            EXPECT_EQ(open, 0);
        }
        EXPECT_GT(open, previous);
        previous = open;
    }
}

TEST_F(Assets, ThemesNameTheirPicturesAndColours) {
    json index = readJson("themes/themes.json");
    ASSERT_TRUE(index["themes"].is_array());
    size_t count = index["themes"].size();
    EXPECT_GE(count, 4u);
    ASSERT_TRUE(index["process"].is_array());
    EXPECT_FALSE(index["process"].empty());
    // Each slot is an index into the theme list, so with 4 themes the highest allowed is 3.
    for (const auto& slot : index["process"]) EXPECT_LT(slot.get<size_t>(), count);
    std::set<std::string> skies;
    for (const auto& file : index["themes"]) {
        json t = readJson(file.get<std::string>() + ".json");
        SCOPED_TRACE(file.get<std::string>());
        for (const char* pic : {"groundTop", "groundBot", "water", "progress"})
            EXPECT_TRUE(res().image(t.value(pic, ""))) << pic;
        for (const char* c : {"skyTop", "skyHorizon", "fog"}) EXPECT_TRUE(isColour(t.value(c, json()))) << c;
        // Only the upper sky colour is compared; the horizon and fog may be the same in two
        // themes.
        skies.insert(t["skyTop"].dump());
    }
    EXPECT_EQ(skies.size(), count) << "two themes share a sky";
}

// The committed files must be what the generator makes now: a stale picture or a hand edit shows up here.
TEST(AssetGenerator, ReproducesTheCommittedFiles) {
    fs::path tool = fs::path(PLANKWAY_BINARY_DIR) / "assetgen";
    if (!fs::exists(tool)) GTEST_SKIP() << "assetgen is not built";
    // The process id gives each run its own folder, and clearing it first keeps files of an
    // earlier run out of the comparison.
    fs::path out = fs::temp_directory_path() / ("plankway_assetgen_" + std::to_string(::getpid()));
    fs::remove_all(out);
    // The quotes keep paths with spaces in one piece, and the tool's normal output is thrown away.
    std::string cmd = "\"" + tool.string() + "\" --out \"" + out.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int compared = 0;
    // The walk follows the fresh output, so a committed file that the generator does not write is
    // not looked at.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), out);
        SCOPED_TRACE(rel.string());
        ASSERT_TRUE(fs::exists(kAssets / rel)) << "generated but not committed";
        // Compared inside EXPECT_TRUE, so that a difference does not print the raw bytes of two
        // pictures or sounds.
        EXPECT_TRUE(readFile(entry.path()) == readFile(kAssets / rel)) << "differs from a fresh run";
        ++compared;
    }
    // A generator that succeeds without writing a file would otherwise pass.
    EXPECT_GT(compared, 0);
    fs::remove_all(out);
}

} // namespace
