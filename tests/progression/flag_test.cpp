// The flag on the player's racer: the location service's answer, each way it can go wrong, and the
// locale's territory when no service is set.
#include "core/PlayerScript.h"
#include "platform/render/components.h"
#include "platform/services/background_jobs.h"
#include "platform/services/web_request.h"
#include "progression/PlayerInfoAds.h"
#include "progression/infoPlayer.h"
#include "progression/setFlagCharacter.h"
#include "race/ItemRank.h"
#include "race/loadLevel.h"
#include "scenes/content.h"
#include "tests/support/local_server.h"
#include "tests/support/play_scene.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace pw;
using namespace pw::test;
using namespace std::chrono_literals;

namespace {

// Checks the flag component against a local HTTP server, against the locale and in the whole play
// scene. Three results are looked at together: whether the cloth is shown, which picture it
// carries and which id the racer receives. The fixture fills the static flag lists and serves an
// answer the test sets first; build() then makes a fresh racer and flag, and settle() steps frames
// until the request is over. That order matters, because enabling the flag is what sends the
// request. The locale tests change environment variables of the whole process and put them back
// afterwards.
constexpr int kUntouched = 42; // an idFlag no answer can give: seeing it again means nobody wrote it

// One opaque white pixel is enough, since the tests compare pictures by name and do not look at
// what they show.
ImagePtr picture(const std::string& name) {
    auto img = std::make_shared<Image>();
    img->name = name;
    img->width = img->height = 1;
    img->rgba = {255, 255, 255, 255};
    return img;
}

// The flag as the play scene builds it: a pole with the component, a cloth with its authored picture, and
// the player's racer that receives the flag id.
struct FlagWorld : ::testing::Test {
    WorldFixture w;
    LocalServer s;
    PlayerScript* player = nullptr;
    Object* flagObject = nullptr;
    setFlagCharacter* flag = nullptr;
    MeshRenderer* cloth = nullptr;
    // The cloth's picture before an answer arrives. Reading "authored" later means the component
    // left the texture alone.
    ImagePtr authored = picture("authored");
    // Raised by the request handler outside the test's thread and read by the test, hence atomic.
    std::atomic<int> hits{0};
    // Guards status_, body_ and delay_, which a test writes through answer() while the handler may
    // be reading them.
    std::mutex m_;
    int status_ = 200;
    std::string body_ = "{}";
    std::chrono::milliseconds delay_{0};

    void SetUp() override {
        // The slow case delays its reply by 3000 ms, three times this limit, so there the request
        // gives up before the reply comes.
        w.engine.subsystem<WebRequests>().settings.timeoutSeconds = 1.0f; // short, so the slow case stays quick
        // "Brazil" has a capital: no lower-cased country can ever find it.
        useFlags({picture("default"), picture("japan"), picture("Brazil"), picture("united states")});
        s.server.Get("/where", [this](const httplib::Request&, httplib::Response& r) {
            ++hits;
            std::unique_lock lock(m_);
            const int status = status_;
            const std::string body = body_;
            const auto delay = delay_;
            // Released before the delay: a test calling answer() would otherwise be held up until
            // the slow reply is done.
            lock.unlock();
            if (delay > 0ms) s.slowFor(delay);
            r.status = status;
            r.set_content(body, "application/json");
        });
        ASSERT_TRUE(s.start());
    }
    // The lists are static and outlive the fixture, so they are emptied to keep these pictures out
    // of the next test.
    void TearDown() override { useFlags({}); }

    // Fills the three lists in the same order, because a flag's id is its position in them. The
    // default picture has to come first: the failure cases expect "default" together with id 0.
    static void useFlags(std::vector<ImagePtr> images) {
        infoPlayer::listFlagTexture2d = images;
        infoPlayer::listFlagSpriteObj = images;
        infoPlayer::listStrFlag.clear();
        for (auto& i : images) infoPlayer::listStrFlag.push_back(i->name);
    }

    // What the server answers every GET of /where with, from now on.
    void answer(int status, std::string body, std::chrono::milliseconds delay = 0ms) {
        std::lock_guard lock(m_);
        status_ = status;
        body_ = std::move(body);
        delay_ = delay;
    }

