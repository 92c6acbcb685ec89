/*
 * Runs Facebook operations one at a time over the native library. Each public operation builds a
 * Request and gives it to makeRequest, which sends it or queues it, behind a login when there is
 * none yet. The library answers through the listener registered by the login; onEvent matches the
 * event to current_, handleEvent and processAnswer fill buffer_, and finish runs the callback and
 * lets the next request out. Scores and achievements leave this path: once the user id is known
 * they are posted straight over HTTP.
 */
#include "vllibrary/old/VLFB-v1.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Crypto.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

Value FacebookV1::failure() { return Value::record({{"isError", true}}); }

// What the console is shown of a record: any token left out, any token in a text hidden.
void FacebookV1::dump(const char* heading, const Value& value) {
    // The token fields are dropped from a new table, so the caller's record keeps them. Only
    // top-level fields are dropped this way; a token deeper in the record or inside a text is left
    // to withoutToken, which each printed chunk passes through.
    app().console().print(heading);
    Value shown = value;
    if (value.isTable()) {
        shown = Value::table();
        for (const auto& [k, v] : value.asTable()->entries())
            if (k != Value("token") && k != Value("access_token")) shown.set(k, v);
    }
    for (const auto& chunk : printTableChunks(app(), shown)) app().console().print(withoutToken(chunk));
}

bool FacebookV1::matchesFilters(const Value& entry, const Value& filters) {
    // No filters let every entry through. With {installed = true}, an entry lacking `installed` or
    // holding another value is refused, and so is an entry that is no table.
    if (!filters.isTable()) return true;
    for (const auto& [k, v] : filters.asTable()->entries())
        if (!entry.isTable() || entry.get(k) != v) return false;
    return true;
}

void FacebookV1::Config::schema(Schema<Config>& s) {
    s.field("appId", &Config::appId).field("appToken", &Config::appToken).field("timeoutTime", &Config::timeoutTime);
}

FacebookV1::FacebookV1(engine::App& app, double timeoutMs, bool globalConfig)
    : ModuleObject(app), library_(Native::plugin(app, kLibrary, Native::Missing::Quiet)), buffer_(Value::table()) {
    Value config = require(app, configModule(app, modules::VLConfig::VLFBConfig));
    if (!config.isTable() && globalConfig) config = global(app, "configVLFB");
    const Value timeout = config.isTable() ? config.get("timeoutTime") : Value();
    if (config.isTable())
        config_ = fromValue<Config>(Value::record({{"appId", config.get("appId")},
                                                   {"appToken", config.get("appToken")},
                                                   {"timeoutTime", timeout}}),
                                    {&app.console(), globalConfig ? "VLFB-v2" : "VLFB-v1", "load"});
    // The timeout is read apart from the record because, after conversion, a missing setting would
    // look the same as the default in Config. Only a missing one takes the constructor's value.
    if (timeout.isNil()) config_.timeoutTime = timeoutMs;
}

Value FacebookV1::defaultPermissions() {
    return Value::array({"basic_info", "publish_stream", "user_likes", "friends_likes", "publish_actions"});
}

bool FacebookV1::didLogin() const {
    // This is the stored flag, not loggedIn_: after a restart it can be true while the next
    // request still has to log in first. A missing or non-boolean setting reads as false.
    const Value v = app().get<VLSettingsFile>().read(VLFB::kDidLoginKey);
    return v.isBool() && v.asBool();
}

// ---- the queue ----

bool FacebookV1::failWithoutLibrary(const RequestPtr& request) {
    if (library_.present()) return false;
    // No library to answer (the desktop): the request ends at once, as a failure.
    if (request->callback) (void)protectedCall([&] { request->callback(failure()); });
    return true;
}

void FacebookV1::makeRequest(const RequestPtr& request) {
    if (!request || failWithoutLibrary(request)) return;
    // One request is in flight at a time, since an event is matched to current_ by its type alone.
    // New requests enter at the front and finish takes from the back, so A, B, C go out in that
    // order.
    if (current_) {
        queue_.push_front(request);
        return;
    }
    // The request waits in the queue while a login without a callback takes its place in flight.
    // When that login succeeds, finish takes the request out again and it passes this test.
    if (!loggedIn_ && request->type != FBRequestType::Login) {
        queue_.push_front(request);
        auto first = std::make_shared<Request>();
        first->type = FBRequestType::Login;
        first->permissions = defaultPermissions();
        send(first);
        return;
    }
    send(request);
}

