/*
 * Runs Facebook logins, logouts, graph requests and dialogs one at a time over a backend chosen at
 * load. `makeRequest` queues a request while `current_` is set, else passes it to `process`, which
 * logs in first when a token or permission is lacking. Answers come back through `onEvent`, where
 * a response processor may rewrite them or send the request again for a further page.
 * `finishCurrentRequest` then calls the callback, posts the notice and starts the next request
 * from the back of the queue. A timer that runs out ends its request with a failure.
 */
#include "vllibrary/VLFB.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Crypto.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLActivityIndicator.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLString.hpp"
#include "vllibrary/VLTimer.hpp"

namespace vl {

namespace {

// An event that is not a table counts as an error, so the callers can read fields from whatever
// passes this test.
bool isError(const Value& event) { return !event.isTable() || event.get("isError").truthy(); }

Value failure() { return Value::record({{"isError", true}}); }

Value basicSet() { return Value::record({{"public_profile", true}}); }

// The permission sets by operation.
const std::vector<std::string>& basicNames() {
    static const std::vector<std::string> names = {"public_profile"};
    return names;
}
const std::vector<std::string>& friendsNames() {
    static const std::vector<std::string> names = {"public_profile", "user_friends"};
    return names;
}
const std::vector<std::string>& publishNames() {
    static const std::vector<std::string> names = {"public_profile", "publish_actions"};
    return names;
}

// Calls a request's callback, containing what it raises.
std::optional<std::string> callBack(const FacebookCallback& callback, const Value& event) {
    // A request without a callback gives nullopt, just as a callback that raised nothing does.
    if (!callback) return std::nullopt;
    return protectedCall([&] { callback(event); });
}

}  // namespace

// Login and logout share the type "session"; `onEvent` tells them apart by the event's phase. The
// same names are the keys of `owed_`, so a change here affects both the matching of answers and
// the count of late ones.
std::string_view eventTypeOf(FBRequestType type) {
    switch (type) {
        case FBRequestType::Login:
        case FBRequestType::Logout:
            return "session";
        case FBRequestType::Request:
            return "request";
        case FBRequestType::ShowDialog:
            return "dialog";
    }
    // Reached only by a value that no case above names.
    return "request";
}

// Hides each token value up to the next delimiter, or to the end of the text when there is none.
// For example "a?access_token=abc&b=1" becomes "a?access_token=<hidden>&b=1". `onEvent` passes
// error responses through here before they go to analytics or the console.
std::string withoutToken(std::string_view text) {
    static constexpr std::string_view kKey = "access_token=";
    std::string out(text);
    // The search resumes after the key just handled; starting at `at` again would find the same
    // key for ever.
    for (std::size_t at = out.find(kKey); at != std::string::npos; at = out.find(kKey, at + kKey.size())) {
        const std::size_t from = at + kKey.size();
        const std::size_t to = out.find_first_of("&# \"'", from);
        out.replace(from, (to == std::string::npos ? out.size() : to) - from, "<hidden>");
    }
    return out;
}

// ---- the request's fields ----

void FacebookRequest::bind(Binder<FacebookRequest>& b) {
    b.name("FacebookRequest")
        .property(
            "type", [](const FacebookRequest& r) { return static_cast<int>(r.type); },
            [](FacebookRequest& r, int t) {
                // The cast below accepts any number, so the range is checked first: `process` and
                // `eventTypeOf` know only these four types.
                if (t < 1 || t > 4) throw Error("ERROR : FacebookRequest : field 'type' - unknown request type");
                r.type = static_cast<FBRequestType>(t);
            })
        .property("permissions", &FacebookRequest::permissions)
        .property("path", &FacebookRequest::path)
        .property("httpMethod", &FacebookRequest::httpMethod)
        .property("params", &FacebookRequest::params)
        .property("action", &FacebookRequest::action)
        .property(
            "callback", [](const FacebookRequest&) { return Value(); },
            [](FacebookRequest& r, const Value& f) { r.callback = fromValue<FacebookCallback>(f); })
        .property(
            "processResponse", [](const FacebookRequest&) { return Value(); },
            [](FacebookRequest& r, const Value& f) {
                if (f.isNil()) {
                    r.processResponse = nullptr;
                    return;
                }
                if (!f.isFunction()) throw Error("ERROR : FacebookRequest : field 'processResponse' expected function");
                // A script's processor gets the event and its params but not the client. Its
                // result decides whether the request ends: false or nil makes `onEvent` leave the
                // request open, so a processor that is done must return a true value.
                r.processResponse = [f](VLFB&, const Value& event, const Value& params) {
                    return f.call({event, params}).truthy();
                };
            })
        .property("processResponseParams", &FacebookRequest::processResponseParams)
        .property("cleanbuffer", &FacebookRequest::cleanbuffer)
        .property("queuePush", &FacebookRequest::queuePush)
        .property("blockInterface", &FacebookRequest::blockInterface)
        .property("analytics", &FacebookRequest::analytics)
        .property("omniataAnalytics", &FacebookRequest::omniataAnalytics)
        .property("requestedPermissions", &FacebookRequest::requestedPermissions)
        .property("additionalPermissions", &FacebookRequest::additionalPermissions);
}

// ---- configuration and parameters ----

void FBConfig::schema(Schema<FBConfig>& s) {
    s.field("appId", &FBConfig::appId)
        .field("shareInfo", &FBConfig::shareInfo)
        .field("shareScore", &FBConfig::shareScore)
        .field("timeoutTime", &FBConfig::timeoutTime)
        .field("dontReconnectOnStart", &FBConfig::dontReconnectOnStart);
}
void FBLoginParams::schema(Schema<FBLoginParams>& s) {
    s.field("permissions", &FBLoginParams::permissions)
        .field("callback", &FBLoginParams::callback)
        .field("blockInterface", &FBLoginParams::blockInterface)
        .field("additionalPermissions", &FBLoginParams::additionalPermissions);
}
void FBCallbackParams::schema(Schema<FBCallbackParams>& s) { s.field("callback", &FBCallbackParams::callback); }
void FBPermissionsParams::schema(Schema<FBPermissionsParams>& s) {
    s.field("userId", &FBPermissionsParams::userId)
        .field("callback", &FBPermissionsParams::callback)
        .field("invalidateCache", &FBPermissionsParams::invalidateCache)
        .field("queuePush", &FBPermissionsParams::queuePush);
}
void FBDialogParams::schema(Schema<FBDialogParams>& s) {
    s.field("requestParams", &FBDialogParams::requestParams)
        .field("callback", &FBDialogParams::callback)
        .field("blockInterface", &FBDialogParams::blockInterface)
        .field("analytics", &FBDialogParams::analytics)
        .field("omniataAnalytics", &FBDialogParams::omniataAnalytics);
}
void FBUserParams::schema(Schema<FBUserParams>& s) {
    s.field("userId", &FBUserParams::userId)
        .field("callback", &FBUserParams::callback)
        .field("score", &FBUserParams::score)
        .field("friendsWithoutApp", &FBUserParams::friendsWithoutApp)
        .field("fields", &FBUserParams::fields)
        .field("filters", &FBUserParams::filters);
}
void FBDeleteRequestParams::schema(Schema<FBDeleteRequestParams>& s) {
    s.field("request", &FBDeleteRequestParams::request).field("callback", &FBDeleteRequestParams::callback);
}

// ---- load ----

VLFB::VLFB(engine::App& app) : ModuleObject(app), buffer_(Value::table()) {
    // The data table must exist before anything reads it, but an existing one is kept as it is.
    auto& settings = app.get<VLSettingsFile>();
    // Saved with the settings' next save: no write of its own at start.
    if (!settings.read(kDataKey).isTable()) settings.write(kDataKey, Value::table(), true);

    // Loads a backend from a module and keeps the module's value in `backendModule_`. The cast
    // gives null when the module's object is not a FacebookBackend, which the check after the
    // platform choice turns into an error.
    auto moduleBackend = [&](engine::ModuleId id) -> std::shared_ptr<FacebookBackend> {
        backendModule_ = require(app, libModule(app, id));
        return std::dynamic_pointer_cast<FacebookBackend>(objectOf(backendModule_));
    };
    // The simulator is tested first, so it gets the dummy backend whatever else the platform
    // record says. The native plug-in is tried only when neither flag is set.
    const Value platform = platformRecord(app);
    if (platform.get("simulator").truthy()) {
        backend_ = moduleBackend(modules::VLPluginWrappers::DummyFacebook);
    } else if (platform.get("winphone").truthy()) {
        backend_ = moduleBackend(modules::VLWPWrappers::WPFacebookWrapper);
    } else {
        auto plugin = std::make_shared<PluginFacebook>(app);
        if (plugin->present())
            backend_ = plugin;
        else  // the desktop: no plug-in, the simulator's stand-in answers
            backend_ = moduleBackend(modules::VLPluginWrappers::DummyFacebook);
    }
    if (!backend_) throw Error("ERROR : VLFB : no Facebook backend could be loaded");

    config_ = fromValue<FBConfig>(require(app, configModule(app, modules::VLConfig::VLFBConfig)),
                                  {&app.console(), "VLFB", "load"});

    // Registered last, so that the backend and the configuration are in place before the first
    // event can reach `onEvent`. The lambda holds a bare `this` and must not be called once the
    // client is gone.
    FacebookListener listener([this](const Value& event) { onEvent(event); });
    listener_ = listener.connection();
    backend_->setFBConnectListener(listener);
}

bool VLFB::debug() const { return configVL(app()).debug; }

// ---- state ----

bool VLFB::didLogin() const {
    // This is the flag `onEvent` stored at a session event, not a look at the token, so it can be
    // true while `getAccessToken` gives nothing. A missing or non-boolean setting reads as false.
    const Value v = app().get<VLSettingsFile>().read(kDidLoginKey);
    return v.isBool() && v.asBool();
}

std::optional<FacebookAccessToken> VLFB::getAccessToken() { return backend_->getCurrentAccessToken(); }

std::vector<std::string> VLFB::getPermissionsForRequest(std::string_view operation) {
    // Maps an operation to the function that gives its permission names. An operation not listed
    // here yields an empty list, which asks for nothing beyond a token.
    static const std::map<std::string_view, const std::vector<std::string>* (*)()> sets = {
        {"setScore", [] { return &publishNames(); }},
        {"deleteScore", [] { return &publishNames(); }},
        {"showDialog", [] { return &publishNames(); }},
        {"showMessageDialog", [] { return &publishNames(); }},
        {"postPhotoToUserAlbum", [] { return &publishNames(); }},
        {"deleteRequest", [] { return &basicNames(); }},
        {"postToWall", [] { return &basicNames(); }},
        {"getUserInfo", [] { return &basicNames(); }},
        {"getUserFriends", [] { return &friendsNames(); }},
    };
    auto it = sets.find(operation);
    return it == sets.end() ? std::vector<std::string>{} : *it->second();
}

// Without a token the answer is false even for an empty list; with a token an empty list is
// granted.
bool VLFB::hasPermissions(const std::vector<std::string>& names) {
    auto token = getAccessToken();
    if (!token) return false;
    return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return token->grants(n); });
}