    // Makes a new racer, flag and cloth that ask the given URL; an empty one leaves the choice to
    // the locale. The cloth is an object of its own, so it can be hidden while the flag object
    // stays active and waits for the answer. Set the server's answer before calling this.
    void build(const std::string& url) {
        player = &w.create("Player").addComponent<PlayerScript>();
        flagObject = &w.create("Flag", player->object());
        auto material = makeMaterial(Vec4(1));
        material->setTexture("_MainTex", authored);
        Object& clothObject = w.create("Cloth", *flagObject);
        cloth = &clothObject.addComponent<MeshRenderer>(MeshKind::Quad, material);
        flag = &flagObject->addComponent<setFlagCharacter>();
        // These fields are filled after addComponent has returned, so the first wake-up ran
        // without them. Switching the object off and on below makes the component start again with
        // all of them in place.
        flag->url = url;
        flag->flagOfTerritory = content::territoryFlags();
        flag->rendererFlag = Ref<MeshRenderer>(cloth);
        // The component woke with the racer; enabling it again is what a scene does when the flag is shown.
        flagObject->setActive(false);
        flagObject->setActive(true);
        // Set last, after the flag was enabled, so a different value later can only have been
        // written in the frames that follow.
        player->idFlag = kUntouched;
    }

    // Frames until no request is under way (bounded), then one more; returns the frames stepped.
    int settle() {
        // One frame is stepped before pending() is first looked at, so a request begun in that
        // frame is already counted.
        int n = 0;
        do {
            w.step();
            ++n;
            // Gives the request real time to progress. With 2000 rounds of at least 2 ms the loop
            // can wait some 4 seconds, well beyond the one-second timeout from SetUp.
            std::this_thread::sleep_for(2ms);
        } while (w.engine.subsystem<BackgroundJobs>().pending() > 0 && n < 2000);
        // An answer may come in just as the loop ends; this frame lets the component act on it
        // before the test looks.
        w.step();
        return n;
    }

    // Reads the cloth's own switch, so the state of its parents plays no part.
    [[nodiscard]] bool shown() const { return cloth->object().activeSelf(); }
    [[nodiscard]] std::string texture() const { return cloth->material->texture("_MainTex")->name; }
};

TEST_F(FlagWorld, TheServiceAnswerDecidesTheFlag) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool shown;
        std::string texture;
        int idFlag;
        bool urlError;
    };
    const Case cases[] = {
        {"capitals match the lower-case image", 200, R"({"ip":"1.2.3.4","country":"JAPAN"})", true, "japan", 1, false},
        {"several words", 200, R"({"country":"United States"})", true, "united states", 3, false},
        {"an image named with capitals is never found", 200, R"({"country":"Brazil"})", true, "authored", kUntouched,
         false},
        {"a country without a flag", 200, R"({"country":"Atlantis"})", true, "authored", kUntouched, false},
        {"a record without country", 200, R"({"city":"Oslo"})", true, "authored", kUntouched, false},
        {"a country that is not a text", 200, R"({"country":7})", true, "authored", kUntouched, false},
        {"garbage", 200, "<html>hello</html>", true, "default", 0, true},
        {"a JSON array", 200, R"(["japan"])", true, "default", 0, true},
        {"deep nesting", 200, std::string(60000, '['), true, "default", 0, true},
        {"a server error", 500, R"({"country":"Japan"})", true, "default", 0, true},
        {"a huge body", 200, R"({"country":"Japan","pad":")" + std::string(70000, 'x') + "\"}", true, "default", 0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.engine.log().clear();
        answer(c.status, c.body);
        build(s.url("/where"));
        EXPECT_FALSE(shown()) << "hidden until the answer";
        settle();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(texture(), c.texture);
        EXPECT_EQ(player->idFlag, c.idFlag);
        // A failed lookup is one warning, which the default log shows; a good one says nothing.
        const auto& lines = w.engine.log().lines();
        const auto urlErrors = std::count_if(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.level == LogLevel::Warning && l.text.find("URL ERROR") != std::string::npos;
        });
        EXPECT_EQ(urlErrors, c.urlError ? 1 : 0);
        EXPECT_EQ(w.logged("URL ERROR"), c.urlError);
        if (c.status == 200 && c.body.size() < 1000) EXPECT_EQ(flag->json, c.body);
        flagObject->destroy();
        player->object().destroy();
        w.step();
    }
}

// A refused connection must end just as a timeout or a status 500 does: default picture, id 0 and
// the error in the log.
TEST_F(FlagWorld, NoServerGivesTheDefaultFlag) {
    // Started only to be given a real port, then stopped before the request is made, so the URL is
    // well formed but leads nowhere.
    LocalServer gone;
    ASSERT_TRUE(gone.start());
    const std::string url = gone.url("/where");
    gone.stop(); // the port is free again and nobody answers on it
    build(url);
    settle();
    EXPECT_TRUE(shown());
    EXPECT_EQ(texture(), "default");
    EXPECT_EQ(player->idFlag, 0);
    EXPECT_TRUE(w.logged("URL ERROR"));
}

// A component that counts the frames it is stepped.
struct FrameCounter : Component {
    int frames = 0;
    void update() override { ++frames; }
};

