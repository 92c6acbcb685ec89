// The HTTP service against loopback servers that the tests start; nothing else is reached.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "engine/App.hpp"
#include "engine/platform/Http.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"

#ifdef SKYHOPPER_HAVE_HTTPLIB

namespace {

using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::LoopbackServer;
using testing_support::runFramesUntil;

// Sends one request and runs frames until its response arrives.
std::optional<HttpResponse> fetch(engine::App& app, HttpRequest r) {
    std::optional<HttpResponse> got;
    (void)app.get<Http>().request(std::move(r), [&](const HttpResponse& resp) { got = resp; });
    // The callback runs inside these frames. If the wait gives up first, the result is empty,
    // which is why the callers assert on the optional before they read it.
    runFramesUntil(app, [&] { return got.has_value(); });
    return got;
}

HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

// Holds the requests of a handler until it opens; it opens at the latest when it goes, so it
// must be made after the server it serves (whose stop waits for the handlers).
class Gate {
public:
    // Also covers a test that leaves early through a failed ASSERT: handlers still held here would
    // otherwise keep the server's stop waiting.
    ~Gate() { open(); }
    void open() {
        {
            // The flag changes under the mutex so that a handler cannot read it as closed, miss
            // the notification and then sleep on.
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_);
        // Counted on arrival, before blocking, so a test can wait until a known number of requests
        // is being held.
        ++waited_;
        // The predicate handles spurious wake-ups, and lets a request that comes after the opening
        // pass at once.
        cv_.wait(lock, [&] { return open_; });
    }
    // Requests that came to the gate.
    int waited() {
        std::lock_guard lock(m_);
        return waited_;
    }

private:
    // Guards open_ and waited_, which the server's handler threads share with the test's thread.
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    int waited_ = 0;
};

// Matches the name exactly, case included, and takes the first hit. An empty result can mean a
// missing header as well as an empty value.
std::string header(const HttpResponse& r, const std::string& name) {
    for (const auto& h : r.headers)
        if (h.name == name) return h.value;
    return {};
}

TEST(Http, GetPostAndPutWithHeadersAndBody) {
    LoopbackServer srv;
    srv.server().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        // Sends the request's own header back, so that the answer proves it reached the server.
        res.set_header("X-Seen-Agent", req.get_header_value("X-Client"));
        res.set_content("hello there", "text/plain");
    });
    // Answers with "method|content type|body", so one comparison checks all three, for example
    // "POST|application/x-www-form-urlencoded|a=1&b=two&".
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    };
    srv.server().Post("/echo", echo);
    srv.server().Put("/echo", echo);
    srv.start();
    testing_support::TestApp t;

    HttpRequest g = get(srv.url("/hello"));
    g.headers = {{"X-Client", "skyhopper-test"}};
    auto r = fetch(*t, g);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->isError) << r->response;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->response, "hello there");
    EXPECT_EQ(r->bytesTransferred, 11u);
    EXPECT_EQ(header(*r, "X-Seen-Agent"), "skyhopper-test");

    for (const char* method : {"POST", "PUT"}) {
        HttpRequest p = get(srv.url("/echo"));
        p.method = method;
        p.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "text/html"}};
        p.body = "a=1&b=two&";
        auto e = fetch(*t, p);
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->isError) << e->response;
        EXPECT_EQ(e->response, std::string(method) + "|application/x-www-form-urlencoded|a=1&b=two&");
    }
}

TEST(Http, CompletionIsOneEventOnAFrameOfTheMainThreadNeverInsideTheCall) {
    LoopbackServer srv;
    srv.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    srv.start();
    testing_support::TestApp t;
    auto mainThread = std::this_thread::get_id();
    int calls = 0;
    bool returned = false, onMain = false, inFrame = false, afterReturn = false;
    vl::Value event;
    (void)t->get<Http>().request(get(srv.url("/x")), [&](const HttpResponse& r) {
        ++calls;
        onMain = std::this_thread::get_id() == mainThread;
        inFrame = t->runtime().inFrame();
        // Takes the value of returned at the time of the callback: still false if the service had
        // called back from inside request().
        afterReturn = returned;
        event = r.toEvent();
    });
    returned = true;
    ASSERT_TRUE(runFramesUntil(*t, [&] { return calls > 0; }));
    // The extra frames give a second completion the chance to show up; the count must still be 1
    // after them.
    t->runtime().advanceFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain && inFrame && afterReturn);
    EXPECT_EQ(event.get("name").asString(), "httpResponse");
    EXPECT_FALSE(event.get("isError").truthy());
    EXPECT_EQ(event.get("status").asNumber(), 200);
    EXPECT_EQ(event.get("response").asString(), "{}");
    // The dot steps into a nested record: this reads the field Content-Type of the field headers.
    EXPECT_EQ(event.path("headers.Content-Type").asString(), "application/json");
    EXPECT_EQ(t->get<Http>().pending(), 0u);
}