bool VLFB::hasPermissionsForRequest(std::string_view operation) {
    if (!getAccessToken()) return false;
    return hasPermissions(getPermissionsForRequest(operation));
}

// Makes the cache at its first request and keeps it in `caches_`, so later calls with the same id
// find the same entry. `getPermissions` stores its answers through the returned value.
Value VLFB::getCacheForId(const std::string& id) {
    auto it = caches_.find(id);
    if (it == caches_.end()) it = caches_.emplace(id, Value::table()).first;
    return it->second;
}

Value VLFB::facebookData() {
    auto& settings = app().get<VLSettingsFile>();
    Value data = settings.read(kDataKey);
    // Puts the table back if the setting was removed or overwritten after load, so callers can
    // count on getting a table.
    if (!data.isTable()) {
        data = Value::table();
        settings.write(kDataKey, data, true);
    }
    return data;
}

// Puts a new table in place instead of emptying the old one, because the data processor places
// `buffer_` itself in the response it hands out.
void VLFB::clearBuffer() { buffer_ = Value::table(); }

// ---- the queue ----

void VLFB::makeRequest(const FacebookRequestPtr& request) {
    // The queue is served from its back. With `queuePush` a request goes to the back and runs
    // next; without it, it goes to the front and runs after those already waiting. With A then B
    // added without `queuePush` and C with it, the order is C, A, B.
    if (!request) return;
    // A request can come here a second time, as for a further page, with its old timer still
    // running; that timer must not end the new round.
    cancelTimeout(*request);
    if (current_) {
        if (request->queuePush)
            queue_.push_back(request);
        else
            queue_.push_front(request);
        return;
    }
    process(request);
}

