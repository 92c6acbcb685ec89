// The HTTP service against loopback servers that the tests start; nothing else is reached.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <thread>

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
    app.get<Http>().request(std::move(r), [&](const HttpResponse& resp) { got = resp; });
    runFramesUntil(app, [&] { return got.has_value(); });
    return got;
}

HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

std::string header(const HttpResponse& r, const std::string& name) {
    for (const auto& h : r.headers)
        if (h.name == name) return h.value;
    return {};
}

TEST(Http, GetPostAndPutWithHeadersAndBody) {
    LoopbackServer srv;
    srv.server().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Seen-Agent", req.get_header_value("X-Client"));
        res.set_content("hello there", "text/plain");
    });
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
    t->get<Http>().request(get(srv.url("/x")), [&](const HttpResponse& r) {
        ++calls;
        onMain = std::this_thread::get_id() == mainThread;
        inFrame = t->runtime().inFrame();
        afterReturn = returned;
        event = r.toEvent();
    });
    returned = true;
    ASSERT_TRUE(runFramesUntil(*t, [&] { return calls > 0; }));
    t->runtime().advanceFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain && inFrame && afterReturn);
    EXPECT_EQ(event.get("name").asString(), "httpResponse");
    EXPECT_FALSE(event.get("isError").truthy());
    EXPECT_EQ(event.get("status").asNumber(), 200);
    EXPECT_EQ(event.get("response").asString(), "{}");
    EXPECT_EQ(event.path("headers.Content-Type").asString(), "application/json");
    EXPECT_EQ(t->get<Http>().pending(), 0u);
}

TEST(Http, NotFoundIsAStatusNotAnError) {
    LoopbackServer srv;
    srv.start();
    testing_support::TestApp t;
    auto r = fetch(*t, get(srv.url("/missing")));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->isError);
    EXPECT_EQ(r->status, 404);
}

TEST(Http, TimeOutIsAnErrorRecord) {
    testing_support::SilentPort silent;
    testing_support::TestApp t;
    // Under a millisecond is still a time-out (libcurl would read 0 ms as none at all).
    for (double seconds : {0.2, 0.0004}) {
        HttpRequest r = get(silent.url("/slow"));
        r.timeoutSeconds = seconds;
        auto resp = fetch(*t, r);
        ASSERT_TRUE(resp) << seconds;
        EXPECT_TRUE(resp->isError) << seconds;
        EXPECT_NE(resp->response.find("imed out"), std::string::npos) << resp->response;
    }
}

