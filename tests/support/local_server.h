#pragma once
// A web server on the loopback for the tests of web requests: 127.0.0.1 on a port the system picks, up for
// the life of the object. Handlers go on `server` before start().
//
//   LocalServer s;
//   s.server.Get("/where", [](const httplib::Request&, httplib::Response& r) { r.set_content("{}",
//   "application/json"); }); s.start(); WebRequest::get(s.url("/where"));
//
// A slow handler waits with slowFor(), which gives up as soon as the server is going down, so no test ever
// waits for a handler's full delay.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace pw::test {

class LocalServer {
public:
    LocalServer() = default;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer() { stop(); }

    // Binds and starts answering; false when no port could be had.
    bool start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() only reaches a server that is running: wait for it (bounded), or a stop could be missed.
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return server.is_running();
    }
    void stop() {
        stopping_ = true;
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Sleeps up to `limit` in small steps, ending early when the server stops.
    void slowFor(std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!stopping_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    httplib::Server server;

private:
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace pw::test
