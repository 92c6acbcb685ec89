/*
 * Fetches JSON documents by URL and falls back on the copy saved by an earlier success.
 * `downloadRecord` checks a script's parameters and wraps its callbacks, then `download` sends the
 * request and tests the answer step by step. A good document is written to the cache and
 * delivered; any failure goes to `answerFromCache`, which picks the callback to run.
 */
#include "vllibrary/VLRemoteJson.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Crypto.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
// Whether a decoded document nests no deeper than `limit` arrays and objects.
bool withinDepth(const Value& v, int limit) {
    // Plain values use up no level, while each table does, even an empty one: with limit 1, [1]
    // passes and [[1]] does not.
    if (!v.isTable()) return true;
    if (limit <= 0) return false;
    for (const auto& [key, item] : v.asTable()->entries())
        if (!withinDepth(item, limit - 1)) return false;
    return true;
}

engine::Directory remoteJsonDirectory(const Value& name) {
    for (auto d : {engine::Directory::Documents, engine::Directory::Resource, engine::Directory::Temporary,
                   engine::Directory::Caches})
        if (name == Value(engine::directoryName(d))) return d;
    // Only an absent name falls through to the temporary directory; an unknown one raises, so a
    // misspelling is not silently accepted.
    if (!name.isNil())
        throw Error("ERROR : VLRemoteJson : download - unknown baseDirectory " + name.toString());
    return engine::Directory::Temporary;
}
}  // namespace

std::string remoteJsonCacheName(std::string_view url) {
    return "VLRemoteJson-" + engine::crypto::toHex(engine::crypto::sha1(url)) + ".json";
}

void RemoteJson::download(RemoteJsonRequest request) {
    engine::HttpRequest http;
    http.url = request.url;
    http.maxResponseBytes = kMaxRemoteJsonBytes;
    engine::App& app = this->app();
    // Downloads run side by side; each answer reaches only a module that is still there.
    (void)app.get<engine::Http>().request(std::move(http), {weak_from_this(), [this, request](const engine::HttpResponse& r) {
        // The tests run from transport to content and the first that fails gives the reason. An
        // empty `failure` at the end means the document is good.
        std::string failure;
        Value document;
        if (r.isError)
            failure = r.response.empty() ? "the request failed" : r.response;
        else if (r.status < 200 || r.status > 299)
            failure = "status " + std::to_string(r.status);
        else if (r.response.empty())
            failure = "empty body";
        else if (document = decodeJson(r.response); document.isNil())
            failure = "not JSON";
        else if (!withinDepth(document, kMaxRemoteJsonDepth))
            failure = "nested deeper than " + std::to_string(kMaxRemoteJsonDepth);
        // Leaving before the write keeps a bad answer from replacing the last good copy.
        if (!failure.empty()) return answerFromCache(request, failure);
        (void)this->app().get<VLTableToDisk>().write(document, remoteJsonCacheName(request.url), request.baseDirectory);
        if (request.success) request.success(document, {});
    }});
}

void RemoteJson::answerFromCache(const RemoteJsonRequest& request, const std::string& failure) {
    app().console().print("WARNING : VLRemoteJson : download - " + request.url + ": " + failure);
    Value cached = app().get<VLTableToDisk>().read(remoteJsonCacheName(request.url), request.baseDirectory);
    // A cached copy counts as success, so `error` is not called even though the download failed.
    if (!cached.isNil()) {
        if (request.success) request.success(cached, failure);
    } else if (request.error) {
        request.error(failure);
    }
}

void RemoteJson::downloadRecord(const Value& params) {
    // Parameters that are not a table are reported as a missing URL.
    const Value url = params.isTable() ? params.get("url") : Value();
    if (url.isNil()) throw Error("VLRemoteJson :: Error :: URL is missing.");
    if (!url.isString()) throw Error("VLRemoteJson :: Error :: URL is not a string.");
    const Value callbacks = params.get("callbacks");
    const Value success = callbacks.isTable() ? callbacks.get("success") : Value();
    const Value error = callbacks.isTable() ? callbacks.get("error") : Value();
    RemoteJsonRequest request;
    request.url = url.asString();
    // A bad directory name raises here, before any request is sent.
    request.baseDirectory = remoteJsonDirectory(params.get("baseDirectory"));
    // A callback that is not a function stays unset, and the later checks skip it.
    if (success.isFunction())
        request.success = [success](const Value& doc, const std::string& failure) {
            success.call({doc, failure.empty() ? Value() : Value(failure)});
        };
    if (error.isFunction()) request.error = [error](const std::string& failure) { error.call({Value(failure)}); };
    download(std::move(request));
}

void RemoteJson::bind(Binder<RemoteJson>& b) { b.name("VLRemoteJson").function("download", &RemoteJson::downloadRecord); }

VL_REGISTER_MODULE(modules::VLRemoteJson, moduleValue<RemoteJson>);

}  // namespace vl