TEST(Http, ConnectionRefusedIsAnErrorRecord) {
    testing_support::RefusingPort closed;
    testing_support::TestApp t;
    auto r = fetch(*t, get("http://127.0.0.1:" + std::to_string(closed.port()) + "/"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->response.empty());
}

TEST(Http, BodyCutShortIsAnErrorRecord) {
    testing_support::RawReplyServer srv("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part");
    testing_support::TestApp t;
    auto r = fetch(*t, get(srv.url("/cut")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    EXPECT_EQ(r->status, 200);
}

TEST(Http, HugeBodyIsAnErrorRecordNotAnAllocation) {
    LoopbackServer srv;
    const std::string big(2u << 20, 'x');
    srv.server().Get("/sized", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/octet-stream"); });
    srv.server().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        // No length announced: the bound must hold while the body streams in.
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            static const std::string chunk(64u << 10, 'y');
            if (offset >= (8u << 20)) {
                sink.done();
                return true;
            }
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
    int entries = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(t->files().directory(engine::Directory::Temporary)))
        ++entries;
    EXPECT_EQ(entries, 3);  // no temporary file stays

    // A 404 leaves the earlier file alone and writes nothing.
    std::string path = t->files().pathFor("pic.png", engine::Directory::Temporary);
    HttpRequest missing = get(srv.url("/nothing.png"));
    missing.downloadName = "pic.png";
    auto bad = fetch(*t, missing);
    ASSERT_TRUE(bad);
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
    int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    std::optional<HttpResponse> got;
    t->get<Http>().request(r, [&](const HttpResponse& resp) { got = resp; });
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
    auto add = [&](const char* why, auto tweak) {
        HttpRequest r = get("http://127.0.0.1:9/x");
        tweak(r);
        cases.push_back({why, r});
    };
    add("method", [](HttpRequest& r) { r.method = "DELETE"; });
    add("scheme", [](HttpRequest& r) { r.url = "file:///etc/passwd"; });
    add("scheme ftp", [](HttpRequest& r) { r.url = "ftp://127.0.0.1/x"; });
    add("header injection", [](HttpRequest& r) { r.headers = {{"X-A", "1\r\nX-Evil: 2"}}; });
    add("header name", [](HttpRequest& r) { r.headers = {{"Bad Name", "1"}}; });
    add("path in file name", [](HttpRequest& r) { r.downloadName = "../escape.txt"; });
    add("dot dot", [](HttpRequest& r) { r.downloadName = ".."; });
    add("resource directory", [](HttpRequest& r) {
        r.downloadName = "asset.png";
        r.downloadDirectory = engine::Directory::Resource;
    });
    for (auto& c : cases) {
        std::optional<HttpResponse> got;
        t->get<Http>().request(c.request, [&](const HttpResponse& r) { got = r; });
        EXPECT_FALSE(got) << c.why;
        ASSERT_TRUE(runFramesUntil(*t, [&] { return got.has_value(); })) << c.why;
        EXPECT_TRUE(got->isError) << c.why;
        EXPECT_FALSE(got->response.empty()) << c.why;
        EXPECT_EQ(got->response, Http::validate(c.request)) << c.why;  // refused, not tried
    }
    EXPECT_FALSE(engine::Files::exists(t->files().directory(engine::Directory::Temporary) + "/../escape.txt"));
}

TEST(Http, HeadlessRunReachesNothingBeyondTheLoopback) {
    testing_support::TestApp t;
    EXPECT_TRUE(t->get<Http>().loopbackOnly());
    // An address of the documentation range: refused before any packet is sent.
    auto r = fetch(*t, get("http://192.0.2.1/config.json"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    EXPECT_EQ(r->response, "network access beyond the loopback interface is off in a headless run");
}

TEST(Http, EmptyHeaderValuesAreSentAsGiven) {
    struct Case {
        std::vector<engine::HttpHeader> headers;
        const char* line;     // in the request head
        const char* missing;  // not in it
    };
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
        const std::string head = srv.requestHead();
        EXPECT_NE(head.find(c.line), std::string::npos) << head;
        if (c.missing) {
            EXPECT_EQ(head.find(c.missing), std::string::npos) << head;
        }
    }
}

TEST(Http, CancelledRequestIsNeverAnswered) {
    LoopbackServer srv;
    srv.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    srv.start();
    testing_support::TestApp t;
    auto& http = t->get<Http>();
    int calls = 0, other = 0;
    auto id = http.request(get(srv.url("/x")), [&](const HttpResponse&) { ++calls; });
    http.request(get(srv.url("/x")), [&](const HttpResponse&) { ++other; });
    EXPECT_TRUE(http.cancel(id));
    EXPECT_FALSE(http.cancel(id));
    ASSERT_TRUE(runFramesUntil(*t, [&] { return other > 0; }));
    runFramesUntil(*t, [&] { return false; }, 100);
    EXPECT_EQ(calls, 0);
}

TEST(Http, ServiceGoingAwayWithRequestsInFlightIsQuiet) {
    LoopbackServer srv;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    srv.server().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        res.set_content("x", "text/plain");
    });
    srv.start();
    int calls = 0;
    {
        testing_support::TestApp t;
        t->get<Http>().request(get(srv.url("/hold")), [&](const HttpResponse&) { ++calls; });
        t->runtime().advanceFrames(2);
    }  // the App (and its HTTP service) ends with the request out
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(calls, 0);
}

}  // namespace

#endif

#include "engine/platform/HttpDouble.hpp"

namespace {

using engine::HttpDouble;

TEST(HttpDouble, AnswersFromRoutesRecordsRequestsAndHoldsOnDemand) {
    testing_support::TestApp t;
    auto http = std::make_shared<HttpDouble>(*t);
    t->put<engine::Http>(http);
    http->route("http://ads.example/", HttpDouble::Reply::ok("{\"configs\":{}}"));
    http->route("http://ads.example/slow", HttpDouble::Reply::ok("late").after(500));
    http->route("http://ads.example/hold", HttpDouble::Reply::held());
    http->route("http://ads.example/down", HttpDouble::Reply::error("Could not resolve host"));

    std::vector<engine::HttpResponse> got;
    auto keep = [&](const engine::HttpResponse& r) { got.push_back(r); };
    auto& service = t->get<engine::Http>();
    engine::HttpRequest r;
    r.url = "http://ads.example/config.json";
    service.request(r, keep);
    r.url = "http://ads.example/slow";
    service.request(r, keep);
    r.url = "http://ads.example/hold";
    auto held = service.request(r, keep);
    r.url = "http://ads.example/down";
    service.request(r, keep);
    r.url = "http://elsewhere.example/";
    service.request(r, keep);
    EXPECT_TRUE(got.empty());
    t->runtime().advanceFrames(1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].response, "{\"configs\":{}}");
    EXPECT_FALSE(got[0].isError);
    EXPECT_TRUE(got[1].isError);
    EXPECT_EQ(got[1].response, "Could not resolve host");
    EXPECT_TRUE(got[2].isError);  // no route: a connection error, never the real network
    t->runtime().advanceTime(500);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].response, "late");
    EXPECT_EQ(http->held(), std::vector<engine::HttpRequestId>{held});
    EXPECT_EQ(http->pending(), 1u);
    EXPECT_TRUE(http->answer(held, HttpDouble::Reply::ok("busy", 503)));
    t->runtime().advanceFrames(1);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[4].status, 503);
    EXPECT_FALSE(got[4].isError);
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
    d.downloadName = "me.jpg";
    http->request(d, keep);
    d.downloadName = "../../me.jpg";
    http->request(d, keep);
    engine::HttpRequest big;
    big.url = "http://graph.example/big";
    big.maxResponseBytes = 1000;
    http->request(big, keep);
    t->runtime().advanceFrames(1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].downloaded);
    EXPECT_EQ(engine::Files::read(t->files().pathFor("me.jpg", engine::Directory::Temporary)).value_or(""), "JPEG");
    EXPECT_TRUE(got[1].isError);
    EXPECT_TRUE(got[2].isError);
    EXPECT_EQ(got[2].response, "response larger than 1000 bytes");
}

}  // namespace