TEST(Http, NotFoundIsAStatusNotAnError) {
    LoopbackServer srv;
    srv.start();
    testing_support::TestApp t;
    auto r = fetch(*t, get(srv.url("/missing")));
    ASSERT_TRUE(r);
    // For a plain request a complete HTTP answer is a success whatever its status, so callers have
    // to look at status too. A download treats a 404 differently, as the download test shows.
    EXPECT_FALSE(r->isError);
    EXPECT_EQ(r->status, 404);
}

TEST(Http, TimeOutIsAnErrorRecord) {
    testing_support::SilentPort silent;
    testing_support::TestApp t;
    // Under a millisecond is still a time-out (libcurl would read 0 ms as none at all).
    for (double seconds : {0.2, 0.0004}) {
        HttpRequest r = get(silent.url("/slow"));
        // 0.0004 s is 0.4 ms, which cut to whole milliseconds would give 0, so short times have to
        // be rounded up.
        r.timeoutSeconds = seconds;
        auto resp = fetch(*t, r);
        ASSERT_TRUE(resp) << seconds;
        EXPECT_TRUE(resp->isError) << seconds;
        // The first letter is left out so that both "Timed out" and "timed out" match.
        EXPECT_NE(resp->response.find("imed out"), std::string::npos) << resp->response;
    }
}

TEST(Http, ConnectionRefusedIsAnErrorRecord) {
    testing_support::RefusingPort closed;
    testing_support::TestApp t;
    auto r = fetch(*t, get("http://127.0.0.1:" + std::to_string(closed.port()) + "/"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    // No status line was received, so the status stays at 0 and the text in response explains the
    // failure.
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->response.empty());
}

TEST(Http, BodyCutShortIsAnErrorRecord) {
    // The head announces 100 bytes, but "only part" is 9 and then the connection closes, so the
    // transfer ends short.
    testing_support::RawReplyServer srv("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part");
    testing_support::TestApp t;
    auto r = fetch(*t, get(srv.url("/cut")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    // The status line did arrive, so an error can come with status 200; a caller that looks at the
    // status alone would take the partial body for a good one.
    EXPECT_EQ(r->status, 200);
}

TEST(Http, HugeBodyIsAnErrorRecordNotAnAllocation) {
    LoopbackServer srv;
    // 2 MiB, twice the bound of 1 MiB set below. On this route the length is announced, so the
    // excess can be known before the body is read.
    const std::string big(2u << 20, 'x');
    srv.server().Get("/sized", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/octet-stream"); });
    srv.server().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        // No length announced: the bound must hold while the body streams in.
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            static const std::string chunk(64u << 10, 'y');
            // The stream ends at 8 MiB, after 128 chunks of 64 KiB, so a client that ignored the
            // bound would finish and fail the checks instead of reading on without end.
            if (offset >= (8u << 20)) {
                sink.done();
                return true;
            }
            // The result of the write is passed on: false, once the client has hung up, ends the
            // stream.
            return sink.write(chunk.data(), chunk.size());
        });
    });
    srv.start();
    testing_support::TestApp t;
    for (const char* path : {"/sized", "/stream"}) {
        HttpRequest r = get(srv.url(path));
        r.maxResponseBytes = 1u << 20;
        auto resp = fetch(*t, r);
        ASSERT_TRUE(resp) << path;
        EXPECT_TRUE(resp->isError) << path;
        // 1u << 20 is 1048576. Both routes must give the same text, whether the excess was
        // announced or found while reading, and the count must stay within the bound.
        EXPECT_EQ(resp->response, "response larger than 1048576 bytes") << path;
        EXPECT_LE(resp->bytesTransferred, 1u << 20) << path;
    }
}

