/*
 * Runs Facebook logins, dialogs and web requests one at a time and gives their answers to
 * callbacks. An operation builds a Request and hands it to makeRequest, which queues it while
 * another is current, logs in when needed, asks once for missing permissions and otherwise sends
 * it. Answers return through handleEvent, where process decodes them or gathers their pages before
 * finish is called. A login's own callback waits until the permission list has been reloaded, so
 * loggedIn_, token_ and granted_ are up to date when it runs. Pictures take two steps, first the
 * address and then the file, each with its own cache entry.
 */
#include "vllibrary/old/VLFB-v2.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Crypto.hpp"
#include "engine/display/Display.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

namespace {

// An answer that is not a table counts as an error too, so callers may read fields of the event
// once this returns false.
bool isError(const Value& event) { return !event.isTable() || event.get("isError").truthy(); }

Value namesValue(const std::vector<std::string>& names) { return toValue(names); }

// "?fields=a,b" of a set or list of field names; nothing without any.
std::string fieldsQuery(const Value& fields) {
    // Each name is escaped but the commas between them are not, since they separate the fields.
    // The result starts with "?", so whatever follows it in a path must start with "&".
    std::string joined;
    for (const std::string& name : permissionNames(fields))
        joined += (joined.empty() ? "" : ",") + engine::url::escape(name);
    return joined.empty() ? "" : "?fields=" + joined;
}

// A number as a path shows it: whole numbers without a fraction.
std::string numberText(const Value& v) {
    // The cast drops the fraction part of the text: 1500.0 becomes "1500", while 1.5 and values
    // that are not numbers go through toString.
    if (v.isNumber() && std::floor(v.asNumber()) == v.asNumber()) return std::to_string(static_cast<long long>(v.asNumber()));
    return v.toString();
}

// The `data` of a finished paged request's answer, or false.
Value dataOr(const Value& event) {
    // False stands for both an error and an answer without data, so a callback can tell failure
    // from an empty list, which arrives as a table.
    if (isError(event)) return Value(false);
    const Value data = event.get("response").get("data");
    return data.isNil() ? Value(false) : data;
}

}  // namespace

// Progress of one getUserListPictures call. The picture callbacks and timers share it by
// shared_ptr, so it lives until the last step lets go of it.
struct FacebookV2::PictureList {
    Value users;
    Value requestParams;
    FacebookCallback callback;
    Value results = Value::table();
    // Zero-based index of the next user to fetch; nextPicture raises it before the fetch starts.
    std::size_t next = 0;
};

// The strings are the keys of the caller's table, so renaming a member must leave them as they
// are.
void FacebookV2::PictureParams::schema(Schema<PictureParams>& s) {
    s.field("userId", &PictureParams::userId)
        .field("requestParams", &PictureParams::requestParams)
        .field("invalidateCache", &PictureParams::invalidateCache)
        .field("callback", &PictureParams::callback);
}
void FacebookV2::UserListPicturesParams::schema(Schema<UserListPicturesParams>& s) {
    s.field("userList", &UserListPicturesParams::userList)
        .field("requestParams", &UserListPicturesParams::requestParams)
        .field("callback", &UserListPicturesParams::callback);
}

FacebookV2::FacebookV2(engine::App& app) : FacebookV1(app, kTimeoutMs, true) {}

// ---- permissions ----

std::vector<std::string> FacebookV2::permissionsFor(std::string_view operation) {
    // Built once, on the first call. The keys are views of string literals and so stay valid as
    // long as the map; a key made from a temporary string would not.
    static const std::map<std::string_view, std::vector<std::string>> sets = {
        {"setScore", {"basic_info", "publish_actions"}},
        {"deleteScore", {"basic_info", "publish_actions"}},
        {"showRequestDialog", {"basic_info", "publish_actions"}},
        {"deleteRequest", {"basic_info", "publish_actions"}},
        {"postToWall", {"basic_info", "publish_stream"}},
        {"showDialog", {"basic_info", "publish_stream"}},
        {"showMessageDialog", {"basic_info", "publish_stream"}},
        {"postPhotoToUserAlbum", {"basic_info", "photo_upload"}},
        {"getUserInfo", {"basic_info"}},
        {"getUserFriends", {"basic_info", "user_friends"}},
    };
    auto it = sets.find(operation);
    // An unknown operation gives an empty list, which granted() accepts, so it never leads to a
    // permission login.
    return it == sets.end() ? std::vector<std::string>{} : it->second;
}

