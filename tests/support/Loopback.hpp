#pragma once
// Loopback servers for the HTTP tests: a cpp-httplib server on 127.0.0.1 at a free port, run on
// its own thread, and a raw one-shot socket server that answers with bytes the test gives
// (a body cut short) and keeps the request head it read. Both stop and join in their
// destructors.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/App.hpp"

#ifdef SKYHOPPER_HAVE_HTTPLIB
#include <httplib.h>

namespace testing_support {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    httplib::Server& server() { return server_; }
    // Starts listening; routes must be set before.
    void start();
    int port() const { return port_; }
    // `host` names this machine: "127.0.0.1", "localhost".
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A loopback server answering every GET under `pattern` (a path regular expression) with one
// document, whose status and body the test changes between requests; it keeps the paths asked.
class DocumentServer {
public:
    explicit DocumentServer(const std::string& pattern = R"(/.*)");
    void answer(int status, std::string body);
    std::vector<std::string> requests() const;
    std::string url(const std::string& path) const { return srv_.url(path); }

private:
    LoopbackServer srv_;
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    std::vector<std::string> paths_;
};

}  // namespace testing_support
#endif

namespace testing_support {

// Accepts one connection on 127.0.0.1, reads the request head, writes `reply` and closes.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string reply);
    ~RawReplyServer();
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The request line and header lines as they came, up to the blank line.
    std::string requestHead() const;

private:
    mutable std::mutex mutex_;
    std::string head_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A bound, never-listening socket: connecting to its port is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A listening socket that never accepts: connections are made and requests sent, but no answer
// ever comes.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Runs frames, yielding to the HTTP workers between them, until `done` or `maxFrames` frames.
bool runFramesUntil(engine::App& app, const std::function<bool()>& done, long maxFrames = 5'000'000);

}  // namespace testing_support
