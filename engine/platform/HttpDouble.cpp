/*
 * Answers HTTP requests from scripted replies instead of a network. send() records the request,
 * picks a reply and adds an entry to open_; unless the reply is held, a timer then runs deliver(),
 * which builds the response with make() and passes it to the base class's respond(). A held entry
 * waits without a timer until answer() gives it one. drop() cancels the timer and removes the
 * entry, so a late deliver() or answer() finds nothing and does nothing.
 */
#include "engine/platform/HttpDouble.hpp"

#include <algorithm>

#include "engine/App.hpp"

namespace engine {

HttpDouble::HttpDouble(App& app) : Http(app), deferred_(app.runtime()) {}

// Replacing an equal prefix keeps the prefixes unique. Requests already sent keep the reply copied
// for them in send().
void HttpDouble::route(std::string urlPrefix, Reply reply) {
    for (auto& [prefix, r] : routes_)
        if (prefix == urlPrefix) {
            r = std::move(reply);
            return;
        }
    routes_.emplace_back(std::move(urlPrefix), std::move(reply));
}

std::vector<HttpRequestId> HttpDouble::held() const {
    std::vector<HttpRequestId> out;
    for (const auto& o : open_)
        if (o.held) out.push_back(o.id);
    return out;
}

void HttpDouble::send(HttpRequestId id, HttpRequest request) {
    requests_.push_back(request);
    Open o{id, std::move(request)};
    Reply reply;
    if (std::string why = validate(o.request); !why.empty()) {
        reply.isError = true;
        reply.body = why;
    } else {
        const std::pair<std::string, Reply>* best = nullptr;
        for (const auto& r : routes_)
            if (o.request.url.rfind(r.first, 0) == 0 && (!best || r.first.size() > best->first.size())) best = &r;
        if (best) {
            reply = best->second;
        } else {
            reply.isError = true;
            reply.status = 0;
            reply.body = "Failed to connect: no route in the HTTP double for " + o.request.url;
        }
    }
    if (reply.hold) {
        o.held = true;
        open_.push_back(std::move(o));
        return;
    }
    // The callback carries the id and its own copy of the reply, because entries in open_ move
    // when the vector grows or shrinks.
    o.timer = deferred_.after(reply.delayMs, [this, id, reply] { deliver(id, reply); });
    open_.push_back(std::move(o));
}

bool HttpDouble::answer(HttpRequestId id, Reply reply) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id && o.held; });
    if (it == open_.end()) return false;
    it->held = false;
    reply.hold = false;
    it->timer = deferred_.after(reply.delayMs, [this, id, reply] { deliver(id, reply); });
    return true;
}

void HttpDouble::drop(HttpRequestId id) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id; });
    if (it == open_.end()) return;
    if (it->timer) deferred_.cancel(it->timer);
    open_.erase(it);
}

HttpResponse HttpDouble::make(const Open& o, const Reply& reply) {
    HttpResponse r;
    r.requestId = o.id;
    r.url = o.request.url;
    r.isError = reply.isError;
    r.status = reply.status;
    r.headers = reply.headers;
    if (reply.isError) {
        r.response = reply.body;
        return r;
    }
    // The checks run in order: a scripted error, the size bound, then the status, which matters
    // only to a download. A 404 without a download name is therefore an ordinary response.
    if (reply.body.size() > o.request.maxResponseBytes) {
        r.isError = true;
        r.response = "response larger than " + std::to_string(o.request.maxResponseBytes) + " bytes";
        r.bytesTransferred = o.request.maxResponseBytes;
        return r;
    }
    r.bytesTransferred = reply.body.size();
    if (o.request.downloadName.empty()) {
        r.response = reply.body;
        return r;
    }
    if (reply.status < 200 || reply.status >= 300) {
        r.isError = true;
        r.response = "HTTP status " + std::to_string(reply.status);
        return r;
    }
    std::string dir = app_.files().directory(o.request.downloadDirectory);
    Files::makeDirectories(dir);
    FileError err;
    if (!Files::writeAtomic(dir + "/" + o.request.downloadName, reply.body, &err)) {
        r.isError = true;
        r.response = "cannot write the download: " + err.reason;
        return r;
    }
    r.downloaded = true;
    r.filename = o.request.downloadName;
    r.directory = o.request.downloadDirectory;
    return r;
}

void HttpDouble::deliver(HttpRequestId id, Reply reply) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id; });
    if (it == open_.end()) return;
    // The entry leaves open_ before respond() runs the listener, which may start or end requests
    // and so change the vector.
    Open o = std::move(*it);
    open_.erase(it);
    respond(id, make(o, reply));
}

}  // namespace engine