// All names must be present in granted_, which holds the result of the last permission reload. An
// empty list is always granted.
bool FacebookV2::granted(const std::vector<std::string>& names) const {
    for (const std::string& name : names)
        if (!granted_.count(name)) return false;
    return true;
}

// One map serves the user ids as well as the fixed ids for permissions and picture files. The
// table is created on first use, so callers never have to test for a missing cache.
Value FacebookV2::getCacheForId(const std::string& id) {
    auto it = caches_.find(id);
    if (it == caches_.end()) it = caches_.emplace(id, Value::table()).first;
    return it->second;
}

// ---- the queue ----

void FacebookV2::makeRequest(const RequestPtr& r) {
    if (!r || failWithoutLibrary(r)) return;
    // Only one request may be current. With queuePush a request waits its turn at the back;
    // without it, it goes to the front, so of two such requests added in a row the later one
    // stands first.
    if (current_) {
        if (r->queuePush)
            queue_.push_back(r);
        else
            queue_.push_front(r);
        return;
    }
    // This comes before the session test, so an explicit login made while logged out also waits
    // for a basic_info login and is then sent with its own permissions.
    if (!loggedIn_) {
        loginFor(r, Value::array({"basic_info"}), true);
        return;
    }
    // Login and logout skip the permission check: the permissions on a login are the ones it asks
    // for, not ones it must already have.
    const bool session = r->type == FBRequestType::Login || r->type == FBRequestType::Logout;
    if (session || r->permissionsAsked || granted(permissionNames(r->permissions))) {
        send(r);
        return;
    }
    // Set before the login starts. When the request comes back here it is sent even if the user
    // refused the permissions, where otherwise it would ask for them again without end.
    r->permissionsAsked = true;
    loginFor(r, r->permissions, false);
}

// Errors thrown by the callback are dropped, so that one bad callback cannot stop handleEvent from
// failing the rest of the queue.
void FacebookV2::fail(const RequestPtr& request) {
    if (request->callback) (void)protectedCall([&] { request->callback(failure()); });
}

// Puts a login in front of a waiting request. The login's callback owns the waiting request but
// holds the client only weakly, so a pending login does not keep the client alive; if the client
// is gone, the waiting request gets no answer.
void FacebookV2::loginFor(const RequestPtr& waiting, const Value& permissions, bool initial) {
    std::weak_ptr<FacebookV2> self = std::static_pointer_cast<FacebookV2>(shared_from_this());
    auto login = std::make_shared<Request>();
    login->type = FBRequestType::Login;
    login->permissions = permissions;
    login->cleanbuffer = waiting->cleanbuffer;
    // A list of permissions is success; nothing, an error or a session event other than a login
    // is failure.
    login->callback = [self, waiting](const Value& answer) {
        auto client = self.lock();
        if (!client) return;
        const Value phase = answer.isTable() ? answer.get("phase") : Value();
        if (isError(answer) || (!phase.isNil() && phase != Value("login"))) {
            fail(waiting);
            return;
        }
        // Another request may have become current by now; in that case this one joins the back of
        // the queue instead of jumping ahead.
        waiting->queuePush = true;
        client->makeRequest(waiting);
    };
    // The first login must bypass makeRequest: loggedIn_ is still false there, so it would start
    // yet another login for this one, and so on without end. A permission login happens while
    // logged in and passes as a session request.
    if (initial)
        send(login);
    else
        makeRequest(login);
}

// ---- the library's events ----

