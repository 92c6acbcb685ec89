/*
 * Gives a test's network client a peer on the loopback address that behaves in one chosen way: a
 * set HTTP answer, raw bytes, a refused connection or silence. Replies come from background
 * threads while the test steps the app with runFramesUntil, so the recorded requests and the
 * settable answer are guarded by a mutex.
 */
#include "tests/support/Loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

#ifdef SKYHOPPER_HAVE_HTTPLIB
LoopbackServer::LoopbackServer() = default;

void LoopbackServer::start() {
    // Binding happens before the thread starts, so the port is known once start() returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: no port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only works once the loop runs; wait for it, bounded.
    for (long i = 0; i < 50'000'000 && !server_.is_running(); ++i) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    // Not joinable when start() was never called or found no port; there is then nothing to stop.
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

DocumentServer::DocumentServer(const std::string& pattern) {
    // The handler runs on the server's side while the test may be changing the answer or reading
    // the paths, hence the lock. It is registered before the server starts.
    srv_.server().Get(pattern, [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        paths_.push_back(req.path);
        res.status = status_;
        res.set_content(body_, "application/json");
    });
    srv_.start();
}

void DocumentServer::answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
}

std::vector<std::string> DocumentServer::requests() const {
    std::lock_guard lock(mutex_);
    return paths_;
}
#endif

namespace {
// Port 0 lets the system pick a free port, which is then read back from the socket. The socket is
// bound but not listening; the caller decides that and owns the descriptor.
int boundLoopbackSocket(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind failed");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}
}  // namespace

RawReplyServer::RawReplyServer(std::string reply) {
    listenFd_ = boundLoopbackSocket(&port_);
    ::listen(listenFd_, 1);
    // Serves a single connection and then ends.
    thread_ = std::thread([this, fd = listenFd_, reply = std::move(reply)] {
        int c = ::accept(fd, nullptr, nullptr);
        if (c < 0) return;
        std::string head;
        char buf[1024];
        // The blank line may be split between two reads, so the search covers all that has
        // arrived.
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            auto end = head.find("\r\n\r\n");
            // Adding 2 keeps the line end of the last header and drops the blank line.
            head_ = end == std::string::npos ? head : head.substr(0, end + 2);
        }
        const char* p = reply.data();
        std::size_t left = reply.size();
        while (left > 0) {
            // A write may take only part of the data, so the loop goes on from where it stopped.
            ssize_t w = ::write(c, p, left);
            if (w <= 0) break;
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    });
}

RawReplyServer::~RawReplyServer() {
    ::shutdown(listenFd_, SHUT_RDWR);  // wakes an accept() still waiting
    // Joined before the descriptor is closed, so that the thread never uses a number the system
    // has given to another file.
    thread_.join();
    ::close(listenFd_);
}

std::string RawReplyServer::requestHead() const {
    std::lock_guard lock(mutex_);
    return head_;
}

// Without a listen() call, connections are refused, while the bound socket keeps the port from
// being taken by others.
RefusingPort::RefusingPort() { fd_ = boundLoopbackSocket(&port_); }
RefusingPort::~RefusingPort() { ::close(fd_); }

// The system completes connections for a listening socket, but nothing accepts them here, so a
// client connects and gets no reply.
SilentPort::SilentPort() {
    fd_ = boundLoopbackSocket(&port_);
    ::listen(fd_, 128);
}
SilentPort::~SilentPort() { ::close(fd_); }

// The condition is tested before each frame, so none runs if it already holds, and once more after
// the last.
bool runFramesUntil(engine::App& app, const std::function<bool()>& done, long maxFrames) {
    for (long i = 0; i < maxFrames && !done(); ++i) {
        app.runtime().advanceFrames(1);
        std::this_thread::yield();
    }
    return done();
}

}  // namespace testing_support