TEST(Http, DownloadLandsWholeInTheGivenDirectoryOrNotAtAll) {
    LoopbackServer srv;
    srv.server().Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("PNGDATA", "image/png");
    });
    srv.start();
    testing_support::TestApp t;
    // The longest names a directory takes (255 bytes) land too; the second one's temporary
    // name is cut short inside its two-byte characters.
    std::string accented = "x";
    while (accented.size() < 255) accented += "\xc3\xa9";
    // 251 + 4 = 255 for the second name. The third is the "x" plus 127 two-byte letters, 1 + 254 =
    // 255; without the single-byte start the length would step from 254 to 256, which is too long.
    for (const std::string& name : {std::string("pic.png"), std::string(251, 'n') + ".png", accented}) {
        SCOPED_TRACE(name.size());
        HttpRequest r = get(srv.url("/pic.png"));
        r.downloadName = name;
        r.downloadDirectory = engine::Directory::Temporary;
        auto ok = fetch(*t, r);
        ASSERT_TRUE(ok);
        EXPECT_FALSE(ok->isError) << ok->response;
        EXPECT_TRUE(ok->downloaded);
        std::string path = t->files().pathFor(name, engine::Directory::Temporary);
        EXPECT_EQ(engine::Files::read(path).value_or(""), "PNGDATA");
        vl::Value e = ok->toEvent();
        EXPECT_EQ(e.path("response.filename").asString(), name);
        EXPECT_EQ(e.path("response.baseDirectory").asString(), "temporary");
        EXPECT_EQ(e.get("bytesTransferred").asNumber(), 7);
    }
    // Counts everything left in the directory: one file for each of the three names, so a leftover
    // temporary file would raise the number.
    int entries = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(t->files().directory(engine::Directory::Temporary)))
        ++entries;
    EXPECT_EQ(entries, 3);  // no temporary file stays

    // A 404 leaves the earlier file alone and writes nothing.
    std::string path = t->files().pathFor("pic.png", engine::Directory::Temporary);
    HttpRequest missing = get(srv.url("/nothing.png"));
    // Reuses the name of a file that the loop has written, so a download that touched its target
    // before knowing the status would damage it.
    missing.downloadName = "pic.png";
    auto bad = fetch(*t, missing);
    ASSERT_TRUE(bad);
    // Unlike a plain request, a download that ends in a 404 is an error: the app asked for a file
    // and there is none.
    EXPECT_TRUE(bad->isError);
    EXPECT_EQ(bad->status, 404);
    EXPECT_FALSE(bad->downloaded);
    EXPECT_EQ(engine::Files::read(path).value_or(""), "PNGDATA");

    // Every descriptor this process may have is taken: the temporary file cannot be made, and
    // the answer says why.
    HttpRequest r = get(srv.url("/pic.png"));
    r.downloadName = "other.png";
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // open returns the lowest free descriptor number, so every number below it is in use. With 37
    // as that number, a limit of 37 allows 0 to 36: the open ones go on working and a new one
    // fails with EMFILE.
    int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit none = saved;
    // Only the soft limit is lowered. With the hard limit untouched, the process may raise it
    // again without privileges.
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    std::optional<HttpResponse> got;
    (void)t->get<Http>().request(r, [&](const HttpResponse& resp) { got = resp; });
    // The outcome is stored and the limit restored before the assertion, because a failing ASSERT
    // returns from the test and would leave later tests without descriptors.
    const bool answered = runFramesUntil(*t, [&] { return got.has_value(); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(got->isError);
    EXPECT_EQ(got->response, std::string("cannot write the download: ") + std::strerror(EMFILE));
    EXPECT_FALSE(engine::Files::exists(t->files().pathFor("other.png", engine::Directory::Temporary)));
}

TEST(Http, RefusedRequestsAnswerWithAnErrorRecordOnALaterFrame) {
    testing_support::TestApp t;
    struct Case {
        const char* why;
        HttpRequest request;
    };
    std::vector<Case> cases;
    // Each case starts from the same well-formed request and changes only what its tweak sets, so
    // a refusal can be put down to that change. The parameter is auto because each lambda has its
    // own type.
    auto add = [&](const char* why, auto tweak) {
        HttpRequest r = get("http://127.0.0.1:9/x");
        tweak(r);
        cases.push_back({why, r});
    };
    add("method", [](HttpRequest& r) { r.method = "DELETE"; });
    add("scheme", [](HttpRequest& r) { r.url = "file:///etc/passwd"; });
    add("scheme ftp", [](HttpRequest& r) { r.url = "ftp://127.0.0.1/x"; });
    // A line break inside a value would end this header on the wire and begin another one.
    add("header injection", [](HttpRequest& r) { r.headers = {{"X-A", "1\r\nX-Evil: 2"}}; });
    add("header name", [](HttpRequest& r) { r.headers = {{"Bad Name", "1"}}; });
    // The name has to be a plain file name; with a path in it the file would land outside the
    // chosen directory.
    add("path in file name", [](HttpRequest& r) { r.downloadName = "../escape.txt"; });
    add("dot dot", [](HttpRequest& r) { r.downloadName = ".."; });
    // The name is acceptable here; it is the directory that is refused as a target for downloads.
    add("resource directory", [](HttpRequest& r) {
        r.downloadName = "asset.png";
        r.downloadDirectory = engine::Directory::Resource;
    });
    for (auto& c : cases) {
        std::optional<HttpResponse> got;
        (void)t->get<Http>().request(c.request, [&](const HttpResponse& r) { got = r; });
        // Still empty right after the call: even a refusal that can be known at once is delivered
        // on a later frame, so a callback does not run inside its own request().
        EXPECT_FALSE(got) << c.why;
        ASSERT_TRUE(runFramesUntil(*t, [&] { return got.has_value(); })) << c.why;
        EXPECT_TRUE(got->isError) << c.why;
        EXPECT_FALSE(got->response.empty()) << c.why;
        // validate gives the reason for a refusal as text. The same text in the answer shows that
        // the request was turned down by that check and did not fail while connecting.
        EXPECT_EQ(got->response, Http::validate(c.request)) << c.why;  // refused, not tried
    }
    EXPECT_FALSE(engine::Files::exists(t->files().directory(engine::Directory::Temporary) + "/../escape.txt"));
}

TEST(Http, HeadlessRunReachesNothingBeyondTheLoopback) {
    LoopbackServer srv;
    srv.server().Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_content("here", "text/plain"); });
    srv.start();
    testing_support::TestApp t;
    EXPECT_TRUE(t->get<Http>().loopbackOnly());
    // Refused before any packet is sent, and before a name is looked up: an address of the
    // documentation range, and names no resolver is asked about.
    for (const char* url : {"http://192.0.2.1/config.json", "http://example.invalid/config.json",
                            "https://localhost.example.invalid/", "http://localhost./x", "http://[2001:db8::1]/x"}) {
        // Names that merely resemble localhost are refused as well: one that goes on after it, and
        // one with a trailing dot.
        auto r = fetch(*t, get(url));
        ASSERT_TRUE(r) << url;
        EXPECT_TRUE(r->isError) << url;
        EXPECT_EQ(r->response, "network access beyond the loopback interface is off in a headless run") << url;
    }
    // This machine by number or by its own name.
    for (const char* host : {"127.0.0.1", "localhost", "LocalHost"}) {
        // The second argument sets the host in the URL. The mixed-case spelling has to pass too,
        // since host names ignore case.
        auto r = fetch(*t, get(srv.url("/here", host)));
        ASSERT_TRUE(r) << host;
        EXPECT_EQ(r->response, "here") << host;
    }
}

