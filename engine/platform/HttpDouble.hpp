#pragma once
// engine::HttpDouble: the HTTP service of tests that must not touch any network. Requests are
// recorded and answered from routes by URL prefix (the longest matching prefix wins), after a
// delay on the virtual clock, or held until the test answers them. A request no route matches
// gets a connection error. Refused requests (Http::validate) get their error record as with
// the real service, and a 2xx download writes its body to the file.
//
//   auto http = std::make_shared<HttpDouble>(app);
//   http->route("http://ads.example/config", HttpDouble::Reply::ok("{...}"));
//   app.put<Http>(http);
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Deferred.hpp"
#include "engine/platform/Http.hpp"

namespace engine {

class HttpDouble : public Http {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<HttpHeader> headers;
        bool isError = false;     // a failure of the request itself; `body` is then the error text
        double delayMs = 0;       // virtual clock; 0 = the next frame
        bool hold = false;        // never answered until answer() is called

        static Reply ok(std::string body, int status = 200) {
            Reply r;
            r.status = status;
            r.body = std::move(body);
            return r;
        }
        // A failure of the request (no connection, a time-out): `text` is the error's text.
        static Reply error(std::string text) {
            Reply r;
            r.status = 0;
            r.isError = true;
            r.body = std::move(text);
            return r;
        }
        static Reply held() {
            Reply r;
            r.hold = true;
            return r;
        }
        Reply after(double ms) const {
            Reply r = *this;
            r.delayMs = ms;
            return r;
        }
    };

    explicit HttpDouble(App& app);

    // Answers every request whose URL begins with `urlPrefix` with `reply`.
    void route(std::string urlPrefix, Reply reply);
    // Every request made, in order.
    const std::vector<HttpRequest>& requests() const { return requests_; }
    // Ids of the requests held by a `hold` route, oldest first.
    std::vector<HttpRequestId> held() const;
    // Answers a held request now (on the next frame); false when it is not held.
    bool answer(HttpRequestId id, Reply reply);

protected:
    void send(HttpRequestId id, HttpRequest request) override;
    void drop(HttpRequestId id) override;

private:
    struct Open {
        HttpRequestId id;
        HttpRequest request;
        bool held = false;
        TimerId timer = 0;
    };
    void deliver(HttpRequestId id, Reply reply);
    HttpResponse make(const Open& o, const Reply& reply);
    std::vector<std::pair<std::string, Reply>> routes_;
    std::vector<HttpRequest> requests_;
    std::vector<Open> open_;
    Deferred deferred_;
};

}  // namespace engine
