#pragma once
// Web requests: a plain GET whose answer is the body as text, or an error text.
//
//   Routine setFlagCharacter::WaitCreatJson() {
//       WebRequest request = WebRequest::get(url);
//       while (!request.isDone()) co_await nextFrame();   // the frames go on meanwhile
//       if (request.failed()) ... request.error() ... else ... request.text() ...
//   }
//
// The transfer runs on a worker (BackgroundJobs); its outcome becomes visible on the main thread at the
// start of a later frame, so a routine polling isDone() resumes on the main thread. A request is a failure
// when it cannot connect, times out, answers with a status of 400 or more, sends more than the size cap, or
// names anything but an http or https address (redirects included: a redirect to another scheme fails).
// TLS certificates and host names are verified.
//
// Dropping the handle before it is done cancels the transfer: the worker stops at its next progress tick.

#include "platform/core/engine.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace pw {

struct WebSettings {
    float timeoutSeconds = 5.0f;      // the whole transfer, connection included
    std::size_t maxBytes = 64 * 1024; // of the body
};

struct WebResponse {
    bool ok = false;
    long status = 0;   // HTTP status; 0 when none came
    std::string text;  // the body (ok only)
    std::string error; // what went wrong (failures only)
};

// The per-engine settings every request of that engine starts with.
class WebRequests final : public Subsystem {
public:
    explicit WebRequests(Engine&) {}
    WebSettings settings;
};

class WebRequest {
public:
    // Starts a GET of `url` on the current engine, with its WebRequests settings.
    [[nodiscard]] static WebRequest get(const std::string& url);
    // The blocking transfer the worker runs; it gives up when `shouldStop` turns true (checked about once a
    // second and on every chunk received).
    static WebResponse perform(const std::string& url, const WebSettings& settings,
                               const std::function<bool()>& shouldStop = {});

    WebRequest(WebRequest&&) noexcept = default;
    WebRequest& operator=(WebRequest&&) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    [[nodiscard]] bool isDone() const noexcept;
    [[nodiscard]] bool failed() const noexcept { return isDone() && !response().ok; }
    [[nodiscard]] const std::string& text() const noexcept { return response().text; }
    [[nodiscard]] const std::string& error() const noexcept { return response().error; }
    [[nodiscard]] const WebResponse& response() const noexcept;

    struct State;

private:
    explicit WebRequest(std::shared_ptr<State> s) : state_(std::move(s)) {}
    void cancel() noexcept;
    std::shared_ptr<State> state_;
};

} // namespace pw
