/*
 * Turns each request into a log entry plus at most one delayed answer. A request method builds its
 * arguments and success record and calls answer(), which logs the call and takes the next entry
 * queued for that operation. A record goes on to send(), while a hold marker parks the listener
 * until release() passes it to send() too. The entry is taken when the request is made, so a test
 * has to script or hold before it triggers the request.
 */
#include "engine/platform/BackendDoubles.hpp"

#include "engine/App.hpp"

namespace engine {

namespace {
vl::Value strings(const std::vector<std::string>& items) {
    vl::Value t = vl::Value::table();
    for (const auto& s : items) t.asTable()->push(s);
    return t;
}
}  // namespace

// ---- BackendScript ----

void BackendScript::send(BackendListener listener, vl::Value event) {
    // Without a listener no timer starts, but answer() has already logged the call and used up its
    // scripted entry.
    if (!listener) return;
    vl::Value safe = wellFormedAnswer(event);
    // The delay is read here, so a later setDelay() does not move answers already on their way.
    deferred_.after(delayMs_, [listener, safe] { listener(safe); });
}

void BackendScript::answer(const std::string& operation, vl::Value args, const vl::Value& success,
                           BackendListener listener) {
    record(operation, std::move(args));
    // Indexing creates an empty queue for an operation that was never scripted, which then takes
    // the success path.
    auto& queue = answers_[operation];
    if (queue.empty()) return send(std::move(listener), success);
    // The optional tells a scripted answer from a hold. After script("login", a) and
    // hold("login"), the first login gets a, the second is parked and the third gets the success
    // record.
    std::optional<vl::Value> next = queue.front();
    queue.pop_front();
    if (!next) {
        held_[operation].push_back(std::move(listener));
        return;
    }
    send(std::move(listener), *next);
}

bool BackendScript::release(const std::string& operation, vl::Value answer) {
    auto it = held_.find(operation);
    // A queue emptied by earlier releases stays in the map, so finding the key does not yet mean
    // that a request is held.
    if (it == held_.end() || it->second.empty()) return false;
    BackendListener listener = it->second.front();
    it->second.pop_front();
    send(std::move(listener), std::move(answer));
    return true;
}

std::vector<BackendScript::Call> BackendScript::callsOf(const std::string& operation) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.operation == operation) out.push_back(c);
    return out;
}

// Adds up the held requests of all operations, including those made without a listener.
std::size_t BackendScript::heldCount() const {
    std::size_t n = 0;
    for (const auto& [op, q] : held_) n += q.size();
    return n;
}

// ---- GameNetworkDouble ----

GameNetworkDouble::GameNetworkDouble(App& app) : BackendScript(app.runtime()) {}

void GameNetworkDouble::init(const std::string& provider, BackendListener listener) {
    answer("init", vl::Value::record({{"provider", provider}}),
           vl::Value::record({{"isError", false}, {"provider", provider}}), std::move(listener));
}

// Wraps the listener so that connected_ changes when the answer arrives, not when login is called,
// and does so even if the caller gave no listener.
void GameNetworkDouble::login(bool userInitiated, BackendListener listener) {
    // Connected once a successful answer arrives.
    auto wrapped = [this, listener](const vl::Value& e) {
        // An answer with a true isError or with an errorCode leaves connected_ as it was; it does
        // not reset it to false.
        if (!e.get("isError").truthy() && e.get("errorCode").isNil()) connected_ = true;
        if (listener) listener(e);
    };
    answer("login", vl::Value::record({{"userInitiated", userInitiated}}), vl::Value::record({{"isError", false}}),
           wrapped);
}

void GameNetworkDouble::logout() {
    record("logout", vl::Value::table());
    connected_ = false;
}

// The query is logged as well, so it shows up in calls() among the requests.
bool GameNetworkDouble::isConnected() {
    record("isConnected", vl::Value::table());
    return connected_;
}

void GameNetworkDouble::setHighScore(const std::string& category, double value, BackendListener listener) {
    answer("setHighScore", vl::Value::record({{"category", category}, {"value", value}}),
           vl::Value::record({{"isError", false}}), std::move(listener));
}

void GameNetworkDouble::unlockAchievement(const std::string& id, double percentComplete, bool showsCompletionBanner,
                                          BackendListener listener) {
    answer("unlockAchievement",
           vl::Value::record({{"identifier", id},
                              {"percentComplete", percentComplete},
                              {"showsCompletionBanner", showsCompletionBanner}}),
           vl::Value::record({{"isError", false}}), std::move(listener));
}

void GameNetworkDouble::resetAchievements(BackendListener listener) {
    answer("resetAchievements", vl::Value::table(), vl::Value::record({{"isError", false}}), std::move(listener));
}

void GameNetworkDouble::showLeaderboards(const std::optional<std::string>& category,
                                         const std::optional<std::string>& timeScope) {
    // An argument that was not given is left out of the record, so a test can tell it from an
    // empty string.
    vl::Value args = vl::Value::table();
    if (category) args.set("category", *category);
    if (timeScope) args.set("timeScope", *timeScope);
    record("showLeaderboards", args);
}

void GameNetworkDouble::showAchievements() { record("showAchievements", vl::Value::table()); }

// ---- SocialNetworkDouble ----

SocialNetworkDouble::SocialNetworkDouble(App& app) : BackendScript(app.runtime()) {}

void SocialNetworkDouble::login(const std::string& appId, BackendListener listener,
                                const std::vector<std::string>& permissions) {
    // Kept because the later calls take no listener of their own and answer through this one.
    // Before the first login it is empty, so those calls are logged but not answered.
    listener_ = std::move(listener);
    answer("login", vl::Value::record({{"appId", appId}, {"permissions", strings(permissions)}}),
           vl::Value::record({{"type", "session"}, {"phase", "login"}}), listener_);
}

void SocialNetworkDouble::logout() {
    answer("logout", vl::Value::table(), vl::Value::record({{"type", "session"}, {"phase", "logout"}}),
           listener_);
}

void SocialNetworkDouble::request(const std::string& path, const std::string& method, const vl::Value& params) {
    answer("request", vl::Value::record({{"path", path}, {"method", method}, {"params", params}}),
           vl::Value::record({{"type", "request"}, {"response", "{}"}}), listener_);
}

void SocialNetworkDouble::showDialog(const std::string& action, const vl::Value& params) {
    answer("showDialog", vl::Value::record({{"action", action}, {"params", params}}),
           vl::Value::record({{"type", "dialog"}, {"response", ""}}), listener_);
}

}  // namespace engine