void FacebookV1::send(const RequestPtr& request) {
    Value shown = Value::record({{"type", static_cast<int>(request->type)},
                                 {"path", request->path},
                                 {"httpMethod", toValue(request->httpMethod)},
                                 {"params", request->params},
                                 {"action", request->action},
                                 {"cleanbuffer", request->cleanbuffer}});
    dump("MAKING REQUEST OLD", shown);
    // The request and its timer are in place before the library is called, so an event raised
    // during the call already finds its request and can cancel the timer.
    current_ = request;
    // buffer_ is shared by all requests. Without cleanbuffer a request starts with what the one
    // before left there, which resend uses to keep the pages already gathered.
    if (request->cleanbuffer) buffer_ = Value::table();
    // The timer holds the client weakly: it does not keep it alive, and does nothing once it is
    // gone.
    std::weak_ptr<FacebookV1> self = std::static_pointer_cast<FacebookV1>(shared_from_this());
    timeout_ = timer::performWithDelay(
        app(), config_.timeoutTime,
        [self](const TimerEvent&) {
            if (auto client = self.lock()) client->timedOut();
        },
        1, false);
    switch (request->type) {
        case FBRequestType::Login: {
            // Only a login passes a listener, so the events of later logouts, requests and dialogs
            // arrive through this one too. It must therefore outlive the login, and listener_
            // keeps its connection until the next login replaces it.
            FacebookListener listener([this](const Value& event) { onEvent(event); });
            listener_ = listener.connection();
            library_.call("login", config_.appId, [listener](const Value& event) { listener(event); },
                          request->permissions.isNil() ? defaultPermissions() : request->permissions);
            break;
        }
        case FBRequestType::Logout:
            library_.call("logout");
            break;
        case FBRequestType::Request:
            library_.call("request", request->path, toValue(request->httpMethod), request->params);
            break;
        case FBRequestType::ShowDialog:
            library_.call("showDialog", request->action, request->params);
            break;
    }
}

void FacebookV1::finish(const Value& answer) {
    // Ends the request in flight; a second call with none in flight does nothing. The local
    // pointer keeps the request, and the callback being run, alive after current_ is cleared.
    const RequestPtr request = current_;
    if (!request) return;
    if (timeout_) timeout_->cancel();
    timeout_ = nullptr;
    dump("FINISH currentRequest", answer);
    if (request->callback) {
        // current_ is still set while the callback runs, so a request made inside it is queued
        // behind those already waiting. That also keeps buffer_, which `answer` often refers to,
        // from being changed by a new send during the callback. An error in the callback is
        // printed and the queue goes on.
        if (auto error = protectedCall([&] { request->callback(answer); }))
            app().console().print("Failed on request callback: " + *error);
    }
    current_ = nullptr;
    if (!queue_.empty()) {
        // Taken out before makeRequest, which may put it back in the queue behind a login.
        RequestPtr next = queue_.back();
        queue_.pop_back();
        makeRequest(next);
    }
}

void FacebookV1::timedOut() {
    timeout_ = nullptr;
    if (!current_) return;
    // The count is kept by event type. Two timed-out Graph requests leave 2 under "request": the
    // next two "request" events are dropped and the third is read as an answer.
    ++owed_[std::string(eventTypeOf(current_->type))];  // its answer, should it come, is dropped
    buffer_ = failure();
    finish(buffer_);
}

// ---- the library's events ----

void FacebookV1::onEvent(const Value& event) {
    dump("FB LISTENER", event);
    const std::string type = event.get("type").stringOr("");
    // Late answers are counted off before the match with current_, because a newer request of the
    // same type may be in flight and would otherwise take the old answer as its own.
    if (auto owed = owed_.find(type); owed != owed_.end() && owed->second > 0) {
        --owed->second;
        return;
    }
    // Events with nothing in flight, or of another type than the request in flight, are ignored.
    if (!current_ || type != eventTypeOf(current_->type)) return;
    handleEvent(event);
}