void FacebookV2::handleEvent(const Value& event) {
    const std::string type = event.get("type").stringOr("");
    if (type == "session") {
        const std::string phase = event.get("phase").stringOr("");
        if (phase == "login") {
            loggedIn_ = true;
            const Value token = event.get("token");
            token_ = token.isNil() ? std::nullopt : std::optional<std::string>(token.toString());
            app().get<VLSettingsFile>().write(VLFB::kDidLoginKey, true);
            // Must run before finish below: it takes the callback off the current login, and since
            // that login is still current, the permission request it makes goes into the queue.
            refreshPermissions();
        } else if (phase == "logout" || phase == "loginFailed" || phase == "loginCancelled") {
            loggedIn_ = false;
            std::deque<RequestPtr> waiting;
            // The queue is emptied into a local one first, because a failing request's callback
            // may make new requests, and changing queue_ while looping over it would break the
            // loop.
            waiting.swap(queue_);
            for (const RequestPtr& r : waiting) fail(r);
            app().get<VLSettingsFile>().write(VLFB::kDidLoginKey, false);
        }
        finish(event);
        return;
    }
    if (event.get("isError").truthy()) {
        // The response text can contain the access token, so it passes through withoutToken before
        // it goes to analytics.
        app().get<VLAnalytics>().sendErrorHit("FB-Error: " + withoutToken(event.get("response").toString()));
        finish(event);
        return;
    }
    // When process has asked for a further page it returns false, and the request stays current
    // until the last page is in.
    if (process(event)) finish(event);
}

// Turns the raw response into what the callbacks expect by writing it back into the event. It
// needs a current request, whose processor picks the way.
bool FacebookV2::process(const Value& event) {
    const Value response = event.get("response");
    switch (current_->processor) {
        case Processor::Decode:
            event.set("response", decodeJson(response.stringOr("")));
            return true;
        // Collects all pages in buffer_. If page one brings 3 entries of which 2 pass the filters
        // and the last page brings 2 that pass, the callback sees one list of 4.
        case Processor::Paged: {
            Value answer = response.isString() ? decodeJson(response.asString()) : response;
            // An answer that is not a table becomes an empty one, so the request still ends
            // normally, with whatever has been gathered so far.
            if (!answer.isTable()) answer = Value::table();
            if (!buffer_.isTable() || buffer_.get("isError").truthy()) buffer_ = Value::table();
            const Value data = answer.get("data");
            if (data.isTable() && !data.asTable()->array().empty()) {
                for (const Value& entry : data.asTable()->array())
                    if (matchesFilters(entry, current_->filters)) buffer_.asTable()->push(entry);
            } else if (data.isTable()) {  // a record (a picture's address): its fields
                for (const auto& [k, v] : data.asTable()->entries()) buffer_.set(k, v);
            }
            // The same request is sent again with the next page's path, and its answer comes back
            // through here and adds to buffer_.
            if (auto page = nextPage(answer)) {
                resend(*page + "&");
                return false;
            }
            // The gathered entries replace the last page's data, so callbacks read response.data
            // in the same way for one page or many.
            answer.set("data", buffer_);
            event.set("response", answer);
            return true;
        }
        case Processor::PostResult:
            // Closing a dialog also brings an answer without an error, so success is told by this
            // text alone. Any other answer, including one that is not a string, is turned into an
            // error event.
            if (response.stringOr("").find("success?post_id") != std::string::npos) {
                event.set("response", decodeJson(response.asString()));
            } else {
                event.set("isError", true);
                event.set("response", "User cancelled");
            }
            return true;
        default:
            return true;
    }
}

// Reloads granted_ after a login and only then answers that login. Its callback therefore gets the
// permission list, or nil if the reload failed, rather than the session event.
void FacebookV2::refreshPermissions() {
    FacebookCallback loginCallback = std::move(current_->callback);
    // Moving from a callback does not promise to leave it empty, so it is cleared explicitly to
    // keep the login from being answered twice.
    current_->callback = nullptr;
    std::weak_ptr<FacebookV2> self = std::static_pointer_cast<FacebookV2>(shared_from_this());
    getPermissions({.userId = "me",
                    .callback =
                        [self, loginCallback](const Value& list) {
                            auto client = self.lock();
                            if (!client) return;
                            // Cleared even when the reload failed: with a nil list nothing counts
                            // as granted, and later requests ask again. The names are read from
                            // the list's first record.
                            client->granted_.clear();
                            const Value first = list.isTable() ? list.get(1) : Value();
                            if (first.isTable())
                                for (const std::string& name : permissionNames(first)) client->granted_.insert(name);
                            if (loginCallback) loginCallback(list);
                        },
                    .invalidateCache = true,
                    .queuePush = true});
}

