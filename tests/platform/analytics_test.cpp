// The local analytics client: its dependency check on a worker, and the bounded, rotated events file.
#include "platform/services/analytics.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace pw;
using namespace pw::test;
namespace fs = std::filesystem;

namespace {

// Clears leftovers but does not create the folder, so a test can see the check make it. Test name
// and process id keep runs apart.
fs::path freshDir(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("plankway-analytics-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

// Gives an empty list when the file cannot be opened. A line that is not whole JSON makes parse
// throw, which fails the test, so this also checks that no line is broken.
std::vector<nlohmann::json> readLines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Gives each test its own world and folder. The client is a reference into w, so w has to be
// declared first.
struct AnalyticsWorld : ::testing::Test {
    WorldFixture w;
    AnalyticsClient& client = w.engine.subsystem<AnalyticsClient>();
    fs::path dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    void TearDown() override { fs::remove_all(dir); }

    // Runs the check to its answer (bounded) and returns it.
    std::optional<DependencyStatus> check() {
        // Stays empty when no answer arrives within 1000 frames. An empty optional equals no
        // status, so the caller's comparison then fails instead of hanging.
        std::optional<DependencyStatus> got;
        client.checkAndFixDependencies([&](DependencyStatus s) { got = s; });
        for (int i = 0; i < 1000 && !got; ++i) {
            // The answer is delivered by a frame, so waiting alone would never bring it; the short
            // sleep gives the worker time between frames.
            w.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
};

TEST_F(AnalyticsWorld, TheCheckMakesTheFolderOrSaysWhyNot) {
    fs::create_directories(dir);
    std::ofstream(dir / "a-file") << "x";
    struct Case {
        fs::path folder;
        DependencyStatus status;
    };
    // A regular file stands where a folder is needed, first as the parent and then as the folder
    // itself. Both give the permission status, while an empty path counts as missing.
    const Case cases[] = {
        {dir / "new" / "profile", DependencyStatus::Available}, // made on the way
        {dir / "a-file" / "profile", DependencyStatus::UnavailablePermission},
        {dir / "a-file", DependencyStatus::UnavailablePermission},
        {"", DependencyStatus::UnavailableMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        client.setFolder(c.folder);
        EXPECT_EQ(check(), c.status);
    }
    // No event has been logged yet, so a passed check already leaves the events file in place.
    EXPECT_TRUE(fs::exists(dir / "new" / "profile" / AnalyticsClient::kFileName));
}

TEST_F(AnalyticsWorld, TheCheckAnswersOnTheMainThreadInALaterFrame) {
    client.setFolder(dir);
    std::thread::id answeredOn;
    bool answered = false;
    client.checkAndFixDependencies([&](DependencyStatus) {
        answered = true;
        answeredOn = std::this_thread::get_id();
    });
    // Time enough for the worker to finish while no frame runs. The answer must still wait for a
    // step.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(answered) << "never inside the call, never between frames";
    for (int i = 0; i < 1000 && !answered; ++i) w.step();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

TEST_F(AnalyticsWorld, EventsAreLinesOnlyWhileCollectionIsOn) {
    client.setFolder(dir);
    ASSERT_EQ(check(), DependencyStatus::Available);
    // Set before the events, because each line carries the clock's time.
    w.setClock({2026, 12, 24, 9, 30, 5});
    // The check has answered and collection is off, so this event is dropped and not held for
    // later: level 1 is absent from the file.
    Analytics::logEvent("race_start", {{"level", 1}});
    client.setCollectionEnabled(true);
    Analytics::logEvent("race_start", {{"level", 2}});
    Analytics::logEvent("race_finish", {{"place", 1}, {"coins", 40}});
    // The bytes 0xff and 0xfe never occur in valid UTF-8. The event must still become a line that
    // parses.
    Analytics::logEvent("odd", {{"text", std::string("\xff\xfe broken")}});
    client.setCollectionEnabled(false);
    Analytics::logEvent("race_start", {{"level", 3}});

    const auto lines = readLines(client.file());
    ASSERT_EQ(lines.size(), 3u);
    // Compares the whole object, so an extra field would fail as well; key order does not matter.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time":"2026-12-24 09:30:05","event":"race_start","level":2})"));
    EXPECT_EQ(lines[1]["event"], "race_finish");
    EXPECT_EQ(lines[1]["place"], 1);
    EXPECT_EQ(lines[1]["coins"], 40);
    EXPECT_EQ(lines[2]["event"], "odd");
    // Only the owner may read or write the file. The mask leaves out bits that are not
    // permissions.
    EXPECT_EQ(fs::status(client.file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The game starts its check at start-up and turns collection on in the answer: a race that begins before the
// worker answers keeps its events, in order, and a check that finds no folder writes none of them.
TEST_F(AnalyticsWorld, EventsLoggedWhileTheCheckIsOnItsWayAreWrittenOnceCollectionIsOn) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a folder" : "no folder");
        fs::create_directories(dir);
        std::ofstream(dir / "a-file") << "x";
        client.setFolder(writable ? dir / "profile" : dir / "a-file" / "profile");
        // The count runs on over both rounds, so the round without a folder is compared with its
        // value at the start.
        const std::size_t before = client.eventsWritten();
        bool answered = false;
        client.checkAndFixDependencies([&](DependencyStatus) {
            answered = true;
            // Turned on inside the answer, whatever the status. That is the moment the held events
            // are written, if there is a file to take them.
            client.setCollectionEnabled(true);
        });
        Analytics::logEvent("race_start", {{"level", 1}});
        // With race_start, kMaxHeld + 6 events are logged before any frame runs. The first
        // kMaxHeld are kept and the last six coins are lost.
        for (std::size_t i = 0; i < AnalyticsClient::kMaxHeld + 5; ++i) Analytics::logEvent("coin", {{"n", i}});
        for (int i = 0; i < 1000 && !answered; ++i) {
            w.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(answered);
        Analytics::logEvent("race_finish", {{"place", 1}});
        if (!writable) {
            EXPECT_EQ(client.eventsWritten(), before);
            continue;
        }
        const auto lines = readLines(client.file());
        ASSERT_EQ(lines.size(), AnalyticsClient::kMaxHeld + 1) << "the held ones, as many as are kept, then the next";
        EXPECT_EQ(lines.front()["event"], "race_start");
        EXPECT_EQ(lines[AnalyticsClient::kMaxHeld - 1]["n"], AnalyticsClient::kMaxHeld - 2);
        EXPECT_EQ(lines.back()["event"], "race_finish");
        // Collection goes off and the folder goes away, so the second round starts from the same
        // state as the first.
        client.setCollectionEnabled(false);
        fs::remove_all(dir);
    }
}

TEST_F(AnalyticsWorld, TheFileIsBoundedAndRotated) {
    client.setFolder(dir);
    client.setMaxBytes(600);
    ASSERT_EQ(check(), DependencyStatus::Available);
    client.setCollectionEnabled(true);
    // A line with a three-digit level takes at least 64 bytes with its newline, so 600 bytes hold
    // nine at most. The 300 events therefore force many rotations, and the two files keep only the
    // latest few.
    for (int i = 0; i < 300; ++i) Analytics::logEvent("race_start", {{"level", i}});

    EXPECT_LE(fs::file_size(client.file()), 600u);
    EXPECT_LE(fs::file_size(client.olderFile()), 600u);
    // The older file then the current one: an unbroken run of the latest events, newest last.
    auto lines = readLines(client.olderFile());
    for (auto& l : readLines(client.file())) lines.push_back(l);
    // Guards the loop below, which would pass without checking anything on an empty or one-line
    // list.
    ASSERT_GT(lines.size(), 5u);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["level"].get<int>(), lines[i - 1]["level"].get<int>() + 1);
    EXPECT_EQ(lines.back()["level"], 299);
    // Counts each event written, including those whose file has since been rotated away.
    EXPECT_EQ(client.eventsWritten(), 300u);
}

// A file cut off inside its last line keeps that line to itself: the next event is a whole line of its own.
TEST_F(AnalyticsWorld, AnEventAfterACutOffLineStartsALineOfItsOwn) {
    client.setFolder(dir);
    ASSERT_EQ(check(), DependencyStatus::Available);
    client.setCollectionEnabled(true);
    // Opened without append, so this replaces the file's content with half a line and no newline.
    // The stream is a temporary and closes at the end of the statement, before the next event is
    // written.
    std::ofstream(client.file(), std::ios::binary) << R"({"event":"race_start","lev)";
    Analytics::logEvent("race_finish", {{"place", 2}});
    Analytics::logEvent("race_start", {{"level", 3}});

    std::ifstream in(client.file());
    // Read as raw text, because readLines() would throw on the cut-off line.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"event":"race_start","lev)");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["place"], 2);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["level"], 3);
}

// A link in the file's place is not followed: the file it points at is left as it was.
TEST_F(AnalyticsWorld, ALinkInTheFilesPlaceIsNotFollowed) {
    fs::create_directories(dir);
    const fs::path target = dir / "someone-elses.txt";
    std::ofstream(target) << "theirs\n";
    // The link is in place before the check runs, so it is the check that meets it and refuses the
    // folder.
    fs::create_symlink(target, dir / AnalyticsClient::kFileName);
    client.setFolder(dir);
    EXPECT_EQ(check(), DependencyStatus::UnavailablePermission);
    // Collection is turned on despite the refusal, to show that logging does not write through the
    // link either.
    client.setCollectionEnabled(true);
    Analytics::logEvent("race_start", {{"level", 1}});
    EXPECT_EQ(client.eventsWritten(), 0u);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs\n");
}

TEST_F(AnalyticsWorld, AFolderGoneAfterTheCheckLosesEventsNotTheGame) {
    client.setFolder(dir / "profile");
    ASSERT_EQ(check(), DependencyStatus::Available);
    client.setCollectionEnabled(true);
    // The checked folder is removed and a regular file takes its parent's place, so the client can
    // neither write nor make the folder again.
    fs::remove_all(dir);
    std::ofstream(dir) << "now a file"; // and nothing can be made under it
    for (int i = 0; i < 3; ++i) Analytics::logEvent("race_start", {{"level", i}});
    EXPECT_EQ(client.eventsWritten(), 0u);
    int warnings = 0;
    // Adds 1 for each warning whose text begins with the phrase. Three events fail, yet the sum
    // must be 1.
    for (auto& l : w.engine.log().lines())
        warnings += l.level == LogLevel::Warning && l.text.find("analytics: cannot write") == 0;
    EXPECT_EQ(warnings, 1) << "one warning, not one per event";
    fs::remove(dir);
}

} // namespace
