#pragma once
// engine::Http: web requests. GET, POST and PUT with headers, a body and a time-out, all run
// through libcurl on one worker thread of the service (started with the first request), side
// by side; the completion re-enters through runtime.post() and reaches the listener on
// stage 1 of a later frame as one HttpResponse (never as a call from the worker, never inside
// request()). A download writes the body to a file in a given directory through a temporary
// file and a rename.
//
// A request ends with its answer, or earlier with its connection (the transfer stops, the
// listener is not called), and its listener may end with its owner (engine/Listener.hpp):
//
//   probe_ = http.request(req, [this](const HttpResponse& r) { answered(r); });  // a ScopedConnection member
//   (void)http.request(req, {weak_from_this(), [this](const HttpResponse& r) { answered(r); }});
//
// The service keeps the requests and their listeners; a derived service (HttpDouble) only
// sends (send) and answers (respond).
//
// Redirects are followed by the service itself, at most 5, to http and https only, each step
// checked as a first request: the given headers go only to the origin (scheme, host and port)
// of the request, and a redirect from https to http is refused (Http::redirect is that rule,
// pure). Responses are bounded (16 MiB unless a request says otherwise); a header value with
// CR or LF refuses the request; time-outs are rounded up to whole milliseconds. When the worker
// thread cannot be started, that request is answered as an error and the next one tries again.
// A download lands only on a 2xx status, only under a plain file name and never in the
// resource directory. An App that goes away with requests out drops them, and their temporary
// files.
//
// Every failure is a response with isError set (refused request, unreachable host, time-out,
// a body cut short, a body larger than the bound), never an exception. An HTTP status such as
// 404 is not an error of the request: isError is false and status tells it; a download,
// though, keeps its file only for a 2xx status.
//
// In a headless App only loopback addresses are reached (tests start their own servers): a
// numeric loopback address or "localhost" (mapped to the loopback by the transfer); every other
// host, redirects included, is refused before its name is resolved, decided on the URL as
// libcurl parsed it; a first request's refusal is answered on the next frame, so a headless run
// that asks for the world goes the same way every time. HttpDouble (HttpDouble.hpp) answers
// from a script without any network.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Files.hpp"
#include "engine/Listener.hpp"
#include "engine/Value.hpp"

namespace engine {

class App;

using HttpRequestId = std::uint64_t;

struct HttpHeader {
    std::string name, value;
};

struct HttpRequest {
    static constexpr std::size_t kDefaultMaxResponseBytes = 16u << 20;
    std::string url;
    std::string method = "GET";        // "GET", "POST" or "PUT"
    std::vector<HttpHeader> headers;   // sent as given, an empty value too; no CR or LF allowed
    std::string body;                  // POST and PUT
    double timeoutSeconds = 30;        // the whole exchange, redirects included
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;  // a larger body is an error
    // Download: a plain file name (no directory part) in `downloadDirectory` (documents,
    // temporary or caches; the resource directory is read-only); empty = the body stays in
    // memory.
    std::string downloadName;
    Directory downloadDirectory = Directory::Temporary;
};

struct HttpResponse {
    HttpRequestId requestId = 0;
    std::string url;
    bool isError = false;
    int status = 0;                    // HTTP status; 0 when no response came
    std::string response;              // the body text; the error's text when isError
    std::vector<HttpHeader> headers;   // of the final response
    std::size_t bytesTransferred = 0;  // body bytes received
    // A download that succeeded: the file's name and directory.
    bool downloaded = false;
    std::string filename;
    Directory directory = Directory::Temporary;

    // The event record: {name="httpResponse", isError, status, response, headers,
    // url, requestId, bytesTransferred}; for a download `response` is {filename, baseDirectory}.
    vl::Value toEvent() const;
};

using HttpListener = Listener<void(const HttpResponse&)>;

// Where a redirect leads: the absolute URL and the method of the next request, and whether it
// stays on the origin of the one before; or, when `refusal` is not empty, why it is not followed.
struct HttpRedirect {
    std::string url;
    std::string method;
    bool sameOrigin = false;
    std::string refusal;
};

// "documents", "resource", "temporary", "caches".
const char* directoryName(Directory d);

class Http {
public:
    explicit Http(App& app);
    virtual ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a request; `listener` hears its one response on a later frame. Ending the
    // connection ends the request: the listener is not called and the transfer stops.
    [[nodiscard]] Connection request(HttpRequest request, HttpListener listener);
    // Requests started and neither answered nor ended.
    std::size_t pending() const { return jobs_.size(); }

    // Loopback-only mode (on in a headless App): every other address is refused.
    void setLoopbackOnly(bool on) { loopbackOnly_ = on; }
    bool loopbackOnly() const { return loopbackOnly_; }

    // The reason a request cannot be sent (bad method, URL scheme, header, file name or
    // download directory), or the empty text when it is acceptable.
    static std::string validate(const HttpRequest& request);
    // The redirect of a request for `from` by `method` answered `status` with `location`
    // (absolute or relative). 303, and 301 or 302 after a POST, continue as GET.
    static HttpRedirect redirect(const std::string& from, const std::string& location, int status,
                                 const std::string& method);

protected:
    // The service's side of request `id`: send it, then respond(id, ...) once, on a later frame.
    virtual void send(HttpRequestId id, HttpRequest request);
    // Request `id` ended before its answer: stop it (an answer that still comes is dropped).
    virtual void drop(HttpRequestId id);
    // Hands request `id` its response: its listener hears it, unless the request ended.
    void respond(HttpRequestId id, const HttpResponse& response);
    // The request's own record, weakly: expired once the request is answered or ended, or the
    // service is gone (what an answer coming back from elsewhere is checked against).
    std::weak_ptr<const void> recordOf(HttpRequestId id) const;

    App& app_;

private:
    struct Job;
    class Worker;
    void post(HttpRequestId id, std::weak_ptr<const void> record, HttpResponse response);
    // Ends request `id` (its connection's disconnect).
    void end(HttpRequestId id);
    HttpRequestId nextId_ = 1;
    // The requests neither answered nor ended, with their listeners.
    std::map<HttpRequestId, std::shared_ptr<Job>> jobs_;
    // The cancel marks of the transfers on the worker, by request.
    std::map<HttpRequestId, std::shared_ptr<std::atomic<bool>>> cancels_;
    bool loopbackOnly_;
    std::unique_ptr<Worker> worker_;  // last: it stops first
};

}  // namespace engine