// ---- requests of the operations ----

FacebookV2::RequestPtr FacebookV2::request(std::string path, const char* method, Processor processor,
                                           FacebookCallback callback, std::string_view operation) {
    // Builds a web request without sending it, so callers can still change it. A null method keeps
    // the Request's default, and without an operation no permissions are set on it.
    auto r = std::make_shared<Request>();
    r->path = std::move(path);
    if (method) r->httpMethod = method;
    r->processor = processor;
    r->callback = std::move(callback);
    r->cleanbuffer = true;
    if (!operation.empty()) r->permissions = namesValue(permissionsFor(operation));
    return r;
}

FacebookV2::RequestPtr FacebookV2::dialogRequest(std::string action, Value params, Processor processor,
                                                 FacebookCallback callback, std::string_view operation) {
    auto r = std::make_shared<Request>();
    r->type = FBRequestType::ShowDialog;
    r->action = std::move(action);
    r->params = std::move(params);
    r->processor = processor;
    r->callback = std::move(callback);
    if (!operation.empty()) r->permissions = namesValue(permissionsFor(operation));
    return r;
}

std::string FacebookV2::tokenQuery(bool first) const {
    // Pass true when the path has no query yet. After "me/friends" it starts with
    // "?access_token=", after "me/friends?fields=name" with "&access_token=". Without a token the
    // value is empty, which is why callers go through gated.
    return std::string(first ? "?" : "&") + "access_token=" + engine::url::escape(token_.value_or("")) + "&";
}

// Runs `then` once the operation's permissions and a token are both there, logging in at most once
// for them. makeRequest checks permissions as well, but it sees a path that is already built and
// cannot add a token to it.
void FacebookV2::gated(std::string_view operation, std::function<void()> then, std::function<void()> refused) {
    const std::vector<std::string> names = permissionsFor(operation);
    if (granted(names) && token_) {
        then();
        return;
    }
    std::weak_ptr<FacebookV2> self = std::static_pointer_cast<FacebookV2>(shared_from_this());
    login({.permissions = namesValue(names), .callback = [self, names, then, refused](const Value& answer) {
               auto client = self.lock();
               if (!client) return;
               // A successful login may still lack some of the permissions, so both conditions are
               // tested again. The locked client keeps the object alive while `then` runs, which
               // callers rely on when they capture `this`.
               if (!isError(answer) && client->granted(names) && client->token_)
                   then();
               else if (refused)
                   refused();
           }});
}

// ---- operations ----

void FacebookV2::login(FBLoginParams params) {
    auto r = std::make_shared<Request>();
    r->type = FBRequestType::Login;
    // Only a missing list gets the default set; an empty table is taken as given.
    r->permissions = params.permissions.isNil()
                         ? Value::array({"basic_info", "user_likes", "friends_likes", "publish_stream", "publish_actions"})
                         : params.permissions;
    r->callback = std::move(params.callback);
    makeRequest(r);
}

void FacebookV2::logout(FBCallbackParams params) {
    auto r = std::make_shared<Request>();
    r->type = FBRequestType::Logout;
    r->callback = std::move(params.callback);
    makeRequest(r);
}