// The reply takes 3 seconds and the request gives up after one, so the late country must not reach
// the flag. The counter shows that the frames went on in the meantime.
TEST_F(FlagWorld, ASlowServerGivesTheDefaultFlagAndTheGameRunsMeanwhile) {
    answer(200, R"({"country":"Japan"})", 3000ms);
    auto& counter = w.create("Counter").addComponent<FrameCounter>();
    build(s.url("/where"));
    const int frames = settle();
    // At 2 ms of sleep per frame, one second leaves room for a few hundred frames. Twenty is low
    // enough for a slow machine, yet a request that blocked the frame would let through far fewer.
    EXPECT_GT(frames, 20);
    // The counter exists before settle() begins, and settle() steps one frame more than it
    // returns, so the counter can't fall below that number.
    EXPECT_GE(counter.frames, frames) << "every frame ran in full while the request waited";
    EXPECT_TRUE(shown());
    EXPECT_EQ(texture(), "default");
    EXPECT_EQ(player->idFlag, 0);
    EXPECT_TRUE(w.logged("URL ERROR"));
}

TEST_F(FlagWorld, EnablingTheFlagAgainAsksAgain) {
    answer(200, R"({"country":"Japan"})");
    build(s.url("/where"));
    settle();
    ASSERT_EQ(texture(), "japan");
    flagObject->setActive(false);
    flagObject->setActive(true);
    // The cloth is hidden again at once although it already carries the right picture, because a
    // new answer is awaited.
    EXPECT_FALSE(shown());
    settle();
    EXPECT_TRUE(shown());
    // One request comes from the enabling in build() and one from the enabling here. The wake-up
    // inside build(), before the URL was set, has sent none.
    EXPECT_EQ(hits.load(), 2);
}

// The key is matched with its case, so "Country" counts as missing. A missing key still gives a
// record, with an empty country, while text that is no complete JSON object gives no record at
// all: empty, without its closing brace, or a bare string.
TEST(PlayerInfoAds, ReadsTheCountryByName) {
    EXPECT_EQ(PlayerInfoAds::CreateFromJSON(R"({"country":"Japan","region":"Tokyo"})")->country, "Japan");
    EXPECT_EQ(PlayerInfoAds::CreateFromJSON(R"({"Country":"Japan"})")->country, "");
    EXPECT_EQ(PlayerInfoAds::CreateFromJSON("{}")->country, "");
    EXPECT_FALSE(PlayerInfoAds::CreateFromJSON("").has_value());
    EXPECT_FALSE(PlayerInfoAds::CreateFromJSON(R"({"country":"Japan")").has_value());
    EXPECT_FALSE(PlayerInfoAds::CreateFromJSON(R"("Japan")").has_value());
}

// --- Without a service: the locale --------------------------------------------------------------------

class Environment {
public:
    Environment() {
        // An unset variable is remembered as nullopt and not as an empty text, so the destructor
        // can remove it again instead of leaving it set to nothing.
        for (const char* n : kNames)
            saved_.emplace_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    }
    // Puts each variable back by its position in kNames, which works because the constructor
    // filled saved_ in that same order.
    ~Environment() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }
    // An empty value removes the variable, so the tables below can write "" for "not set".
    static void set(const char* name, const std::string& value) {
        if (value.empty()) ::unsetenv(name);
        else ::setenv(name, value.c_str(), 1);
    }
    // Only the variables named here are restored. A test that changes another one has to add it to
    // this list.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "PLANKWAY_LOCATION_URL"};

private:
    // One entry for each name in kNames, in the same order.
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(FlagWorld, WithoutAServiceTheLocaleTerritoryPicksTheFlag) {
    Environment env;
    // The game's own flags, as the profile loads them.
    auto images = w.engine.resources().images("flag");
    // Replaces the four small pictures from SetUp, which lack most of the countries asked for
    // below.
    useFlags(images);
    struct Case {
        std::string lcAll, lcMessages, lang;
        std::string flag;
    };
    // The first variable that is set decides, in the order LC_ALL, LC_MESSAGES, LANG. Within it
    // the territory after the underscore counts and not the language: de_AT gives austria, not
    // germany. Lower case is accepted, as en_us shows, and an encoding after the dot or a modifier
    // after the @ is ignored.
    const Case cases[] = {
        {"", "", "ja_JP.UTF-8", "japan"},
        {"", "", "ko_KR.eucKR", "south korea"},
        {"", "", "de_AT@euro", "austria"},
        {"", "", "en_us", "united states"},
        {"", "en_GB.UTF-8", "de_DE.UTF-8", "united kingdom"}, // messages before the general language
        {"pt_BR.UTF-8", "en_GB.UTF-8", "C", "brazil"},        // LC_ALL before everything
        {"", "", "C", "default"},
        {"", "", "C.UTF-8", "default"},
        {"", "", "POSIX", "default"},
        {"", "", "", "default"},
        {"", "", "fr", "default"},           // a language without a territory
        {"", "", "es_419.UTF-8", "default"}, // a region, not a country
        {"", "", "xx_ZZ.UTF-8", "default"},  // a territory we have no flag for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcAll + " / " + c.lcMessages + " / " + c.lang);
        Environment::set("LC_ALL", c.lcAll);
        Environment::set("LC_MESSAGES", c.lcMessages);
        Environment::set("LANG", c.lang);
        build("");
        // There is no request to wait for, so two frames do. settle() would not fit here: it asks
        // the engine for the BackgroundJobs subsystem, and this test ends by checking that none
        // exists.
        w.step(2);
        EXPECT_TRUE(shown());
        EXPECT_EQ(texture(), c.flag);
        // The position of a picture in the loaded set is not fixed by this test, so the id is
        // turned back into a name instead of being compared with a number.
        EXPECT_EQ(infoPlayer::listStrFlag.at(static_cast<std::size_t>(player->idFlag)), c.flag);
        flagObject->destroy();
        player->object().destroy();
        w.step();
    }
    // Nobody was asked where the player is.
    EXPECT_EQ(w.engine.findSubsystem<BackgroundJobs>(), nullptr);
    EXPECT_FALSE(w.logged("URL ERROR"));
}