// The signal's path is the module, the notice and the number of the request type, for example
// {"VLFB", "requestBegan", "1"}, so the type is part of what an observer matches.
void VLFB::posted(std::string_view what, const FacebookRequest& request, const Args& payload) {
    defaultNotificationCentre(app())->notify(
        Signal(std::vector<std::string>{"VLFB", std::string(what), std::to_string(static_cast<int>(request.type))}),
        payload);
}

void VLFB::process(const FacebookRequestPtr& request) {
    // Runs only when no request is current: `makeRequest` queues otherwise. Each branch sets
    // `current_` before it calls the backend, so an answer that arrives during the call finds its
    // request.
    switch (request->type) {
        case FBRequestType::Logout:
            current_ = request;
            startTimeout(request);
            // A logout drops the requests still waiting, the one due next first. `current_` is
            // already the logout, so a request made by one of their callbacks is queued and not
            // started in the middle of this loop.
            failWaiting(true);
            posted("requestBegan", *request, {Value(request)});
            backend_->logout();
            return;
        case FBRequestType::Login:
            current_ = request;
            if (request->blockInterface) block(*request);
            startTimeout(request);
            posted("requestBegan", *request, {Value(request)});
            backend_->login(request->permissions.isNil() ? basicSet() : request->permissions);
            return;
        case FBRequestType::Request:
        case FBRequestType::ShowDialog:
            break;
    }
    auto token = getAccessToken();
    if (!token) {
        // With no token the request is not queued: the continuation of the implicit login holds it
        // and makes it again after success.
        loginFor(request, true);
        return;
    }
    if (request->cleanbuffer) clearBuffer();
    const std::vector<std::string> needed = permissionNames(request->permissions);
    const bool granted =
        std::all_of(needed.begin(), needed.end(), [&](const std::string& n) { return token->grants(n); });
    // `requestedPermissions` marks that a login for the missing permissions was already made. If
    // the user declined them, the second pass hands the request over anyway and leaves the refusal
    // to the backend; without the mark it would ask for a login again and again.
    if (granted || request->requestedPermissions) {
        handOver(request);
        return;
    }
    request->requestedPermissions = true;
    loginFor(request, false);
}

