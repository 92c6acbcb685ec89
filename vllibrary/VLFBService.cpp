/*
 * Keeps a saved local copy of the Facebook user's info, inbound requests, pictures and friends,
 * and announces changes through a notifying store. A fetch asks VLFB, and its callback passes the
 * answer through put, which writes only values that storable accepts. Once start has registered
 * the listeners, VLFB's own signals drive the session: the end of a login leads to a user info
 * fetch or a disconnect, and a logout empties the store. The fetch callbacks hold a weak reference
 * and do nothing once the service is gone. Services made with "new" must be started by their
 * owner, while the singleton starts its own.
 */
#include "vllibrary/VLFBService.hpp"

#include <map>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLAsyncData.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

Value errorRecord() { return Value::record({{"isError", true}}); }

// The base directory's name as the stored pictures give it.
std::string directoryName(const Value& baseDirectory) {
    const std::string d = baseDirectory.stringOr("");
    if (d == "caches") return "CachesDirectory";
    if (d == "documents") return "DocumentsDirectory";
    if (d == "resource") return "ResourceDirectory";
    // broadcastCurrentState compares with this exact name to decide which pictures to keep, so the
    // two must change together.
    if (d == "temporary") return "TemporaryDirectory";
    return "";
}

// A request's data decoded (a text that is JSON), else the data as it is.
Value decodedData(const Value& request) {
    const Value data = request.get("data");
    if (data.isString()) {
        // Text that does not decode gives nil and is then compared as plain text.
        const Value decoded = decodeJson(data.asString());
        if (!decoded.isNil()) return decoded;
    }
    return data;
}

// Tables go through VLTable::equals, because two requests decoded separately hold separate tables
// even when their contents match.
bool sameData(const Value& a, const Value& b) {
    if (a.isTable() && b.isTable()) return VLTable::equals(a, b);
    return a == b;
}

}  // namespace

void FBServiceUserInfoParams::schema(Schema<FBServiceUserInfoParams>& s) {
    s.field("disconnectOnFailure", &FBServiceUserInfoParams::disconnectOnFailure);
}
void FBServiceRequestsParams::schema(Schema<FBServiceRequestsParams>& s) {
    s.field("filterDuplicatedRequests", &FBServiceRequestsParams::filterDuplicatedRequests);
}
void FBServicePictureParams::schema(Schema<FBServicePictureParams>& s) {
    s.field("userId", &FBServicePictureParams::userId)
        .field("width", &FBServicePictureParams::width)
        .field("height", &FBServicePictureParams::height)
        .field("ignoreSessionCache", &FBServicePictureParams::ignoreSessionCache);
}
void FBServiceFriendsParams::schema(Schema<FBServiceFriendsParams>& s) { s.field("fields", &FBServiceFriendsParams::fields); }

// The service must be owned by a shared_ptr: start and the fetches call weak_from_this, and
// without an owner their callbacks would find no live object and return at once.
std::shared_ptr<FBService> FBService::create(engine::App& app, const Value& config) {
    return std::make_shared<FBService>(app, config);
}

FBService::FBService(engine::App& app, const Value& config) : app_(app) {
    // The defaults go into a copy, so the caller's table is not changed.
    Value c = config.isTable() ? VLTable::copy(config) : Value::table();
    if (!c.get("filename").isString()) c.set("filename", kDefaultFile);
    if (!c.get("notificationsPrefix").isString() && !c.get("notificationsPrefix").isTable())
        c.set("notificationsPrefix", kDefaultPrefix);
    // From here on the caller's settings are overwritten, not merely completed; only the filename
    // and the prefix above respect what was passed in.
    c.set("dataNotifications", Value::record({{kUserInfo, true}, {kInboundRequests, true}, {kPictures, true}, {kFriendsList, true}}));
    c.set("staticFields", true);
    c.set("shouldNotifyNils", true);
    store_ = AsyncData::create(app, c);
}

Value FBService::data(const char* key) const { return store_->getLocalData(Value(key)); }

// Decides what may replace stored data. Plain texts, numbers and booleans pass, including false
// and the empty text; an empty table passes only with allowEmpty.
bool FBService::storable(const Value& value, bool allowEmpty) {
    if (value.isString() || value.isNumber() || value.isBool()) return true;
    if (!value.isTable()) return false;  // nothing, a function or a native object
    // Failed fetches pass such a record, and refusing it leaves the last good data in place.
    if (value.get("isError") == Value(true)) return false;
    return allowEmpty || !value.asTable()->empty();
}

// An empty friends list is a valid answer, since a user may have no friends with the app; for the
// other keys an empty table is refused. The string_view makes this a comparison of text, not of
// pointers.
void FBService::put(const char* key, const Value& value) {
    if (storable(value, std::string_view(key) == kFriendsList)) store_->writeLocalDataAndSave(Value(key), value);
}