void FacebookV1::handleEvent(const Value& event) {
    const std::string type = event.get("type").stringOr("");
    if (event.get("isError").truthy()) {
        (void)app().get<engine::NativeUi>().showAlert("FB-Error", event.get("response").toString(), {"OK"});
        // The waiting requests are moved out before their callbacks run. Requests made by those
        // callbacks go into the emptied queue, since current_ is still set, and are sent after
        // finish instead of being dropped with the rest.
        std::deque<RequestPtr> dropped;
        dropped.swap(queue_);
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)  // in the order they were made
            if (const auto& waiting = *it; waiting->callback) (void)protectedCall([&] { waiting->callback(event); });
        buffer_ = event;
        finish(buffer_);
        return;
    }
    if (type == "session") {
        const std::string phase = event.get("phase").stringOr("");
        if (phase == "login") {
            // Set before finish, which lets the next waiting request out: were it still false,
            // makeRequest would start another login.
            loggedIn_ = true;
            app().get<VLSettingsFile>().write(VLFB::kDidLoginKey, true);
        } else if (phase == "logout" || phase == "loginFailed" || phase == "loginCancelled") {
            loggedIn_ = false;
            // Cleared before finish, so none of the requests waiting until now goes out. One made
            // in the callback that finish runs is queued afterwards and does go out, behind a new
            // login.
            queue_.clear();
            app().get<VLSettingsFile>().write(VLFB::kDidLoginKey, false);
        }
        // Any other phase changes no state but still ends the request.
        finish(buffer_);
    } else if (type == "request") {
        processAnswer(decodeJson(event.get("response").stringOr("")));
    } else {
        finish(buffer_);
    }
}

std::optional<std::string> FacebookV1::nextPage(const Value& answer) const {
    const Value next = answer.isTable() ? answer.get("paging").get("next") : Value();
    const std::string& base = app().get<ServiceAddresses>().facebookGraph;
    // The link must begin with the Graph endpoint's address; a link to anywhere else, or none,
    // ends the paging. What follows the address is returned in the form of a request path.
    if (!next.isString() || next.asString().rfind(base, 0) != 0) return std::nullopt;
    return next.asString().substr(base.size());
}

void FacebookV1::resend(const std::string& path) {
    // The same Request goes out again, so its callback, filters and processor carry over to the
    // next page. It goes to send and not through makeRequest, so no waiting request gets in
    // between two pages.
    const RequestPtr again = current_;
    again->path = path;
    // Otherwise send would empty the buffer and lose the entries of the earlier pages.
    again->cleanbuffer = false;
    if (timeout_) timeout_->cancel();
    timeout_ = nullptr;
    current_ = nullptr;
    send(again);
}

void FacebookV1::processAnswer(const Value& answer) {
    switch (current_->processor) {
        case Processor::None:
            break;
        case Processor::Store:
            buffer_ = answer;
            break;
        case Processor::List: {
            // Entries are pushed onto the buffer, so it has to be a table, and a failure left by
            // an earlier request must not mark this list as failed.
            if (!buffer_.isTable() || buffer_.get("isError").truthy()) buffer_ = Value::table();
            const Value data = answer.isTable() ? answer.get("data") : Value();
            if (data.isTable())
                for (const Value& entry : data.asTable()->array())
                    if (matchesFilters(entry, current_->filters)) buffer_.asTable()->push(entry);
            if (auto page = nextPage(answer)) {
                resend(withoutToken(*page));
                // The request is still in flight, so finish is not reached until the last page.
                // Pages of 25, 25 and 3 entries without filters mean three sends and one callback
                // with 53 entries.
                return;
            }
            break;
        }
        default:  // the second form's, never made by this one
            break;
    }
    finish(buffer_);
}

// ---- operations ----

FacebookV1::RequestPtr FacebookV1::graph(std::string path, Processor processor, FacebookCallback callback,
                                         bool cleanbuffer) {
    // The type stays Request by default. An unset httpMethod is passed on as it is; the posting
    // operations set "POST" themselves.
    auto r = std::make_shared<Request>();
    r->path = std::move(path);
    r->processor = processor;
    r->callback = std::move(callback);
    r->cleanbuffer = cleanbuffer;
    return r;
}

void FacebookV1::login(FacebookCallback callback, const Value& permissions) {
    auto r = std::make_shared<Request>();
    r->type = FBRequestType::Login;
    r->permissions = permissions.isNil() ? defaultPermissions() : permissions;
    r->callback = std::move(callback);
    makeRequest(r);
}

void FacebookV1::logout(FacebookCallback callback) {
    auto r = std::make_shared<Request>();
    r->type = FBRequestType::Logout;
    r->callback = std::move(callback);
    makeRequest(r);
}