TEST(Http, RedirectsCarryTheGivenHeadersOnlyWithinTheOrigin) {
    LoopbackServer other;
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        // A missing header reads as empty, so "key=" with nothing behind it shows that the header
        // was withheld on the way.
        res.set_content(req.method + " key=" + req.get_header_value("X-Api-Key") + " body=" + req.body, "text/plain");
    };
    other.server().Get("/echo", echo);
    other.start();
    LoopbackServer srv;
    srv.server().Get("/echo", echo);
    srv.server().Post("/echo", echo);
    srv.server().Get("/same", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    // 307 repeats the request as it was: the POST arrives at /echo with its body a=1.
    srv.server().Post("/kept", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
    // 303 asks for the result with a GET, so the body is dropped while the header stays, the
    // origin being the same.
    srv.server().Post("/seen", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 303); });
    // Another port is another origin, and so is another name of this machine.
    srv.server().Get("/port", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(other.url("/echo")); });
    srv.server().Get("/name", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(srv.url("/echo", "localhost"), 301);
    });
    // The last hop is back at the first origin, yet the key must not return: once a redirect has
    // left the origin, the headers stay off for the rest of the chain.
    srv.server().Get("/away-and-back", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.url("/back"));
    });
    other.server().Get("/back", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(srv.url("/echo")); });
    srv.start();
    testing_support::TestApp t;
    struct Case {
        const char* path;
        const char* method;
        const char* answer;
    };
    for (const Case& c : std::vector<Case>{
             {"/same", "GET", "GET key=secret body="},
             {"/kept", "POST", "POST key=secret body=a=1"},
             {"/seen", "POST", "GET key=secret body="},
             {"/port", "GET", "GET key= body="},
             {"/name", "GET", "GET key= body="},
             {"/away-and-back", "GET", "GET key= body="},
         }) {
        HttpRequest r = get(srv.url(c.path));
        r.method = c.method;
        r.headers = {{"X-Api-Key", "secret"}};
        if (r.method == "POST") r.body = "a=1";
        auto resp = fetch(*t, r);
        ASSERT_TRUE(resp) << c.path;
        EXPECT_FALSE(resp->isError) << c.path << ": " << resp->response;
        EXPECT_EQ(resp->status, 200) << c.path;
        EXPECT_EQ(resp->response, c.answer) << c.path;
        // The response reports the URL that was asked for, not the one that answered in the end.
        EXPECT_EQ(resp->url, r.url) << c.path;
        EXPECT_EQ(header(*resp, "Location"), "") << c.path;  // the headers of the last answer
    }
}