// Answers from the cache when it can, calling the callback before it returns; otherwise the
// callback runs later. Callers must cope with both orders.
void FacebookV2::getPermissions(FBPermissionsParams params) {
    Value cache = getCacheForId(std::string(VLFB::kPermissionsCacheId));
    // Setting nil removes the cached entry, so the lookup below misses and the request is made.
    if (params.invalidateCache) cache.set(params.userId, Value());
    if (const Value cached = cache.get(params.userId); !cached.isNil()) {
        if (params.callback) params.callback(cached);
        return;
    }
    auto r = request(engine::url::escape(params.userId) + "/permissions", "GET", Processor::Paged,
                     [cache, userId = params.userId, callback = std::move(params.callback)](const Value& event) {
                         // On an error the callback gets nil and nothing is cached, so the next
                         // call tries again.
                         Value list;
                         if (!isError(event) && !event.get("response").isNil()) {
                             list = event.get("response").get("data");
                             cache.set(userId, list);
                         }
                         if (callback) callback(list);
                     });
    r->queuePush = params.queuePush;
    makeRequest(r);
}

void FacebookV2::postToWall(FBDialogParams params) {
    // Sent before the dialog opens, so it counts attempts and not finished posts. The other dialog
    // operations do the same.
    app().get<VLAnalytics>().sendSocialHit("Facebook", "Post to Wall");
    makeRequest(dialogRequest("feed", params.requestParams, Processor::PostResult, std::move(params.callback),
                              "postToWall"));
}

void FacebookV2::postPhotoToUserAlbum(FBDialogParams params) {
    auto r = request("me/photos", "POST", Processor::Decode, std::move(params.callback), "postPhotoToUserAlbum");
    r->params = params.requestParams;
    // Overrides the true that request() sets.
    r->cleanbuffer = false;
    makeRequest(r);
    app().get<VLAnalytics>().sendSocialHit("Facebook", "Post Photo to Album");
}

void FacebookV2::showDialog(FBDialogParams params) {
    app().get<VLAnalytics>().sendSocialHit("Facebook", "Show Dialog");
    makeRequest(dialogRequest("feed", params.requestParams, Processor::PostResult, std::move(params.callback),
                              "showDialog"));
}

void FacebookV2::showMessageDialog(FBDialogParams params) {
    app().get<VLAnalytics>().sendSocialHit("Facebook", "Send Message");
    makeRequest(dialogRequest("send", params.requestParams, Processor::PostResult, std::move(params.callback),
                              "showMessageDialog"));
}

void FacebookV2::showRequestDialog(FBDialogParams params) {
    app().get<VLAnalytics>().sendSocialHit("Facebook", "App Request");
    makeRequest(dialogRequest("apprequests", params.requestParams, Processor::None,
                              [callback = std::move(params.callback)](const Value& event) {
                                  // The callback gets the bare response, or false on an error, and
                                  // not the whole event that postToWall and showDialog pass on.
                                  if (callback) callback(isError(event) ? Value(false) : event.get("response"));
                              }));
}

void FacebookV2::getUserInfo(FBUserParams params) {
    makeRequest(request(engine::url::escape(params.userId), "GET", Processor::Decode,
                        [callback = std::move(params.callback)](const Value& event) {
                            if (!callback) return;
                            const Value user = event.get("response");
                            // A response that decodes to nil is reported as false, just like an
                            // error.
                            callback(isError(event) || user.isNil() ? Value(false) : user);
                        },
                        "getUserInfo"));
}

void FacebookV2::getUserFriends(FBUserParams params) {
    // Both functions given to gated need the callback, so they share it; only one of the two runs.
    auto callback = std::make_shared<FacebookCallback>(std::move(params.callback));
    gated(
        "getUserFriends",
        [this, userId = params.userId, fields = params.fields, filters = params.filters, callback] {
            // The path is built inside this function, after the gate, so it carries the token that
            // a login may just have brought.
            const std::string query = fieldsQuery(fields);
            auto r = request(engine::url::escape(userId) + "/friends" + query + tokenQuery(query.empty()), "GET",
                             Processor::Paged,
                             [callback](const Value& event) {
                                 if (*callback) (*callback)(dataOr(event));
                             },
                             "getUserFriends");
            // process applies these to each entry of each page, so they narrow the result here and
            // not the amount fetched.
            r->filters = filters;
            makeRequest(r);
        },
        [callback] {
            if (*callback) (*callback)(failure());
        });
}