void VLFB::handOver(const FacebookRequestPtr& request) {
    current_ = request;
    if (request->blockInterface) block(*request);
    // A dialog gets no timer, since how long it stays open is up to the user.
    if (request->type == FBRequestType::Request) startTimeout(request);
    posted("requestBegan", *request, {Value(request)});
    if (request->type == FBRequestType::Request)
        backend_->request(request->path, request->httpMethod, request->params);
    else
        backend_->showDialog(request->action, request->params);
}

void VLFB::loginFor(const FacebookRequestPtr& waiting, bool implicit) {
    // The continuation is stored in a request that the client itself holds, so a strong pointer
    // here would form a cycle and keep the client alive.
    std::weak_ptr<VLFB> self = std::static_pointer_cast<VLFB>(shared_from_this());
    FacebookCallback continuation = [self, waiting](const Value& event) {
        auto client = self.lock();
        if (!client) return;
        // Covers a failed, cancelled or timed-out login. The waiting request was never sent, so it
        // is failed directly and not through `finishCurrentRequest`, which handles only
        // `current_`.
        if (isError(event) || event.get("phase") != Value("login")) {
            client->failRequest(waiting);
            return;
        }
        // `finishCurrentRequest` calls this callback before it clears `current_`, so `makeRequest`
        // queues the request. Pushed to the back, it is the next one taken once the login has
        // finished.
        waiting->queuePush = true;
        client->makeRequest(waiting);  // the login is still in flight: it waits at the end
    };
    if (!implicit) {
        // This login goes through `makeRequest` like one the application asks for, and names the
        // permissions the waiting request needs.
        login({.permissions = waiting->permissions,
               .callback = std::move(continuation),
               .blockInterface = false,
               .additionalPermissions = true});
        return;
    }
    // The implicit login: the basic set, never blocking.
    auto loginRequest = std::make_shared<FacebookRequest>(FBRequestType::Login);
    // Only the basic set is asked for here. If the waiting request needs more, its second pass
    // through `process` finds a token without those permissions and makes the explicit login.
    loginRequest->permissions = basicSet();
    loginRequest->callback = std::move(continuation);
    loginRequest->origin = waiting->origin;
    current_ = loginRequest;
    if (waiting->cleanbuffer) clearBuffer();
    startTimeout(loginRequest);
    posted("requestBegan", *loginRequest, {Value(loginRequest)});
    backend_->login(loginRequest->permissions);
}

