#include "platform/services/web_request.h"

#include "platform/services/background_jobs.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

namespace pw {

struct WebRequest::State {
    std::atomic<bool> cancel{false};
    WebResponse fromWorker; // written by the worker; read on the main thread only after it has finished
    WebResponse response;   // main thread
    bool done = false;      // main thread
};

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool tooLarge = false;
    const std::function<bool()>* shouldStop = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.body.size() + n > t.cap) {
        t.tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t.body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    return t.shouldStop && *t.shouldStop && (*t.shouldStop)() ? 1 : 0;
}

} // namespace

WebResponse WebRequest::perform(const std::string& url, const WebSettings& settings,
                                const std::function<bool()>& shouldStop) {
    globalInit();
    WebResponse r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot start a web request";
        return r;
    }
    Transfer t;
    t.cap = settings.maxBytes;
    t.shouldStop = &shouldStop;
    char errorText[CURL_ERROR_SIZE] = {};
    const long ms = static_cast<long>(settings.timeoutSeconds * 1000.0f);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // A worker thread must not let the resolver's timeout signal reach the game.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The address comes from the environment: only web schemes, never file:// or the like, redirects too.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms > 0 ? ms : 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms > 0 ? ms : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "plankway/" PLANKWAY_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);

    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(settings.maxBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.error = "cancelled";
    } else if (code != CURLE_OK) {
        r.error = errorText[0] ? errorText : curl_easy_strerror(code);
    } else if (r.status >= 400) {
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.ok = true;
        r.text = std::move(t.body);
    }
    return r;
}

WebRequest WebRequest::get(const std::string& url) {
    globalInit();
    Engine& e = Engine::current();
    const WebSettings settings = e.subsystem<WebRequests>().settings;
    auto state = std::make_shared<State>();
    e.subsystem<BackgroundJobs>().run(
        [state, url, settings](const std::atomic<bool>& stop) {
            // Either stops the transfer: the handle dropped, or the engine going away.
            state->fromWorker = perform(url, settings, [&] { return stop.load() || state->cancel.load(); });
        },
        [state] {
            state->response = std::move(state->fromWorker);
            state->done = true;
        });
    return WebRequest(std::move(state));
}

WebRequest& WebRequest::operator=(WebRequest&& o) noexcept {
    if (this != &o) {
        cancel();
        state_ = std::move(o.state_);
    }
    return *this;
}

WebRequest::~WebRequest() { cancel(); }

void WebRequest::cancel() noexcept {
    if (state_ && !state_->done) state_->cancel.store(true);
}

bool WebRequest::isDone() const noexcept { return state_ && state_->done; }

const WebResponse& WebRequest::response() const noexcept {
    static const WebResponse none;
    return state_ && state_->done ? state_->response : none;
}

} // namespace pw