void FacebookV2::getUserFriendsWithApp(FBUserParams params) {
    if (!params.fields.isTable()) params.fields = Value::table();
    params.fields.set("name", true);
    // The filter below tests this field, so it has to be among the fields asked for. Any filters
    // given by the caller are replaced.
    params.fields.set("installed", true);
    params.filters = Value::record({{"installed", true}});
    getUserFriends(std::move(params));
}

void FacebookV2::setScore(FBUserParams params) {
    auto callback = std::make_shared<FacebookCallback>(std::move(params.callback));
    gated(
        "setScore",
        [this, userId = params.userId, score = params.score, callback] {
            // The query already starts with "?score=", hence tokenQuery(false). numberText makes a
            // score of 1500.0 read as score=1500.
            makeRequest(request(engine::url::escape(userId) + "/scores?score=" +
                                    engine::url::escape(numberText(score)) + tokenQuery(false),
                                "POST", Processor::None, [callback](const Value& e) {
                                    if (*callback) (*callback)(e);
                                }, "setScore"));
        },
        [callback] {
            if (*callback) (*callback)(failure());
        });
}

void FacebookV2::deleteScore(FBUserParams params) {
    auto callback = std::make_shared<FacebookCallback>(std::move(params.callback));
    gated(
        "deleteScore",
        [this, userId = params.userId, callback] {
            // The deletion is asked for by method=delete in the query, while the HTTP method stays
            // POST.
            makeRequest(request(engine::url::escape(userId) + "/scores?method=delete" + tokenQuery(false), "POST",
                                Processor::None, [callback](const Value& e) {
                                    if (*callback) (*callback)(e);
                                }, "deleteScore"));
        },
        [callback] {
            if (*callback) (*callback)(failure());
        });
}

void FacebookV2::getScore(FBUserParams params) {
    makeRequest(request(engine::url::escape(params.userId) + "/scores", "GET", Processor::Paged,
                        [callback = std::move(params.callback)](const Value& event) {
                            if (callback) callback(dataOr(event));
                        }));
}

void FacebookV2::getReceivedRequests(FBUserParams params) {
    makeRequest(request(engine::url::escape(params.userId) + "/apprequests" + fieldsQuery(params.fields), "GET",
                        Processor::Paged, [callback = std::move(params.callback)](const Value& event) {
                            if (callback) callback(dataOr(event));
                        }));
}

void FacebookV2::deleteRequest(FBDeleteRequestParams params) {
    const Value id = params.request.isTable() ? params.request.get("id") : Value();
    // Without an id nothing is sent and the callback gets nil at once, whereas a refused
    // permission or an error gives false.
    if (id.isNil()) {
        if (params.callback) params.callback(Value());
        return;
    }
    auto callback = std::make_shared<FacebookCallback>(std::move(params.callback));
    gated(
        "deleteRequest",
        [this, path = engine::url::escape(id.toString()) + "?method=delete" + tokenQuery(false), callback] {
            makeRequest(request(path, "POST", Processor::None, [callback](const Value& event) {
                if (*callback) (*callback)(isError(event) ? Value(false) : event.get("response"));
            }, "deleteRequest"));
        },
        [callback] {
            if (*callback) (*callback)(Value(false));
        });
}

// ---- pictures ----