void FacebookV1::postToWall(const Value& attachment, FacebookCallback callback, const std::string& userId) {
    // Without a callback the user is told of the success by an alert, while a failure shows
    // nothing from here. A given callback replaces the alert.
    if (!callback) {
        engine::App* app = &this->app();
        callback = [app](const Value& answer) {
            if (!(answer.isTable() && answer.get("isError").truthy()))
                (void)app->get<engine::NativeUi>().showAlert("Share on Facebook", "Message posted!", {"Ok"});
        };
    }
    auto r = graph(engine::url::escape(userId) + "/feed", Processor::Store, std::move(callback), false);
    r->httpMethod = "POST";
    r->params = attachment;
    makeRequest(r);
}

void FacebookV1::postPhotoToUserAlbum(const std::string&, const Value& baseDir, const std::string& fileName,
                                      FacebookCallback callback) {
    auto r = graph("me/photos", Processor::Store, std::move(callback), false);
    r->httpMethod = "POST";
    r->params = Value::record(
        {{"source", Value::record({{"baseDir", baseDir}, {"filename", fileName}, {"type", "image"}})}});
    makeRequest(r);
}

void FacebookV1::showDialog() {
    auto r = std::make_shared<Request>();
    r->type = FBRequestType::ShowDialog;
    r->action = "stream.publish";
    r->params = Value::table();
    makeRequest(r);
}

// With no processor and no callback, the answer is seen only in the console, where onEvent prints
// it.
void FacebookV1::getPlatformInfo() { makeRequest(graph("platform", Processor::None, {})); }

void FacebookV1::getUserInfo(FacebookCallback callback, const std::string& userId) {
    std::weak_ptr<FacebookV1> self = std::static_pointer_cast<FacebookV1>(shared_from_this());
    makeRequest(graph(engine::url::escape(userId), Processor::Store, [self, callback](const Value& answer) {
        auto client = self.lock();
        if (!client) return;
        // The id is stored before the caller's callback runs, which withUserId relies on. A failed
        // answer leaves the known id alone; a good one without `id` clears it.
        if (answer.isTable() && !answer.get("isError").truthy()) {
            const Value id = answer.get("id");
            client->userId_ = id.isNil() ? std::nullopt : std::optional<std::string>(id.toString());
        }
        if (callback) callback(answer);
    }));
}

void FacebookV1::getUserFriends(FacebookCallback callback, const std::string& userId) {
    makeRequest(graph(engine::url::escape(userId) + "/friends", Processor::List, std::move(callback)));
}

void FacebookV1::getUserFriendsWithApp(FacebookCallback callback, const std::string& userId) {
    // `installed` has to be asked for by name, because the filter below tests it on each entry.
    auto r = graph(engine::url::escape(userId) + "/friends?fields=name,installed", Processor::List, std::move(callback));
    r->filters = Value::record({{"installed", true}});
    makeRequest(r);
}

void FacebookV1::likeObject(const std::string& objectId, FacebookCallback callback) {
    // The processor is None, so the callback gets the emptied buffer and not the service's answer;
    // after an error or a time-out it gets a record with isError set.
    auto r = graph(engine::url::escape(objectId) + "/likes", Processor::None, std::move(callback));
    r->httpMethod = "POST";
    makeRequest(r);
}

void FacebookV1::withUserId(std::function<void()> then) {
    // With a known id `then` runs at once, inside the caller's call; otherwise it runs after a
    // queued user info request, and not at all if that yields no id.
    if (userId_ && !userId_->empty()) {
        then();
        return;
    }
    std::weak_ptr<FacebookV1> self = std::static_pointer_cast<FacebookV1>(shared_from_this());
    getUserInfo([self, then](const Value&) {
        // `then` may hold a bare pointer to the client, as setScore and completeAchievement do, so
        // the client is locked for as long as it runs.
        auto client = self.lock();
        if (client && client->userId_ && !client->userId_->empty()) then();
    });
}