TEST(Http, RedirectsLeavingHttpTheLoopbackOrABoundAreRefused) {
    LoopbackServer srv;
    // The location is captured by value because the handler is kept by the server and runs long
    // after this call has returned.
    auto to = [&](const std::string& path, std::string location) {
        srv.server().Get(path, [location](const httplib::Request&, httplib::Response& res) { res.set_redirect(location); });
    };
    to("/file", "file:///etc/passwd");
    to("/ftp", "ftp://127.0.0.1/x");
    to("/gopher", "gopher://127.0.0.1/x");
    // Points to itself, so nothing but the count of redirects can end it.
    to("/loop", "/loop");
    to("/name", "http://example.invalid/config.json");  // decided before any name is resolved
    to("/far", "http://192.0.2.1/x");
    // Links /hop0 to /hop1 and so on up to /hop6. From /hop0 that makes six redirects, from /hop1
    // five, one on each side of the limit.
    for (int i = 0; i < 6; ++i) to("/hop" + std::to_string(i), "/hop" + std::to_string(i + 1));
    srv.server().Get("/hop6", [](const httplib::Request&, httplib::Response& res) { res.set_content("six", "text/plain"); });
    srv.start();
    testing_support::TestApp t;
    struct Case {
        const char* path;
        const char* error;  // the start of the error text
    };
    for (const Case& c : std::vector<Case>{
             {"/file", "redirect to an unsupported URL"},
             {"/ftp", "redirect to an unsupported URL"},
             {"/gopher", "redirect to an unsupported URL"},
             {"/loop", "too many redirects"},
             {"/hop0", "too many redirects"},
             {"/name", "network access beyond the loopback interface is off"},
             {"/far", "network access beyond the loopback interface is off"},
         }) {
        auto resp = fetch(*t, get(srv.url(c.path)));
        ASSERT_TRUE(resp) << c.path;
        EXPECT_TRUE(resp->isError) << c.path;
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(resp->response.rfind(c.error, 0), 0u) << c.path << ": " << resp->response;
        // The status is that of the redirect answer that was not followed.
        EXPECT_EQ(resp->status, 302) << c.path;
    }
    auto five = fetch(*t, get(srv.url("/hop1")));  // five redirects are followed
    ASSERT_TRUE(five);
    EXPECT_EQ(five->response, "six");
}

