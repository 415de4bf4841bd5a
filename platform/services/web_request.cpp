/*
 * Runs an HTTP GET on a background job and hands its outcome to the main thread through a shared
 * State. get() loads libcurl, copies the engine's settings and queues two callables: the first
 * runs the blocking perform() and fills fromWorker, the second moves that into response and sets
 * done. The handle shows a response only once done is set. Dropping or overwriting the handle
 * raises the cancel flag, which perform() polls through shouldStop.
 */
#include "platform/services/web_request.h"

#include "platform/services/background_jobs.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>
#include <utility>

namespace pw {

// Shared by the handle and both job callables, so a worker still running after the handle is
// dropped has somewhere valid to write.
struct WebRequest::State {
    std::atomic<bool> cancel{false};
    WebResponse fromWorker; // written by the worker; read on the main thread only after it has finished
    WebResponse response;   // main thread
    bool done = false;      // main thread
};

namespace {

// The web library and the network stack under it (TLS, Kerberos, LDAP: some 5 MB resident) are loaded by
// the first request, not at start: most runs never ask the web for anything.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    std::string loadError;
};

// F comes from the member's declared type, so the untyped pointer from dlsym gets the signature in
// curl's header.
template <typename F> bool bind(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// The static is initialised once, so a failed load is remembered too: later requests get the same
// loadError without another try.
const Curl& curl() {
    static const Curl api = [] {
        Curl c;
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) {
            const char* why = dlerror();
            c.loadError = std::string("the web library (libcurl) cannot be loaded: ") + (why ? why : "not found");
            return c;
        }
        if (!bind(lib, c.globalInit, "curl_global_init") || !bind(lib, c.init, "curl_easy_init") ||
            !bind(lib, c.setopt, "curl_easy_setopt") || !bind(lib, c.perform, "curl_easy_perform") ||
            !bind(lib, c.getinfo, "curl_easy_getinfo") || !bind(lib, c.cleanup, "curl_easy_cleanup") ||
            !bind(lib, c.strerror, "curl_easy_strerror")) {
            // Drops the pointers already bound, because perform() tests init alone to learn
            // whether the library is usable.
            c = Curl{};
            c.loadError = "the web library (libcurl) lacks the calls the game makes";
            return c;
        }
        c.globalInit(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return api;
}

struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool tooLarge = false;
    const std::function<bool()>* shouldStop = nullptr;
};

// Returning less than n makes curl abort. With a cap of 65536 and 60000 bytes held, a chunk of
// 8000 is refused whole; a body of exactly 65536 passes.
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

// A non-zero result aborts the transfer. The function is tested for emptiness first, since
// perform()'s default shouldStop is empty and calling it would throw.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    return t.shouldStop && *t.shouldStop && (*t.shouldStop)() ? 1 : 0;
}

} // namespace

WebResponse WebRequest::perform(const std::string& url, const WebSettings& settings,
                                const std::function<bool()>& shouldStop) {
    WebResponse r;
    const Curl& api = curl();
    if (!api.init) {
        r.error = api.loadError;
        return r;
    }
    CURL* curl = api.init();
    if (!curl) {
        r.error = "cannot start a web request";
        return r;
    }
    Transfer t;
    t.cap = settings.maxBytes;
    t.shouldStop = &shouldStop;
    char errorText[CURL_ERROR_SIZE] = {};
    const long ms = static_cast<long>(settings.timeoutSeconds * 1000.0f);
    api.setopt(curl, CURLOPT_URL, url.c_str());
    // A worker thread must not let the resolver's timeout signal reach the game.
    api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The address comes from the environment: only web schemes, never file:// or the like, redirects too.
    api.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.setopt(curl, CURLOPT_MAXREDIRS, 3L);
    api.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // To curl a 0 here means no time limit, so a setting that truncates to 0 ms (0.0004 s) becomes
    // 1 ms.
    api.setopt(curl, CURLOPT_TIMEOUT_MS, ms > 0 ? ms : 1L);
    api.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms > 0 ? ms : 1L);
    // Refuses early when the server announces too large a size; onBody catches the answers that
    // announce none.
    api.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBytes));
    api.setopt(curl, CURLOPT_USERAGENT, "plankway/" PLANKWAY_VERSION);
    api.setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    api.setopt(curl, CURLOPT_WRITEDATA, &t);
    api.setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.setopt(curl, CURLOPT_XFERINFODATA, &t);
    api.setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = api.perform(curl);
    // Must precede cleanup, which frees the handle.
    api.getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    api.cleanup(curl);

    // Tested first: a refusal by onBody reaches here as a plain write error, whose text would hide
    // the cause.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(settings.maxBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.error = "cancelled";
    } else if (code != CURLE_OK) {
        r.error = errorText[0] ? errorText : api.strerror(code);
    } else if (r.status >= 400) {
        // Curl counts a 404 as a completed transfer (CURLE_OK), so the status needs its own test;
        // the body is dropped.
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.ok = true;
        r.text = std::move(t.body);
    }
    return r;
}

WebRequest WebRequest::get(const std::string& url) {
    curl(); // loaded here, on the main thread, so two first requests never race to load it
    Engine& e = Engine::current();
    // A copy, so the worker never reads the subsystem and later changes affect only later
    // requests.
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

// Cancels the old transfer before letting go of its state; a defaulted move would leave it running
// with nobody to read it.
WebRequest& WebRequest::operator=(WebRequest&& o) noexcept {
    if (this != &o) {
        cancel();
        state_ = std::move(o.state_);
    }
    return *this;
}

WebRequest::~WebRequest() { cancel(); }

// Only raises a flag and does not wait for the worker. A moved-from handle has no state, so its
// destructor cancels nothing.
void WebRequest::cancel() noexcept {
    if (state_ && !state_->done) state_->cancel.store(true);
}

bool WebRequest::isDone() const noexcept { return state_ && state_->done; }

// Before completion this refers to a shared empty response, so text() and error() can be called at
// any time.
const WebResponse& WebRequest::response() const noexcept {
    static const WebResponse none;
    return state_ && state_->done ? state_->response : none;
}

} // namespace pw