void FacebookV1::postToGraph(const std::string& query, std::function<void(bool, const Value&)> done) {
    engine::HttpRequest request;
    request.method = "POST";
    // userId_ must be set, which callers ensure through withUserId. `query` must already be
    // escaped and contain its "?", since the token is added with "&": user "42" and
    // "/scores?score=7" give the path "42/scores?score=7&access_token=...".
    request.url = app().get<ServiceAddresses>().facebookGraph + engine::url::escape(*userId_) + query +
                  "&access_token=" + engine::url::escape(config_.appToken);
    app().console().print("VLFB-v1 POST " + withoutToken(request.url));
    // These posts take no place in the queue and can overlap with a request in flight. The
    // connections are kept in posts_ as long as the client lives.
    posts_.push_back(app().get<engine::Http>().request(std::move(request), [done](const engine::HttpResponse& r) {
        // A transport error gives (false, nil); any other reply is decoded even when its status is
        // a failure, so that completeAchievement can read the error code.
        done(!r.isError && r.status >= 200 && r.status < 300, r.isError ? Value() : decodeJson(r.response));
    }));
}

void FacebookV1::setScore(double score, std::function<void()> callback) {
    withUserId([this, score, callback] {
        // The callback takes no result and runs when the post ends, whether it succeeded or not.
        postToGraph("/scores?score=" + engine::url::escape(Value(score).toString()), [callback](bool, const Value&) {
            if (callback) callback();
        });
    });
}

void FacebookV1::completeAchievement(const std::string& achievementUrl, FacebookCallback callback) {
    withUserId([this, achievementUrl, callback] {
        postToGraph("/achievements?achievement=" + engine::url::escape(achievementUrl),
                    [callback](bool ok, const Value& answer) {
                        const Value error = answer.isTable() ? answer.get("error") : Value();
                        bool done = ok && error.isNil();
                        // An error record decides alone, whatever the status: a 400 with code 3501
                        // counts as completed, while a 200 with another code does not.
                        if (error.isTable()) done = error.get("code") == Value(kAchievementDoneBefore);
                        if (callback) callback(Value::record({{"didComplete", done}}));
                    });
    });
}

void FacebookV1::bind(Binder<FacebookV1>& b) {
    using M = FacebookV1;
    using CB = std::optional<FacebookCallback>;
    // A script that leaves out the user means the logged-in one, "me". A callback left out becomes
    // an empty function, which the operations test before calling.
    auto id = [](const std::optional<std::string>& u) { return u.value_or("me"); };
    b.name("VLFB-v1")
        .constant("FB_LOGIN", 1)
        .constant("FB_LOGOUT", 2)
        .constant("FB_REQUEST", 3)
        .constant("FB_SHOW_DIALOG", 4)
        .function("login", [](M& m, CB cb, const Value& p) { m.login(cb.value_or(nullptr), p); })
        .function("logout", [](M& m, CB cb) { m.logout(cb.value_or(nullptr)); })
        .function("postToWall", [id](M& m, const Value& a, CB cb, const std::optional<std::string>& u) {
            m.postToWall(a, cb.value_or(nullptr), id(u));
        })
        .function("postPhotoToWall", [id](M& m, const Value& a, CB cb, const std::optional<std::string>& u) {
            m.postToWall(a, cb.value_or(nullptr), id(u));
        })
        .function("postPhotoToUserAlbum",
                  [](M& m, const std::optional<std::string>& d, const Value& dir, const std::string& f, CB cb) {
                      m.postPhotoToUserAlbum(d.value_or(""), dir, f, cb.value_or(nullptr));
                  })
        .function("showDialog", &M::showDialog)
        .function("getPlatformInfo", &M::getPlatformInfo)
        .function("getUserInfo", [id](M& m, CB cb, const std::optional<std::string>& u) { m.getUserInfo(cb.value_or(nullptr), id(u)); })
        .function("getUserFriends",
                  [id](M& m, CB cb, const std::optional<std::string>& u) { m.getUserFriends(cb.value_or(nullptr), id(u)); })
        .function("getUserFriendsWithApp", [id](M& m, CB cb, const std::optional<std::string>& u) {
            m.getUserFriendsWithApp(cb.value_or(nullptr), id(u));
        })
        .function("likeObject", [](M& m, const std::string& o, CB cb) { m.likeObject(o, cb.value_or(nullptr)); })
        .function("setScore", [](M& m, double s, std::optional<std::function<void()>> cb) { m.setScore(s, cb.value_or(nullptr)); })
        .function("completeAchievement",
                  [](M& m, const std::string& url, CB cb) { m.completeAchievement(url, cb.value_or(nullptr)); })
        .function("didLogin", &M::didLogin);
}

VL_REGISTER_MODULE(modules::old::VLFB_v1, moduleValue<FacebookV1>);

}  // namespace vl