TEST(LocationSetting, EmptyByDefaultAndTakenFromTheEnvironment) {
    const char* before = std::getenv("PLANKWAY_LOCATION_URL");
    // Copied at once, since the text getenv points to may change with the setenv and unsetenv
    // calls below.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::unsetenv("PLANKWAY_LOCATION_URL");
    EXPECT_EQ(content::locationUrl(), "");
    ::setenv("PLANKWAY_LOCATION_URL", "https://where.example/json", 1);
    // Two different answers within one process: the setting is read on each call and not
    // remembered from the first.
    EXPECT_EQ(content::locationUrl(), "https://where.example/json");
    if (saved) ::setenv("PLANKWAY_LOCATION_URL", saved->c_str(), 1);
    else ::unsetenv("PLANKWAY_LOCATION_URL");
}

TEST(LocationSetting, EveryTerritoryNamesOneOfOurFlags) {
    WorldFixture w;
    std::vector<std::string> names;
    for (auto& img : w.engine.resources().images("flag")) names.push_back(img->name);
    for (const auto& [territory, flag] : content::territoryFlags()) {
        EXPECT_EQ(territory.size(), 2u) << territory;
        EXPECT_NE(std::find(names.begin(), names.end(), flag), names.end()) << territory << " -> " << flag;
    }
    // The one picture more is the default, which belongs to no territory.
    EXPECT_EQ(content::territoryFlags().size() + 1, names.size()) << "every country flag has its territory";
}

// --- In the game: the racer's flag on the rank board ---------------------------------------------------

// The flag the player's row of the rank board shows once the racer has written it.
std::string boardFlag(PlayScene& g) {
    // Writes the rank anew before reading it, so the row reflects the racer's present flag. The
    // row read is the first child of the board's list.
    g.racer()->setRank();
    Transform* board = loadLevel::Instance->listRank.get();
    auto* item = board->child(0)->object().getComponent<ItemRank>();
    return item->imgFlag->sprite->name;
}

TEST(FlagInTheGame, TheRankBoardShowsTheLocaleFlag) {
    Environment env;
    ::unsetenv("PLANKWAY_LOCATION_URL");
    Environment::set("LC_ALL", "");
    Environment::set("LC_MESSAGES", "");
    Environment::set("LANG", "de_DE.UTF-8");
    // Built only now, because the flag chooses its picture while the scene comes up and needs the
    // variables in place by then.
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    EXPECT_EQ(boardFlag(g), "germany");
}

TEST(FlagInTheGame, WithoutNetworkTheRankBoardShowsTheDefaultFlag) {
    Environment env;
    LocalServer gone;
    ASSERT_TRUE(gone.start());
    ::setenv("PLANKWAY_LOCATION_URL", gone.url("/where").c_str(), 1);
    gone.stop();
    Environment::set("LANG", "de_DE.UTF-8"); // a service is set: the locale is not asked
    PlayScene g;
    ASSERT_TRUE(g.lobbyReady);
    // The failure arrives from a background request at no fixed frame, so the log line is awaited,
    // for at most 2000 frames with a millisecond of real time each.
    for (int i = 0; i < 2000 && !g.w.logged("URL ERROR"); ++i) {
        g.w.step();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(g.w.logged("URL ERROR"));
    // The locale alone would have given "germany", so "default" shows that a set service is not
    // replaced by the locale when it fails.
    EXPECT_EQ(boardFlag(g), "default");
}

} // namespace