TEST(Http, RedirectTargetsMethodsAndOrigins) {
    // One row is a single redirect decision: the current URL, the Location value, the status and
    // the method, then the expected next request.
    struct Case {
        const char* from;
        const char* location;
        int status;
        const char* method;
        const char* url;  // empty: refused
        const char* nextMethod;
        bool sameOrigin;
    };
    for (const Case& c : std::vector<Case>{
             {"http://a.example/x/y", "z?q=1", 302, "GET", "http://a.example/x/z?q=1", "GET", true},
             {"http://a.example/x/y", "/top", 301, "GET", "http://a.example/top", "GET", true},
             {"http://a.example/x", "//b.example/y", 302, "GET", "http://b.example/y", "GET", false},
             {"http://a.example/x", "http://A.EXAMPLE:80/y", 302, "GET", "http://A.EXAMPLE:80/y", "GET", true},
             {"http://a.example/x", "http://a.example:8080/y", 302, "GET", "http://a.example:8080/y", "GET", false},
             {"http://a.example/x", "https://a.example/y", 302, "GET", "https://a.example/y", "GET", false},
             {"https://a.example/x", "https://b.example/y", 308, "PUT", "https://b.example/y", "PUT", false},
             {"https://a.example/x", "/y", 302, "GET", "https://a.example/y", "GET", true},
             {"http://a.example/x", "/with space", 302, "GET", "http://a.example/with%20space", "GET", true},
             {"http://a.example/x", "/y", 303, "POST", "http://a.example/y", "GET", true},
             {"http://a.example/x", "/y", 303, "PUT", "http://a.example/y", "GET", true},
             {"http://a.example/x", "/y", 302, "POST", "http://a.example/y", "GET", true},
             {"http://a.example/x", "/y", 301, "POST", "http://a.example/y", "GET", true},
             {"http://a.example/x", "/y", 302, "PUT", "http://a.example/y", "PUT", true},
             {"http://a.example/x", "/y", 307, "POST", "http://a.example/y", "POST", true},
             {"https://a.example/x", "http://a.example/y", 302, "GET", "", "", false},
             {"https://a.example/x", "http://b.example/y", 307, "POST", "", "", false},
             {"http://a.example/x", "file:///etc/passwd", 302, "GET", "", "", false},
             {"http://a.example/x", "javascript:alert(1)", 302, "GET", "", "", false},
         }) {
        engine::HttpRedirect r = Http::redirect(c.from, c.location, c.status, c.method);
        SCOPED_TRACE(std::string(c.from) + " -> " + c.location);
        // A row without a URL expects a refusal; its method and origin columns are fillers and are
        // not compared.
        if (!*c.url) {
            EXPECT_FALSE(r.refusal.empty());
            continue;
        }
        EXPECT_EQ(r.refusal, "");
        EXPECT_EQ(r.url, c.url);
        EXPECT_EQ(r.method, c.nextMethod);
        EXPECT_EQ(r.sameOrigin, c.sameOrigin);
    }
}