void VLFB::finishCurrentRequest(const Value& event) {
    // A copy of the pointer keeps the request alive after `current_` is cleared below.
    const FacebookRequestPtr request = current_;
    if (!request) return;
    cancelTimeout(*request);
    // `current_` stays set during the callback, so requests made there are queued and the order
    // holds. An error raised by the callback is contained, otherwise the queue would stop here.
    if (auto error = callBack(request->callback, event); error && debug()) {
        app().console().print("Failed on request callback: " + *error);
        app().console().print("Requested started at: " + request->origin);
    }
    if (!isError(event)) {
        auto& analytics = app().get<VLAnalytics>();
        if (request->analytics) analytics.sendSocialHit("Facebook", *request->analytics);
        if (request->omniataAnalytics) analytics.logEvent(*request->omniataAnalytics);
    }
    posted("requestFinished", *request, {Value(request), event});
    // Cleared before the next request is taken; with it still set, `makeRequest` would put that
    // request straight back into the queue.
    current_ = nullptr;
    if (!queue_.empty()) {
        FacebookRequestPtr next = queue_.back();
        queue_.pop_back();
        makeRequest(next);
    }
}

// Ends a request that never reached the backend: its callback gets the bare failure record. No
// "requestFinished" notice is posted, and neither `current_` nor the queue is touched.
void VLFB::failRequest(const FacebookRequestPtr& request) {
    cancelTimeout(*request);
    if (request->analytics)
        app().get<VLAnalytics>().sendErrorHit("FB-Request Failed (Login Failure): " + *request->analytics);
    if (auto error = callBack(request->callback, failure()); error && debug())
        app().console().print("Failed on request callback: " + *error);
}

void VLFB::failWaiting(bool nextFirst) {
    std::deque<FacebookRequestPtr> waiting;
    // The queue is emptied before any callback runs. Requests that the callbacks make go into the
    // new queue, so they are neither failed here nor able to upset the loop.
    waiting.swap(queue_);
    if (nextFirst)
        for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) failRequest(*it);
    else
        for (auto& r : waiting) failRequest(r);
}

// ---- time-outs ----

void VLFB::startTimeout(const FacebookRequestPtr& request) {
    // Keeps at most one timer per request, however often it is sent.
    cancelTimeout(*request);
    std::weak_ptr<VLFB> self = std::static_pointer_cast<VLFB>(shared_from_this());
    // The request holds its timer, so the timer's closure refers back only weakly; a request that
    // is gone simply makes the timer do nothing.
    std::weak_ptr<FacebookRequest> weak = request;
    request->timeout_ = timer::performWithDelay(
        app(), config_.timeoutTime,
        [self, weak](const TimerEvent&) {
            auto client = self.lock();
            auto r = weak.lock();
            if (client && r) client->timedOut(r);
        },
        1, false);
}

void VLFB::cancelTimeout(FacebookRequest& request) {
    if (!request.timeout_) return;
    request.timeout_->cancel();
    request.timeout_ = nullptr;
}

void VLFB::timedOut(const FacebookRequestPtr& request) {
    // The timer has fired, so it is dropped here, and the later `cancelTimeout` finds nothing to
    // cancel.
    request->timeout_ = nullptr;
    if (current_ != request) return;
    // Its answer may still come: it will be known for what it is.
    ++owed_[std::string(eventTypeOf(request->type))];
    // Must come before the request is finished: finishing may start the next request, whose own
    // block would then be lifted by mistake.
    if (interfaceBlocked_) unblock();
    finishCurrentRequest(failure());
}

// ---- the backend's events ----

void VLFB::block(const FacebookRequest&) {
    app().get<ActivityIndicator>().setActivityIndicator(true);
    interfaceBlocked_ = true;
}

void VLFB::unblock() {
    app().get<ActivityIndicator>().setActivityIndicator(false);
    interfaceBlocked_ = false;
}