void FBService::postLoggedIn(bool loggedIn) { store_->notifyWithPrefix(Value("loggedIn"), Value(loggedIn), Value("loggedIn")); }

void FBService::start() {
    auto centre = defaultNotificationCentre(app_);
    std::weak_ptr<Object> self = weak_from_this();
    // Dropping earlier handles first keeps a repeated start from leaving two sets in listeners_.
    listeners_.clear();
    // A logout takes effect when its request begins, so the local data goes without waiting for
    // the answer.
    listeners_.emplace_back(centre->registerCallback(
        Signal(std::vector<std::string>{"VLFB", "requestBegan", "2"}), Value(Function([this](const Args&) {
            loggedOut();
            return Value();
        })),
        self));
    // Missing arguments become nil, and loginEnded reads a nil event as a failed login.
    listeners_.emplace_back(centre->registerCallback(
        Signal(std::vector<std::string>{"VLFB", "requestFinished", "1"}), Value(Function([this](const Args& args) {
            // (subject, request, event)
            loginEnded(args.size() > 1 ? args[1] : Value(), args.size() > 2 ? args[2] : Value());
            return Value();
        })),
        self));
    // The restore comes before connect, so that answers from the new session are written over the
    // saved data and not the other way round.
    store_->restoreLocalData();
    auto& fb = app_.get<VLFB>();
    // The listeners are already registered here, so the end of this login reaches loginEnded even
    // if it comes at once.
    if (fb.didLogin() && !fb.config().dontReconnectOnStart) connect();
}

void FBService::stop() {
    // Without listeners, later logins and logouts no longer reach the store; start registers them
    // again and restores the data.
    listeners_.clear();
    store_->hibernateData();
}

// No callback is passed: the outcome comes back through the requestFinished signal.
void FBService::connect() { app_.get<VLFB>().login({}); }
void FBService::disconnect() { app_.get<VLFB>().logout({}); }

void FBService::loginEnded(const Value& request, const Value& event) {
    // Success needs an event table with no truthy isError and no error value; anything else counts
    // as failure.
    const bool ok = event.isTable() && !event.get("isError").truthy() && event.get("error").isNil();
    const auto login = objectOf<FacebookRequest>(request);
    // A login that only asks for additional permissions leaves the session alone, so refusing them
    // does not disconnect the user. A request that is not a FacebookRequest is handled as an
    // ordinary login. The state is posted in each case.
    if (!(login && login->additionalPermissions)) {
        if (ok)
            fetchUserInfo({.disconnectOnFailure = true});
        else
            disconnect();
    }
    postLoggedIn(ok);
}

void FBService::loggedOut() {
    // The data is cleared before the notification, so whoever hears it no longer finds the old
    // user's data.
    store_->clearLocalDataAndSave();
    postLoggedIn(false);
}

void FBService::fetchUserInfo(FBServiceUserInfoParams params) {
    std::weak_ptr<Object> self = weak_from_this();
    FBUserParams p;
    p.callback = [this, self, params](const Value& user) {
        if (!self.lock()) return;
        put(kUserInfo, user);
        // A nil answer was not stored by put; after a login it also ends the session, because a
        // login without a user is of no use here.
        if (params.disconnectOnFailure && !user.truthy()) disconnect();
    };
    app_.get<VLFB>().getUserInfo(std::move(p));
}

// Keeps the first request of each group with the same sender and equal data, and deletes the rest
// through deleteRequest. If one sender sends {"gift":1} twice, the first stays and the second
// goes; the same data from another sender stays. The argument must be a table.
Value FBService::withoutDuplicates(const Value& requests) {
    std::map<std::string, std::vector<Value>> bySender;  // decoded data of the kept requests
    std::vector<bool> duplicate;
    const std::vector<Value> list = requests.asTable()->array();
    for (const Value& request : list) {
        const Value from = request.get("from");
        // Requests without a sender table share the empty key, so they are compared with each
        // other.
        const std::string sender = from.isTable() ? from.get("id").toString() : std::string();
        // A request without data is no duplicate of anything: the parse deletes it.
        const bool hasData = !request.get("data").isNil();
        bool dup = false;
        if (hasData) {
            const Value data = decodedData(request);
            auto& kept = bySender[sender];
            for (const Value& seen : kept)
                if (sameData(seen, data)) dup = true;
            if (!dup) kept.push_back(data);
        }
        // One flag is pushed per request, with or without data, so the indexes match those of list
        // in the loops below.
        duplicate.push_back(dup);
    }
    Value out = Value::table();
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list is skipped.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (!duplicate[i]) continue;
        const Value request = list[i];
        engine::App* app = &app_;
        // The callback uses only app and request, so it needs no check that the service still
        // exists.
        deleteRequest(request, [app, request](const Value& answer) {
            if (answer == Value(false)) {
                app->console().print("Delete request ERROR");
                printTable(*app, request);
            }
        });
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!duplicate[i]) out.asTable()->push(list[i]);
    return out;
}