void FacebookV2::pictureAddress(const std::string& userId, const Value& requestParams, bool invalidate,
                                std::function<void(const Value&)> then) {
    const Value rp = requestParams.isTable() ? requestParams : Value::table();
    // The key tells picture variants apart: type "large" gives "pictureURL_large", width 50 and
    // height 60 give "pictureURL_50x60". A type wins over sizes. The sizes are the caller's own,
    // before scaling.
    std::string key = "pictureURL";
    if (!rp.get("type").isNil())
        key += "_" + rp.get("type").toString();
    else if (!rp.get("width").isNil() && !rp.get("height").isNil())
        key += "_" + numberText(rp.get("width")) + "x" + numberText(rp.get("height"));
    Value cache = getCacheForId(userId);
    if (invalidate) cache.set(key, Value());
    if (const Value cached = cache.get(key); !cached.isNil()) {
        then(cached);
        return;
    }
    // Sizes go in device pixels: content units over the content scale (content units a pixel).
    const double pixels = app().get<engine::Display>().pixelScale();
    // With redirect=false the service answers with a record holding the address instead of the
    // picture itself. process copies that record's fields, so data below is the record.
    std::string path = engine::url::escape(userId) + "/picture?redirect=false";
    for (const auto& [k, v] : rp.asTable()->entries()) {
        Value sent = v;
        // With a pixelScale of 1.5, a width of 33 gives 49.5 and is sent as 50. Other parameters,
        // and sizes given as text, are sent unchanged.
        if ((k == Value("width") || k == Value("height")) && v.isNumber()) sent = std::round(v.asNumber() * pixels);
        path += "&" + engine::url::escape(k.toString()) + "=" + engine::url::escape(numberText(sent));
    }
    path += "&";
    makeRequest(request(path, "GET", Processor::Paged, [cache, key, then](const Value& event) {
        if (isError(event)) {
            then(Value());
            return;
        }
        const Value data = event.get("response").get("data");
        cache.set(key, data);
        then(data);
    }));
}

// Downloads the picture into the temporary directory, or reuses an earlier download, and passes on
// its file name and directory. Any failure gives nil.
void FacebookV2::pictureFile(const Value& address, bool invalidate, FacebookCallback callback) {
    engine::App* app = &this->app();
    auto give = [app, callback](const Value& file) {
        if (!callback) return;
        // An error thrown by the callback is printed here and does not spread into the download's
        // or the cache's code path.
        if (auto error = protectedCall([&] { callback(file); }))
            app->console().print("Failed in downloadPictureCallback callback: " + *error);
    };
    const Value url = address.isTable() ? address.get("url") : Value();
    const auto parts = url.isString() ? engine::url::parse(url.asString()) : std::nullopt;
    // The file name is what follows the last "/" of the address's path, without its query:
    // "/a/b.jpg" gives "b.jpg". If there is no "/", npos + 1 wraps to 0 and the whole path is
    // used; a path ending in "/" gives no name and so no download.
    const std::string name = parts ? parts->path.substr(parts->path.find_last_of('/') + 1) : "";
    if (name.empty()) {
        give(Value());
        return;
    }
    Value cache = getCacheForId(std::string(kPicturesCacheId));
    if (invalidate) cache.set(url, Value());
    if (const Value cached = cache.get(url); cached.isTable()) {
        const auto dir = directoryNamed(cached.get("baseDirectory").stringOr(""));
        // Files in the temporary directory can vanish while their cache entry remains, so the
        // entry only counts if the file is still there.
        if (dir && doesFileExist(*app, cached.get("filename").stringOr(""), *dir)) {
            give(cached);
            return;
        }
    }
    engine::HttpRequest download;
    download.url = url.asString();
    download.downloadName = name;
    download.downloadDirectory = engine::Directory::Temporary;
    downloads_.push_back(app->get<engine::Http>().request(std::move(download), [cache, url, give](const engine::HttpResponse& r) {
        if (r.isError || !r.downloaded) {
            give(Value());
            return;
        }
        const Value file = Value::record({{"filename", r.filename}, {"baseDirectory", toValue(r.directory)}});
        cache.set(url, file);
        give(file);
    }));
}

void FacebookV2::getPicture(PictureParams params) {
    std::weak_ptr<FacebookV2> self = std::static_pointer_cast<FacebookV2>(shared_from_this());
    pictureAddress(params.userId, params.requestParams, params.invalidateCache,
                   [self, invalidate = params.invalidateCache, callback = std::move(params.callback)](const Value& a) {
                       // A failed address arrives as nil, which pictureFile turns into a nil
                       // answer, so the callback is still called.
                       if (auto client = self.lock()) client->pictureFile(a, invalidate, callback);
                   });
}