void VLFB::onEvent(const Value& received) {
    const Value event = received.isTable() ? received : failure();
    const std::string type = event.get("type").stringOr("");
    // Late answers are counted by event type. After one timed-out graph request `owed_["request"]`
    // is 1: the next "request" event is dropped and the entry erased, and the one after it is
    // matched to `current_`. This stands before `unblock`, so a late answer does not lift the
    // block of the request now out.
    if (auto owed = owed_.find(type); owed != owed_.end() && owed->second > 0) {
        // The late answer of a request that timed out: not the answer of the one now out.
        if (--owed->second == 0) owed_.erase(owed);
        return;
    }
    if (interfaceBlocked_) unblock();
    if (!current_) return;
    const std::string_view expected = eventTypeOf(current_->type);
    if (type != expected) {
        if (debug()) throw Error("Unexpected response type. Expecting " + std::string(expected) + ", got " + type);
        return;
    }
    // A session event always ends the current login or logout, whatever its phase; the phases
    // named below also update the stored login flag.
    if (type == "session") {
        const Value phase = event.get("phase");
        auto& settings = app().get<VLSettingsFile>();
        if (phase == Value("login")) {
            settings.write(kDidLoginKey, true);
        } else if (phase == Value("logout") || phase == Value("loginFailed") || phase == Value("loginCancelled")) {
            // A failed or cancelled login becomes an error for the callback and the analytics in
            // `finishCurrentRequest`. A logout is the answer that was asked for and stays a
            // success.
            if (phase != Value("logout")) event.set("isError", true);
            // The waiting requests fail before the current one is finished, so
            // `finishCurrentRequest` cannot start one of them without a session.
            failWaiting(false);
            settings.write(kDidLoginKey, false);
        }
        finishCurrentRequest(event);
        return;
    }
    if (isError(event)) {
        const std::string response = withoutToken(event.get("response").toString());
        app().get<VLAnalytics>().sendErrorHit("FB-Error (" + current_->analytics.value_or("Unk") + "): " + response);
        if (debug()) app().console().print("Request failed: " + response + ". " + current_->origin + ": ");
        finishCurrentRequest(event);
        return;
    }
    // The processor may clear or replace `current_` when it asks for a further page, so the
    // request is held here while its processor runs.
    const FacebookRequestPtr request = current_;
    // False means the processor has taken over, as when the request is already out again for its
    // next page; finishing now would call the callback with partial data.
    if (request->processResponse && !request->processResponse(*this, event, request->processResponseParams)) return;
    finishCurrentRequest(event);
}

// ---- response processors ----

bool VLFB::processResponse(VLFB&, const Value& event, const Value&) {
    // An error passes unchanged, and true lets the request finish with it.
    if (isError(event)) return true;
    const Value response = event.get("response");
    event.set("response", response.isString() ? decodeJson(response.asString()) : response);
    return true;
}

bool VLFB::processResponseData(VLFB& client, const Value& event, const Value&) {
    return processResponseDataWithFilters(client, event, Value());
}

// Gathers the `data` entries of every page in `buffer_`. While a usable next link exists it sends
// the same request again and returns false; on the last page it puts all gathered entries into
// that page's record and returns true.
bool VLFB::processResponseDataWithFilters(VLFB& client, const Value& event, const Value& filters) {
    if (isError(event)) return true;
    const Value response = event.get("response");
    Value record = response.isString() ? decodeJson(response.asString()) : response;
    if (!record.isTable()) record = Value::table();
    const Value data = record.get("data");
    if (data.isTable()) {
        for (const Value& entry : data.asTable()->array()) {
            bool matches = true;
            // An entry must equal the filters in each named field: with {a = 1}, {a = 1, b = 2} is
            // kept and {a = 2} is not. An entry that is not a table passes only when there are no
            // filters.
            if (filters.isTable() && entry.isTable())
                filters.asTable()->forEachHashEntry(
                    [&](const Value& k, const Value& v) { matches = matches && entry.get(k) == v; });
            else if (filters.isTable() && !filters.asTable()->empty())
                matches = false;
            if (matches) client.buffer_.asTable()->push(entry);
        }
        const Value next = record.get("paging").get("next");
        if (next.isString() && client.current_) {
            if (auto path = client.nextPagePath(next.asString())) {
                const FacebookRequestPtr request = client.current_;
                request->path = *path;
                // Set to false so that `process` does not throw away the pages gathered so far.
                request->cleanbuffer = false;
                // With `current_` empty, `makeRequest` sends the next page at once, ahead of the
                // queue; otherwise the request would wait behind itself.
                client.current_ = nullptr;
                client.makeRequest(request);
                return false;
            }
        }
    }
    record.set("data", client.buffer_);
    event.set("response", record);
    return true;
}