void FBService::fetchInboundRequests(FBServiceRequestsParams params) {
    std::weak_ptr<Object> self = weak_from_this();
    FBUserParams p;
    p.callback = [this, self, params](const Value& answer) {
        if (!self.lock()) return;
        Value requests = answer;
        // An empty list takes the same path as a failed answer: put gets an error record and the
        // stored requests stay.
        const bool list = requests.isTable() && !requests.get("isError").truthy() && requests.asTable()->length() > 0;
        if (!list) return put(kInboundRequests, errorRecord());
        // Runs before the loop below, which then deletes the requests without data that it lets
        // through.
        if (params.filterDuplicatedRequests) requests = withoutDuplicates(requests);
        Value kept = Value::table();
        for (const Value& request : requests.asTable()->array()) {
            if (!request.get("data").isNil())
                kept.asTable()->push(request);
            else
                deleteRequest(request);
        }
        // Written last, because each deleteRequest above saves a list built from the previously
        // stored requests.
        put(kInboundRequests, kept);
    };
    app_.get<VLFB>().getReceivedRequests(std::move(p));
}

void FBService::fetchPicture(FBServicePictureParams params) {
    const Value profile = data(kUserInfo);
    // The id comes from the parameters, else from the stored profile, else it is empty.
    const std::string userId =
        params.userId.value_or(profile.isTable() && !profile.get("id").isNil() ? profile.get("id").toString() : "");
    const Value stored = data(kPictures);
    std::weak_ptr<Object> self = weak_from_this();
    // A stored picture is reused only if it was fetched during this run, since a record restored
    // from an earlier run may name a temporary file that is gone. The stored entry is checked as
    // well, because a logout clears the store but not picturesThisRun_.
    if (!params.ignoreSessionCache && stored.isTable() && !stored.get(userId).isNil() && picturesThisRun_.count(userId)) {
        // The 0 ms timer makes the notification arrive after fetchPicture has returned, as it does
        // after a download.
        timer::performWithDelay(
            app_, 0,
            [this, self](const TimerEvent&) {
                if (self.lock()) store_->sendDataNotification(Value(kPictures));
            },
            1, false);
        return;
    }
    FBPictureParams p;
    p.userId = userId.empty() ? "me" : userId;
    p.requestParams = Value::record({{"width", params.width}, {"height", params.height}});
    p.callback = [this, self, userId, params](const Value& file) {
        if (!self.lock()) return;
        Value result = errorRecord();
        if (file.isTable() && file.get("filename").isString()) {
            // The table is read again when the answer comes, so pictures stored by other fetches
            // in the meantime are kept.
            Value pictures = data(kPictures);
            if (!pictures.isTable()) pictures = Value::table();
            pictures.set(userId, Value::record({{"filename", file.get("filename")},
                                                {"directory", directoryName(file.get("baseDirectory"))},
                                                {"width", params.width},
                                                {"height", params.height}}));
            picturesThisRun_.insert(userId);
            result = pictures;
        }
        put(kPictures, result);
    };
    app_.get<VLFB>().getPicture(std::move(p));
}

void FBService::fetchUserFriendsList(FBServiceFriendsParams params) {
    std::weak_ptr<Object> self = weak_from_this();
    FBUserParams p;
    p.fields = params.fields;
    p.callback = [this, self](const Value& friends) {
        if (!self.lock()) return;
        // An empty table is logged as 0 friends; an answer that is not a table is not logged.
        if (friends.isTable())
            app_.get<VLAnalytics>().logEvent(
                "vl_fb_friends",
                Value::record({{"vl_number_of_friends", static_cast<double>(friends.asTable()->length())}}));
        put(kFriendsList, friends);
    };
    app_.get<VLFB>().getUserFriendsWithApp(std::move(p));
}

// Drops the pictures that can no longer be shown, then announces the stored data. The order
// matters: the other way round, listeners would receive records of missing files.
void FBService::broadcastCurrentState() {
    const Value pictures = data(kPictures);
    if (pictures.isTable()) {
        Value kept = Value::table();
        for (const auto& [user, picture] : pictures.asTable()->entries()) {
            const std::string dir = picture.get("directory").stringOr("");
            const bool temporary = dir == "TemporaryDirectory";
            // A picture stays only if it lies in the temporary directory and its file exists;
            // records with another directory name are dropped.
            if (temporary && doesFileExist(app_, picture.get("filename").stringOr(""), engine::Directory::Temporary))
                kept.set(user, picture);
        }
        // Written directly and not through put, which would refuse an empty table and so keep the
        // old records when no picture is left.
        store_->writeLocalDataAndSave(Value(kPictures), kept);
    }
    store_->notifyAllCurrentData();
}