TEST(Http, EmptyHeaderValuesAreSentAsGiven) {
    struct Case {
        std::vector<engine::HttpHeader> headers;
        const char* line;     // in the request head
        const char* missing;  // not in it
    };
    // libcurl leaves out a header that is given as "X-Empty:" with nothing behind the colon, so an
    // empty value needs its own form to reach the wire. A value of blanks counts as empty.
    for (const Case& c : std::vector<Case>{
             {{{"X-Empty", ""}, {"X-Full", "1"}}, "\r\nX-Empty:\r\nX-Full: 1\r\n", nullptr},
             {{{"X-Blank", "  "}}, "\r\nX-Blank:\r\n", nullptr},
             {{{"Host", ""}}, "\r\nHost:\r\n", "Host: 127.0.0.1"},
         }) {
        testing_support::RawReplyServer srv("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        testing_support::TestApp t;
        HttpRequest r = get(srv.url("/h"));
        r.headers = c.headers;
        auto resp = fetch(*t, r);
        ASSERT_TRUE(resp) << c.line;
        EXPECT_FALSE(resp->isError) << resp->response;
        // The raw text of the request is compared, since a parsed header would hide whether
        // anything followed the colon.
        const std::string head = srv.requestHead();
        EXPECT_NE(head.find(c.line), std::string::npos) << head;
        // An empty Host has to replace the one made from the URL, not be sent beside it.
        if (c.missing) {
            EXPECT_EQ(head.find(c.missing), std::string::npos) << head;
        }
    }
}

// The threads of this process.
int threadCount() {
    // Linux lists one directory entry per thread here, so counting the entries counts the threads,
    // those of the test and its servers included.
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(Http, ABurstOfRequestsSharesOneWorkerThread) {
    testing_support::SilentPort silent;
    testing_support::TestApp t;
    auto& http = t->get<Http>();
    int answered = 0;
    std::vector<engine::Connection> requests;
    // Keeps the connections so that the requests can be cancelled one by one at the end.
    auto send = [&] { requests.push_back(http.request(get(silent.url("/")), [&](const HttpResponse&) { ++answered; })); };
    send();  // the service's thread runs now
    t->runtime().advanceFrames(5);
    // Taken after the first request, so the worker is already part of the number and the burst
    // must add nothing to it.
    const int before = threadCount();
    constexpr int kBurst = 40;
    // Starts at 1 because one request is already out: 1 + 39 makes the 40 that pending() must
    // report.
    for (int i = 1; i < kBurst; ++i) send();
    t->runtime().advanceFrames(50);
    EXPECT_EQ(threadCount(), before);
    EXPECT_EQ(http.pending(), static_cast<std::size_t>(kBurst));
    for (auto& r : requests) {
        EXPECT_TRUE(r.connected());
        r.disconnect();
    }
    EXPECT_EQ(http.pending(), 0u);
    // Gives an answer to a cancelled request time to appear before the count is checked.
    t->runtime().advanceFrames(50);
    EXPECT_EQ(answered, 0);
}

// New threads get a stack no machine can give them while one lives.
class NoNewThreads {
public:
    // Saves the default thread attributes, then sets a default stack of 2^50 bytes, one PiB, so
    // that creating a thread with default attributes fails. This holds for the whole process;
    // threads already running are not affected.
    NoNewThreads() {
        ::pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        ::pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        ::pthread_setattr_default_np(&huge);
        ::pthread_attr_destroy(&huge);
    }
    // Puts the saved defaults back, so the object should live no longer than the call that is
    // meant to fail.
    ~NoNewThreads() {
        ::pthread_setattr_default_np(&saved_);
        ::pthread_attr_destroy(&saved_);
    }

private:
    pthread_attr_t saved_;
};

TEST(Http, AWorkerThatCannotStartIsAnErrorRecordNotAnException) {
    LoopbackServer srv;  // started only once threads can start again: its own would fail
    srv.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    testing_support::TestApp t;
    std::optional<HttpResponse> got;
    {
        // The block ends right after the request, so that the frames and the server's start below
        // can create threads again.
        NoNewThreads limit;
        // std::thread reports a failed start by throwing, and the service has to turn that into an
        // answer.
        EXPECT_NO_THROW((void)t->get<Http>().request(get("http://127.0.0.1:9/x"), [&](const HttpResponse& r) { got = r; }));
    }
    // The error is delivered by the frames of the app, which works although no worker exists.
    ASSERT_TRUE(runFramesUntil(*t, [&] { return got.has_value(); }));
    EXPECT_TRUE(got->isError);
    EXPECT_EQ(got->response.rfind("could not start the request", 0), 0u) << got->response;
    EXPECT_EQ(t->get<Http>().pending(), 0u);
    srv.start();
    auto later = fetch(*t, get(srv.url("/x")));  // the next request tries again
    ASSERT_TRUE(later);
    EXPECT_EQ(later->response, "x");
}

TEST(Http, CancelledRequestIsNeverAnswered) {
    LoopbackServer srv;
    srv.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    srv.start();
    testing_support::TestApp t;
    auto& http = t->get<Http>();
    int calls = 0, other = 0;
    // The same URL is requested twice: the second request serves as a clock. Once it is answered,
    // the cancelled one has had its time as well.
    engine::Connection request = http.request(get(srv.url("/x")), [&](const HttpResponse&) { ++calls; });
    (void)http.request(get(srv.url("/x")), [&](const HttpResponse&) { ++other; });
    EXPECT_TRUE(request.connected());
    request.disconnect();
    EXPECT_FALSE(request.connected());
    request.disconnect();  // a second end does nothing
    // The cancelled request leaves the count at once, from two to one, without waiting for a
    // frame.
    EXPECT_EQ(http.pending(), 1u);
    ASSERT_TRUE(runFramesUntil(*t, [&] { return other > 0; }));
    // The condition is never true, so this runs to its limit and leaves room for a late answer.
    runFramesUntil(*t, [&] { return false; }, 100);
    EXPECT_EQ(calls, 0);
}

TEST(Http, ServiceGoingAwayWithRequestsInFlightIsQuiet) {
    LoopbackServer srv;
    Gate gate;
    srv.server().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("x", "text/plain");
    });
    srv.start();
    // Declared before the app, since the callbacks refer to it and it has to outlive them.
    int calls = 0;
    testing_support::TestApp t;
    // Copied now because the app that knows the directory is gone by the time it is searched.
    const std::string downloads = t->files().directory(engine::Directory::Caches);
    (void)t->get<Http>().request(get(srv.url("/hold")), [&](const HttpResponse&) { ++calls; });
    HttpRequest d = get(srv.url("/hold"));
    d.downloadName = "late.bin";
    d.downloadDirectory = engine::Directory::Caches;
    (void)t->get<Http>().request(d, [&](const HttpResponse&) { ++calls; });
    // Both handlers have reached the gate, so both requests are in flight and unanswered when the
    // app ends.
    ASSERT_TRUE(runFramesUntil(*t, [&] { return gate.waited() == 2; }));
    t.app.reset();  // the App (and its HTTP service) ends with both requests out
    gate.open();
    EXPECT_EQ(calls, 0);
    // The download's temporary file went with it.
    for (const auto& e : std::filesystem::directory_iterator(downloads)) ADD_FAILURE() << e.path();
}

}  // namespace

#endif

#include "engine/platform/HttpDouble.hpp"

