// Web requests against a server on the loopback: what comes back, what is refused, and that the frames go
// on while a request is under way.
#include "platform/services/background_jobs.h"
#include "platform/services/web_request.h"
#include "tests/support/local_server.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <thread>

using namespace pw;
using namespace pw::test;
using namespace std::chrono_literals;

namespace {

// A short timeout keeps the slow cases quick; the game's own 5 s is checked separately.
constexpr float kTestTimeout = 1.0f;

struct WebWorld : ::testing::Test {
    WorldFixture w;
    LocalServer s;
    void SetUp() override {
        w.engine.subsystem<WebRequests>().settings.timeoutSeconds = kTestTimeout;
        s.server.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("{\"country\":\"Japan\"}", "application/json");
        });
        s.server.Get("/error", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content("oops", "text/plain");
        });
        s.server.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        s.server.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(100 * 1024, 'x'), "text/plain");
        });
        s.server.Get("/exact", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        // No length given: the cap must hold while the body streams in.
        s.server.Get("/endless", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                static const std::string chunk(8192, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        s.server.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            s.slowFor(3s);
            r.set_content("{}", "application/json");
        });
        s.server.Get("/hop", [this](const httplib::Request&, httplib::Response& r) { r.set_redirect(s.url("/ok")); });
        s.server.Get("/to-file",
                     [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
        ASSERT_TRUE(s.start());
    }

    // Steps frames until the request is done (bounded); `frames` counts the frames it took.
    WebResponse fetch(const std::string& url, int* frames = nullptr) {
        WebRequest req = WebRequest::get(url);
        int n = 0;
        while (!req.isDone() && n < 2000) {
            w.step();
            ++n;
            std::this_thread::sleep_for(2ms);
        }
        if (frames) *frames = n;
        return req.response();
    }
};

TEST_F(WebWorld, AnswersAndFailuresComeBackOnTheMainThread) {
    struct Case {
        std::string path;
        bool ok;
        std::string errorPart;
    };
    const Case cases[] = {
        {"/ok", true, ""},
        {"/hop", true, ""},   // a redirect within the web is followed
        {"/exact", true, ""}, // exactly the cap is still an answer
        {"/error", false, "HTTP status 500"},
        {"/missing", false, "HTTP status 404"},
        {"/huge", false, "larger than 65536 bytes"},
        {"/endless", false, "larger than 65536 bytes"},
        {"/to-file", false, ""}, // a redirect out of the web is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const WebResponse r = fetch(s.url(c.path));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) EXPECT_FALSE(r.text.empty());
        else {
            EXPECT_TRUE(r.text.empty());
            EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        }
    }
    EXPECT_EQ(fetch(s.url("/ok")).text, "{\"country\":\"Japan\"}");
}

TEST_F(WebWorld, OnlyWebAddressesAreAsked) {
    for (const std::string url :
         {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "not a url"}) {
        SCOPED_TRACE(url);
        const WebResponse r = fetch(url);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.text.empty());
    }
}

TEST_F(WebWorld, NoServerIsAFailure) {
    LocalServer gone;
    ASSERT_TRUE(gone.start());
    const std::string url = gone.url("/ok");
    gone.stop(); // the port is free again and nobody answers on it
    const WebResponse r = fetch(url);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(WebWorld, ASlowServerTimesOutWhileTheFramesGoOn) {
    int frames = 0;
    const WebResponse r = fetch(s.url("/slow"), &frames);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // Every one of these frames returned while the request was still under way.
    EXPECT_GT(frames, 20);
    EXPECT_EQ(w.engine.time().frameCount, static_cast<std::uint64_t>(frames));
}

TEST_F(WebWorld, TheAnswerWaitsForAFrame) {
    WebRequest req = WebRequest::get(s.url("/ok"));
    // However fast the worker is, the answer is only taken in at the start of a frame.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(req.isDone());
    EXPECT_EQ(w.engine.subsystem<BackgroundJobs>().pending(), 1u);
    for (int i = 0; i < 2000 && !req.isDone(); ++i) {
        w.step();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(req.isDone());
    EXPECT_EQ(w.engine.subsystem<BackgroundJobs>().pending(), 0u);
}

TEST(WebSettings, TheGameWaitsFiveSecondsForAtMost64KB) {
    WorldFixture w;
    const WebSettings& s = w.engine.subsystem<WebRequests>().settings;
    EXPECT_FLOAT_EQ(s.timeoutSeconds, 5.0f);
    EXPECT_EQ(s.maxBytes, 64u * 1024u);
}

} // namespace

// The web library is opened by the first request and not at start, so a run that never asks the web pays
// nothing for it. Checked in a process of its own, where no earlier test has made a request.
TEST(WebRequestDeathTest, TheWebLibraryIsOpenedByTheFirstRequestNotAtStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto loaded = [] {
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if (dlopen(name, RTLD_NOW | RTLD_NOLOAD)) return true;
        return false;
    };
    EXPECT_EXIT(
        {
            const bool atStart = loaded();
            WebSettings quick;
            quick.timeoutSeconds = 0.2f;
            (void)WebRequest::perform("http://127.0.0.1:9/", quick, [] { return false; });
            std::exit(!atStart && loaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