void FBService::sendRequest(const Value& request, FacebookCallback callback) {
    FBDialogParams p;
    // The dialog works on a copy of the request table, not on the caller's own.
    p.requestParams = request.isTable() ? VLTable::copy(request) : request;
    p.callback = std::move(callback);
    app_.get<VLFB>().showRequestDialog(std::move(p));
}

void FBService::deleteRequest(const Value& request, FacebookCallback callback, bool doNotDeleteLocal) {
    // A request that is not a table, is empty or is an error record is ignored, and the callback
    // is not called.
    if (!request.isTable() || request.asTable()->empty() || request.get("isError").truthy()) return;
    FBDeleteRequestParams p;
    p.request = request;
    p.callback = std::move(callback);
    app_.get<VLFB>().deleteRequest(std::move(p));
    // The local removal below does not wait for Facebook's answer, so the request leaves the store
    // even if the remote deletion fails later.
    if (doNotDeleteLocal) return;
    const Value stored = data(kInboundRequests);
    Value list = Value::table();
    bool removed = false;
    if (stored.isTable())
        for (const Value& r : stored.asTable()->array()) {
            // Only the first match is removed: deleting id 5 from 5, 8, 5 leaves 8, 5.
            if (!removed && r.isTable() && r.get("id") == request.get("id")) {
                removed = true;
                continue;
            }
            list.asTable()->push(r);
        }
    // Bypasses put so that removing the last request can store an empty list.
    store_->writeLocalDataAndSave(Value(kInboundRequests), list);
}

void FBService::deleteAllInboundRequests() {
    const Value stored = data(kInboundRequests);
    if (!stored.isTable()) return;
    for (const Value& request : stored.asTable()->array()) {
        // The true argument stops deleteRequest from rebuilding the local list, which is replaced
        // by an empty table here.
        deleteRequest(request, {}, true);
        store_->writeLocalDataAndSave(Value(kInboundRequests), Value::table());
    }
}

void FBService::bind(Binder<FBService>& b) {
    using S = FBService;
    b.name("VLFBService")
        .method("start", &S::start)
        .method("stop", &S::stop)
        .method("connect", &S::connect)
        .method("disconnect", &S::disconnect)
        .method("broadcastCurrentState", &S::broadcastCurrentState)
        .method("fetchUserInfo", [](S& s, const std::optional<FBServiceUserInfoParams>& p) { s.fetchUserInfo(p.value_or(FBServiceUserInfoParams{})); })
        .method("fetchInboundRequests", [](S& s, const std::optional<FBServiceRequestsParams>& p) {
            s.fetchInboundRequests(p.value_or(FBServiceRequestsParams{}));
        })
        .method("fetchPicture", [](S& s, const std::optional<FBServicePictureParams>& p) { s.fetchPicture(p.value_or(FBServicePictureParams{})); })
        .method("fetchUserFriendsList", [](S& s, const FBServiceFriendsParams& p) { s.fetchUserFriendsList(p); })
        .method("sendRequest", [](S& s, const Value& request, const FacebookCallback& cb) { s.sendRequest(request, cb); })
        .method("deleteRequest", [](S& s, const Value& request, const FacebookCallback& cb, std::optional<bool> local) {
            // Without the third argument the request is removed from the local list too.
            s.deleteRequest(request, cb, local.value_or(false));
        })
        .method("deleteAllInboundRequests", &S::deleteAllInboundRequests)
        .property("store", [](const S& s) { return s.store_; });
}

void FBServiceModule::bind(Binder<FBServiceModule>& b) {
    b.name("VLFBService").function("new", [](engine::App& app, const Value& config) { return FBService::create(app, config); });
}

// start runs in the body, after create has returned the shared_ptr that its weak references need.
FBServiceSingleton::FBServiceSingleton(engine::App& app) : ModuleObject(app), service_(FBService::create(app)) {
    service_->start();
}

namespace {
// Hands out the service itself, so scripts use the same methods as on one made with "new".
Value singletonValue(engine::App& app) { return Value(app.get<FBServiceSingleton>().service()); }
}  // namespace

// The first module offers the "new" function for separate services, the second the shared, already
// started one.
VL_REGISTER_MODULE(modules::VLFBService, moduleValue<FBServiceModule>);
VL_REGISTER_MODULE(modules::VLFBServiceSingleton, singletonValue);

}  // namespace vl