bool VLFB::processPostToWallResponse(VLFB&, const Value& event, const Value&) {
    if (isError(event)) return true;
    const Value response = event.get("response");
    const std::string text = response.stringOr("");
    // A cancelled post arrives as an ordinary answer, so it is recognised by its text and marked
    // as an error here. The error branch of `onEvent` is already past, so no error hit is sent,
    // but `finishCurrentRequest` sees the mark and skips the success analytics.
    if (response.isString() && (text.find("was cancelled by user") != std::string::npos ||
                                text == "fbconnect://success?PostID=(null)" || text == "fbconnect://success?PostID=")) {
        event.set("isError", true);
        event.set("response", "User cancelled");
        return true;
    }
    event.set("response", response.isString() ? decodeJson(text) : response);
    return true;
}

// Turns a page link into a path for the backend. After the base address,
// "v2.0/me/friends?access_token=x&limit=25" gives "me/friends?limit=25&"; the closing "&" stays. A
// link that does not start with the base address gives nullopt, and the caller then treats the
// page as the last.
std::optional<std::string> VLFB::nextPagePath(const std::string& link) const {
    const std::string& base = app().get<ServiceAddresses>().facebookGraph;
    if (link.rfind(base, 0) != 0) return std::nullopt;
    std::string rest = link.substr(base.size());
    if (!rest.empty() && rest[0] == 'v') {
        const std::size_t slash = rest.find('/');
        if (slash != std::string::npos) rest = rest.substr(slash + 1);
    }
    // The token stays with the backend: a page link's own copy is dropped. Each part of the
    // query is escaped again, so that nothing in the link changes the path's shape.
    const std::size_t q = rest.find('?');
    const std::string path = rest.substr(0, q);
    std::string kept;
    if (q != std::string::npos) {
        for (const std::string& pair : VLString::split(rest.substr(q + 1), "&")) {
            if (pair.empty()) continue;
            const std::size_t eq = pair.find('=');
            // The key is unescaped before it is compared, so "access%5Ftoken" is dropped as well.
            // Without an "=" the whole part is the key, and it is written back without one.
            const std::string key = engine::url::unescape(pair.substr(0, eq));
            if (key == "access_token") continue;
            kept += engine::url::escape(key);
            if (eq != std::string::npos) kept += "=" + engine::url::escape(engine::url::unescape(pair.substr(eq + 1)));
            kept += "&";
        }
    }
    return kept.empty() ? path : path + "?" + kept;
}

// ---- core operations ----

void VLFB::login(FBLoginParams params) {
    auto request = std::make_shared<FacebookRequest>(FBRequestType::Login);
    // A login without permissions asks for the basic set, so the request's permissions are never
    // nil here.
    request->permissions = params.permissions.isNil() ? basicSet() : params.permissions;
    request->callback = std::move(params.callback);
    request->blockInterface = params.blockInterface;
    request->additionalPermissions = params.additionalPermissions;
    request->origin = "login";
    makeRequest(request);
}

void VLFB::logout(FBCallbackParams params) {
    auto request = std::make_shared<FacebookRequest>(FBRequestType::Logout);
    request->callback = std::move(params.callback);
    // Placed at the back, a logout made while another request is out runs next, and `process` then
    // fails those still waiting.
    request->queuePush = true;
    request->origin = "logout";
    makeRequest(request);
}

void VLFB::getPermissions(FBPermissionsParams params) {
    Value cache = getCacheForId(std::string(kPermissionsCacheId));
    // Setting the entry to nil makes the lookup below miss, so the answer is fetched again.
    if (params.invalidateCache) cache.set(params.userId, Value());
    const Value cached = cache.get(params.userId);
    if (!cached.isNil()) {
        // A cached answer calls the callback before this method returns, and an error it raises
        // reaches the caller; after a real request `finishCurrentRequest` contains it.
        if (params.callback) params.callback(cached);
        return;
    }
    // The user id is escaped so that it stays a single part of the path.
    auto request = graph("getPermissions", engine::url::escape(params.userId) + "/permissions", "GET", Value());
    request->processResponse = &VLFB::processResponseData;
    request->queuePush = params.queuePush;
    request->callback = [cache, userId = params.userId, callback = std::move(params.callback)](const Value& event) {
        // The whole event is cached, since a later hit hands it to the callback in place of a real
        // one. Errors and empty responses are left out, so the next call asks again. Storing comes
        // first, so a callback that asks for the same user gets the cached answer.
        if (!isError(event) && !event.get("response").isNil()) cache.set(userId, event);
        if (callback) callback(event);
    };
    makeRequest(request);
}

}  // namespace vl