void FacebookV2::getUserListPictures(UserListPicturesParams params) {
    auto list = std::make_shared<PictureList>();
    // Anything but a table is treated as an empty list, and the callback then gets an empty result
    // at once.
    list->users = params.userList.isTable() ? params.userList : Value::table();
    list->requestParams = params.requestParams;
    list->callback = std::move(params.callback);
    nextPicture(list);
}

// Fetches one user's picture and schedules the next, so downloads never overlap and the results
// keep the order of the users.
void FacebookV2::nextPicture(const std::shared_ptr<PictureList>& list) {
    const auto& users = list->users.asTable()->array();
    if (list->next >= users.size()) {
        if (list->callback) list->callback(list->results);
        return;
    }
    const Value user = users[list->next++];
    std::weak_ptr<FacebookV2> self = std::static_pointer_cast<FacebookV2>(shared_from_this());
    getPicture({.userId = user.get("id").toString(),
                .requestParams = list->requestParams,
                .invalidateCache = false,
                .callback = [self, list, user](const Value& file) {
                    // A failed picture still gets its record, with nil as the picture, so one
                    // failure does not end the run.
                    list->results.asTable()->push(Value::record({{"user", user}, {"picture", file}}));
                    auto client = self.lock();
                    if (!client) return;
                    // The next one from a timer, never from inside the answer of this one.
                    timer::performWithDelay(
                        client->app(), 0,
                        [self, list](const TimerEvent&) {
                            if (auto c = self.lock()) c->nextPicture(list);
                        },
                        1, false);
                }});
}

// ---- the dynamic face ----

void FacebookV2::bind(Binder<FacebookV2>& b) {
    using M = FacebookV2;
    b.name("VLFB-v2")
        .constant("FB_LOGIN", 1)
        .constant("FB_LOGOUT", 2)
        .constant("FB_REQUEST", 3)
        .constant("FB_SHOW_DIALOG", 4)
        .function("login", [](M& m, const FBLoginParams& p) { m.login(p); })
        .function("logout", [](M& m, const FBCallbackParams& p) { m.logout(p); })
        .function("isLoggedIn", &M::isLoggedIn)
        .function("didLogin", [](M& m) { return m.didLogin(); })
        .function("getPermissions", [](M& m, const FBPermissionsParams& p) { m.getPermissions(p); })
        .function("postToWall", [](M& m, const FBDialogParams& p) { m.postToWall(p); })
        .function("postPhotoToWall", [](M& m, const FBDialogParams& p) { m.postToWall(p); })
        .function("postPhotoToUserAlbum", [](M& m, const FBDialogParams& p) { m.postPhotoToUserAlbum(p); })
        .function("showDialog", [](M& m, const FBDialogParams& p) { m.showDialog(p); })
        .function("showMessageDialog", [](M& m, const FBDialogParams& p) { m.showMessageDialog(p); })
        .function("getPlatformInfo", [](M& m) { m.getPlatformInfo(); })
        .function("getUserInfo", [](M& m, const FBUserParams& p) { m.getUserInfo(p); })
        .function("getUserFriends", [](M& m, const FBUserParams& p) { m.getUserFriends(p); })
        .function("getUserFriendsWithApp", [](M& m, const FBUserParams& p) { m.getUserFriendsWithApp(p); })
        .function("setScore", [](M& m, const FBUserParams& p) { m.setScore(p); })
        .function("getScore", [](M& m, const FBUserParams& p) { m.getScore(p); })
        .function("deleteScore", [](M& m, const FBUserParams& p) { m.deleteScore(p); })
        .function("getPicture", [](M& m, const PictureParams& p) { m.getPicture(p); })
        .function("getUserListPictures", [](M& m, const UserListPicturesParams& p) { m.getUserListPictures(p); })
        .function("getReceivedRequests", [](M& m, const FBUserParams& p) { m.getReceivedRequests(p); })
        .function("showRequestDialog", [](M& m, const FBDialogParams& p) { m.showRequestDialog(p); })
        .function("deleteRequest", [](M& m, const FBDeleteRequestParams& p) { m.deleteRequest(p); });
}

VL_REGISTER_MODULE(modules::old::VLFB_v2, moduleValue<FacebookV2>);

}  // namespace vl