namespace {

using engine::HttpDouble;

TEST(HttpDouble, AnswersFromRoutesRecordsRequestsAndHoldsOnDemand) {
    testing_support::TestApp t;
    auto http = std::make_shared<HttpDouble>(*t);
    // Takes the place of the app's HTTP service, so the get<engine::Http>() below returns the
    // double.
    t->put<engine::Http>(http);
    // The routes overlap: this one is the start of the three that follow. A URL goes to the more
    // specific route, and /config.json, which has none of its own, falls back to this one.
    http->route("http://ads.example/", HttpDouble::Reply::ok("{\"configs\":{}}"));
    // Due only after 500 of the app's own time has been advanced, so the test need not wait in
    // real time.
    http->route("http://ads.example/slow", HttpDouble::Reply::ok("late").after(500));
    http->route("http://ads.example/hold", HttpDouble::Reply::held());
    http->route("http://ads.example/down", HttpDouble::Reply::error("Could not resolve host"));

    std::vector<engine::HttpResponse> got;
    auto keep = [&](const engine::HttpResponse& r) { got.push_back(r); };
    auto& service = t->get<engine::Http>();
    engine::HttpRequest r;
    r.url = "http://ads.example/config.json";
    (void)service.request(r, keep);
    r.url = "http://ads.example/slow";
    (void)service.request(r, keep);
    r.url = "http://ads.example/hold";
    engine::Connection held = service.request(r, keep);
    r.url = "http://ads.example/down";
    (void)service.request(r, keep);
    r.url = "http://elsewhere.example/";
    (void)service.request(r, keep);
    EXPECT_TRUE(got.empty());
    t->runtime().advanceFrames(1);
    // One frame brings the answers for /config.json, /down and the URL without a route, in the
    // order of the requests; the slow and the held one are still out.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].response, "{\"configs\":{}}");
    EXPECT_FALSE(got[0].isError);
    EXPECT_TRUE(got[1].isError);
    EXPECT_EQ(got[1].response, "Could not resolve host");
    EXPECT_TRUE(got[2].isError);  // no route: a connection error, never the real network
    t->runtime().advanceTime(500);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].response, "late");
    ASSERT_EQ(http->held().size(), 1u);
    EXPECT_TRUE(held.connected());
    EXPECT_EQ(http->pending(), 1u);
    // ok() with 503 is a complete HTTP answer with a failing status, so isError stays false, as
    // with the 404 of a plain request to the real service.
    EXPECT_TRUE(http->answer(http->held()[0], HttpDouble::Reply::ok("busy", 503)));
    t->runtime().advanceFrames(1);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_FALSE(held.connected());  // answered
    EXPECT_EQ(got[4].status, 503);
    EXPECT_FALSE(got[4].isError);
    // The log keeps all five in the order they were made, the one without a route included, so the
    // held request is at index 2.
    ASSERT_EQ(http->requests().size(), 5u);
    EXPECT_EQ(http->requests()[2].url, "http://ads.example/hold");
}

TEST(HttpDouble, DownloadsAndRefusalsBehaveAsTheRealService) {
    testing_support::TestApp t;
    auto http = std::make_shared<HttpDouble>(*t);
    http->route("http://graph.example/pic", HttpDouble::Reply::ok("JPEG"));
    http->route("http://graph.example/big", HttpDouble::Reply::ok(std::string(2000, 'x')));
    std::vector<engine::HttpResponse> got;
    auto keep = [&](const engine::HttpResponse& r) { got.push_back(r); };
    engine::HttpRequest d;
    d.url = "http://graph.example/pic";
    // No directory is set, and the file is then looked for in Temporary, which is the default for
    // downloads.
    d.downloadName = "me.jpg";
    (void)http->request(d, keep);
    // The same request with a path in the name: it must be refused, so that the double does not
    // accept what the real service turns down.
    d.downloadName = "../../me.jpg";
    (void)http->request(d, keep);
    engine::HttpRequest big;
    big.url = "http://graph.example/big";
    // The body has 2000 bytes, twice this bound, and the error text must be worded as the real
    // service words it.
    big.maxResponseBytes = 1000;
    (void)http->request(big, keep);
    t->runtime().advanceFrames(1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].downloaded);
    EXPECT_EQ(engine::Files::read(t->files().pathFor("me.jpg", engine::Directory::Temporary)).value_or(""), "JPEG");
    EXPECT_TRUE(got[1].isError);
    EXPECT_TRUE(got[2].isError);
    EXPECT_EQ(got[2].response, "response larger than 1000 bytes");
}

}  // namespace
