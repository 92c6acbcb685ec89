// VLFB's operations beyond login and logout: wall posts and the other dialogs, the user's
// profile, friends, scores and score sync, app requests, the maker's page, and the store and
// device names of the share texts (the client core is VLFB.cpp; the narrative VLFB.hpp).
#include <algorithm>
#include <cctype>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTimer.hpp"

namespace vl {

namespace {

// An event without `isError` counts as a success; a value that is no table counts as a failure, so
// callers may test whatever a backend answered.
bool failed(const Value& event) { return !event.isTable() || event.get("isError").truthy(); }

// A path segment from an id ("me", "fake-1111111111", "12_34"): escaped, so that no id changes
// the path's shape.
std::string segment(const std::string& id) { return engine::url::escape(id); }

// Field names of a set ({name = true}) or a list, escaped and joined by ",".
std::string joinedFields(const Value& fields) {
    std::string out;
    // A set such as {name = true, gender = false} gives "name". The names are escaped one by one
    // before joining, so the separating commas stay literal.
    for (const std::string& name : permissionNames(fields)) {
        if (!out.empty()) out += ',';
        out += engine::url::escape(name);
    }
    return out;
}

Value namesValue(const std::vector<std::string>& names) { return toValue(names); }

// The digits right after the first `marker` of `text`; nothing when there are none.
std::optional<std::string> digitsAfter(const std::string& text, std::string_view marker) {
    // For the marker "error_code=", the text "error_code=100&x=1" gives "100". The digits stay
    // text, so a long run cannot overflow, and a first marker without digits gives nothing even if
    // a later one has some.
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return std::nullopt;
    std::size_t end = at + marker.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at + marker.size()) return std::nullopt;
    return text.substr(at + marker.size(), end - at - marker.size());
}

// The `data` list of a finished paged request, or false.
Value dataOr(const Value& event, const Value& fallback) {
    // The fallback also covers a successful event that carries no list. An empty list is not nil
    // and is returned as it is, so a caller can tell "nothing found" from a failure.
    if (failed(event)) return fallback;
    const Value data = event.get("response").get("data");
    return data.isNil() ? fallback : data;
}

}  // namespace

FacebookRequestPtr VLFB::graph(std::string origin, std::string path, std::optional<std::string> method, Value params,
                               bool cleanbuffer) {
    // Builds the request without sending it. Callers fill in the callback, permissions and
    // processor first, because makeRequest may hand it to the backend at once.
    auto r = std::make_shared<FacebookRequest>(FBRequestType::Request);
    r->origin = std::move(origin);
    r->path = std::move(path);
    r->httpMethod = std::move(method);
    r->params = std::move(params);
    r->cleanbuffer = cleanbuffer;
    return r;
}

// The dialog counterpart of `graph`: the `action` chooses the dialog, and the response buffer is
// left as it is because `cleanbuffer` keeps its default.
FacebookRequestPtr VLFB::dialog(std::string origin, std::string action, Value params) {
    auto r = std::make_shared<FacebookRequest>(FBRequestType::ShowDialog);
    r->origin = std::move(origin);
    r->action = std::move(action);
    r->params = std::move(params);
    return r;
}

void VLFB::gated(std::string_view operation, std::function<FacebookRequestPtr()> build,
                 std::function<void()> failedGate) {
    // Of `build` and `failedGate` at most one runs. The request is built at the moment it can go
    // out, so no half-prepared request exists while the user is still in the login.
    const std::vector<std::string> names = getPermissionsForRequest(operation);
    if (hasPermissions(names)) {
        makeRequest(build());
        return;
    }
    // The login may end after the client is gone, so its callback holds a weak reference. The
    // builders passed in capture a plain `this`; the lock taken in the callback keeps the client
    // alive while they run. When the lock fails, neither function is called.
    std::weak_ptr<VLFB> self = std::static_pointer_cast<VLFB>(shared_from_this());
    login({.permissions = namesValue(names),
           .callback =
               [self, names, build = std::move(build), failedGate = std::move(failedGate)](const Value& event) {
                   auto client = self.lock();
                   if (!client) return;
                   // A successful login is not enough, since a user can log in and still decline a
                   // permission. The new token is therefore checked again, and a missing
                   // permission counts as a failed gate.
                   if (!failed(event) && client->hasPermissions(names))
                       client->makeRequest(build());
                   else if (failedGate)
                       failedGate();
               },
           .blockInterface = false,
           .additionalPermissions = false});
}

// ---- dialogs ----

void VLFB::postToWall(FBDialogParams params) {
    const Value& share = params.requestParams;
    // The check comes before a request exists, so a rejected share reaches neither the queue nor
    // the callback; the caller sees just the error.
    if (!share.get("name").isString() || !share.get("caption").isString() || !share.get("description").isString())
        throw Error(
            "ERROR : VLFB : postToWall - missing at least one of the required fields 'name', 'caption' and "
            "'description'.");
    auto& i18n = app().get<VLI18n>();
    // Option tables that are missing get added to this copy, so the caller's share record does not
    // gain fields.
    Value copy = VLTable::copy(share);
    // Returns the table stored under `field`, first putting an empty one there when the field
    // holds no table. A table value refers to its table, so what is set on the result below also
    // shows in `copy`.
    auto optionsOf = [&](const char* field) {
        Value options = copy.get(field);
        if (!options.isTable()) {
            options = Value::table();
            copy.set(field, options);
        }
        return options;
    };
    Value description = optionsOf("descriptionOptions");
    // A store name the caller supplied wins. Otherwise getStoreName gives a text key, for example
    // "VLFB Store Amazon", which is translated before it goes into the description.
    if (description.get("store_name").isNil()) description.set("store_name", i18n.t(getStoreName()));
    Value caption = optionsOf("captionOptions");
    if (caption.get("device_name").isNil()) caption.set("device_name", i18n.t(getSupportedDevices()));

    // The formatting has to follow the two defaults above, because it reads the options from
    // `copy` to make the parameters of the feed dialog.
    auto r = dialog("postToWall", "feed", i18n.lt(VLI18n::formats().FacebookShare, copy));
    r->callback = std::move(params.callback);
    r->processResponse = &VLFB::processPostToWallResponse;
    r->permissions = namesValue(getPermissionsForRequest("postToWall"));
    // The optional keeps "not given" apart from false: an explicit false leaves the interface
    // free, while an absent value blocks it here. The other dialogs below do not block by default.
    r->blockInterface = params.blockInterface.value_or(true);
    r->analytics = params.analytics.value_or("VL-Post to Wall");
    r->omniataAnalytics = params.omniataAnalytics.value_or("vl_fb_post_to_wall");
    makeRequest(r);
}

void VLFB::postPhotoToUserAlbum(FBDialogParams params) {
    // The final false keeps the response buffer as it is; the other Graph requests made here empty
    // it before they go out.
    auto r = graph("postPhotoToUserAlbum", "me/photos", "POST", params.requestParams, false);
    r->callback = std::move(params.callback);
    r->processResponse = &VLFB::processResponse;
    r->permissions = namesValue(getPermissionsForRequest("postPhotoToUserAlbum"));
    r->blockInterface = params.blockInterface.value_or(true);
    r->analytics = params.analytics.value_or("VL-Post Photo to Album");
    makeRequest(r);
}

void VLFB::showDialog(FBDialogParams params) {
    // Opens the same "feed" dialog as postToWall but passes the parameters on untouched: no
    // required texts, no translation, no store or device names. No analytics names are set, so a
    // success reports nothing.
    auto r = dialog("showDialog", "feed", params.requestParams);
    r->callback = std::move(params.callback);
    r->processResponse = &VLFB::processPostToWallResponse;
    r->permissions = namesValue(getPermissionsForRequest("showDialog"));
    r->blockInterface = params.blockInterface.value_or(false);
    makeRequest(r);
}

void VLFB::showMessageDialog(FBDialogParams params) {
    // The "send" dialog shares the wall post's processor, so a cancelled message reaches the
    // callback in the same form as a cancelled post.
    auto r = dialog("showMessageDialog", "send", params.requestParams);
    r->callback = std::move(params.callback);
    r->processResponse = &VLFB::processPostToWallResponse;
    r->permissions = namesValue(getPermissionsForRequest("showMessageDialog"));
    r->blockInterface = params.blockInterface.value_or(false);
    r->analytics = params.analytics.value_or("VL-Send Message");
    makeRequest(r);
}

void VLFB::showInviteFriendsWithoutAppDialog(FBDialogParams params) {
    // Works on a copy so that the two fields set next do not appear in the caller's table. They
    // replace any `app_id` or `filters` the caller gave; parameters that are no table start from
    // an empty one.
    Value dialogParams = params.requestParams.isTable() ? VLTable::copy(params.requestParams) : Value::table();
    dialogParams.set("app_id", config_.appId);
    dialogParams.set("filters", "app_non_users");
    auto r = dialog("showInviteFriendsWithoutAppDialog", "requests", dialogParams);
    // The dialog can end without `isError` and still describe a failure in its result text, so the
    // text is examined before the caller hears of it. Events that already failed, or whose
    // response is no text, pass through unchanged.
    r->callback = [callback = std::move(params.callback)](const Value& event) {
        const Value response = event.get("response");
        if (!failed(event) && response.isString()) {
            const std::string& text = response.asString();
            Value error;
            // The order of the tests matters. Code 4201 is matched first to get its own message;
            // "error_code=100" then gives the code "100" with the general message; a text with no
            // code digits is an error unless it contains "success".
            if (text.find("error_code=4201") != std::string::npos)
                error = Value::record({{"code", 4201}, {"message", "User cancelled the Dialog flow"}});
            else if (auto code = digitsAfter(text, "error_code="))
                error = Value::record({{"code", *code}, {"message", "See error code"}});
            else if (text.find("success") == std::string::npos)
                error = Value::record({{"message", "Unknown error"}});
            // The event is changed in place, so the callback receives the usual event with
            // `isError` and `error` added rather than a second kind of answer.
            if (!error.isNil()) {
                event.set("isError", true);
                event.set("error", error);
            }
        }
        if (callback) callback(event);
    };
    makeRequest(r);
}

void VLFB::showRequestDialog(FBDialogParams params) {
    const Value& requestParams = params.requestParams;
    // A `filter` the caller set is kept; otherwise the value of `filters` is used for it, so
    // either spelling works.
    if (requestParams.isTable() && requestParams.get("filter").isNil())
        requestParams.set("filter", requestParams.get("filters"));
    auto r = dialog("showRequestDialog", "requests", requestParams);
    r->callback = [callback = std::move(params.callback)](const Value& event) {
        // The callback gets the bare response, not the event, and false for any failure, a failed
        // login among them.
        if (callback) callback(failed(event) ? Value(false) : event.get("response"));
    };
    makeRequest(r);
}

// ---- Graph requests ----

void VLFB::getPlatformInfo() { makeRequest(graph("getPlatformInfo", "platform", std::nullopt, Value())); }

void VLFB::getUserInfo(FBUserParams params) {
    auto r = graph("getUserInfo", segment(params.userId), "GET", Value::record({{"fields", kUserFields}}));
    // The permissions go on the request itself, so the queue starts a login when they are lacking.
    // No separate gate is needed, and a failed login arrives in the callback below as a failed
    // event.
    r->permissions = namesValue(getPermissionsForRequest("getUserInfo"));
    r->processResponse = &VLFB::processResponse;
    r->callback = [callback = std::move(params.callback)](const Value& event) {
        if (!callback) return;
        const Value user = event.get("response");
        // A success without a user record is also reported as false, so the callback gets either a
        // usable record or false.
        callback(failed(event) || user.isNil() ? Value(false) : user);
    };
    makeRequest(r);
}

void VLFB::getUserFriends(FBUserParams params) {
    // With the default user this gives "me/friends", or "me/invitable_friends" for friends who do
    // not have the game.
    const std::string path = segment(params.userId) + (params.friendsWithoutApp ? "/invitable_friends" : "/friends");
    const std::string fields = joinedFields(params.fields);
    // Without field names the parameters are nil rather than an empty `fields` entry, which leaves
    // the choice of fields to the Graph API.
    const Value graphParams = fields.empty() ? Value() : Value::record({{"fields", fields}});
    // The request's callback and the gate's failure path both need the caller's callback. Sharing
    // it lets both lambdas hold it, while just one of them gets to call it.
    auto callback = std::make_shared<FacebookCallback>(std::move(params.callback));
    // The gate builds the request only while the client runs it.
    gated(
        "getUserFriends",
        [this, path, graphParams, filters = params.filters, callback] {
            auto r = graph("getUserFriends", path, "GET", graphParams);
            r->permissions = namesValue(getPermissionsForRequest("getUserFriends"));
            // This processor gathers the pages before the request ends, so the callback below runs
            // once with the whole filtered list, not once per page.
            r->processResponse = &VLFB::processResponseDataWithFilters;
            r->processResponseParams = filters;
            r->callback = [callback](const Value& event) {
                if (*callback) (*callback)(dataOr(event, Value(false)));
            };
            return r;
        },
        [callback] {
            // A refused login is answered with {isError = true}, whereas a request that fails
            // after the gate gives false. Callers that treat the two alike must test for both.
            if (*callback) (*callback)(Value::record({{"isError", true}}));
        });
}

void VLFB::getUserFriendsWithoutApp(FBUserParams params) {
    params.friendsWithoutApp = true;
    getUserFriends(std::move(params));
}

void VLFB::gatedPost(std::string_view operation, std::string path, Value params, FacebookCallback callback,
                     Value gateFailure, std::function<Value(const Value&)> answer) {
    // Shared for the same reason as in getUserFriends: either the finished request or the failed
    // gate calls it.
    auto shared = std::make_shared<FacebookCallback>(std::move(callback));
    // The operation name is copied into a string because the builder may run after a login, when
    // the text behind the view could be gone. The copy then serves as the request's origin and as
    // the key for its permissions.
    gated(
        operation,
        [this, origin = std::string(operation), path = std::move(path), params, shared, answer = std::move(answer)] {
            auto r = graph(origin, path, "POST", params);
            r->permissions = namesValue(getPermissionsForRequest(origin));
            r->callback = [shared, answer](const Value& event) {
                // With `answer` the caller gets its result instead of the event; deleteRequest
                // uses this to hand back a bare response or false.
                if (*shared) (*shared)(answer ? answer(event) : event);
            };
            return r;
        },
        [shared, gateFailure] {
            if (*shared) (*shared)(gateFailure);
        });
}

void VLFB::setScore(FBUserParams params) {
    // With score sync off nothing is sent and the callback is not called, so a caller must not
    // wait for it.
    if (!getEnableScoreSync()) return;
    gatedPost("setScore", segment(params.userId) + "/scores", Value::record({{"score", params.score}}),
              std::move(params.callback), Value::record({{"isError", true}}));
}

void VLFB::getScore(FBUserParams params) {
    // Reading scores is not gated and names no permissions, so it triggers no permission login.
    // The callback gets the list of score records, not a number, or false on failure.
    auto r = graph("getScore", segment(params.userId) + "/scores", "GET", Value());
    r->processResponse = &VLFB::processResponseData;
    r->callback = [callback = std::move(params.callback)](const Value& event) {
        if (callback) callback(dataOr(event, Value(false)));
    };
    makeRequest(r);
}

void VLFB::deleteScore(FBUserParams params) {
    // The deletion travels as a POST with method = "delete", the Graph API's way of naming another
    // method in a parameter. Unlike setScore it does not depend on score sync, so old scores can
    // be removed after sync is turned off.
    gatedPost("deleteScore", segment(params.userId) + "/scores", Value::record({{"method", "delete"}}),
              std::move(params.callback), Value::record({{"isError", true}}));
}

void VLFB::getReceivedRequests(FBUserParams params) {
    std::string path = segment(params.userId) + "/apprequests";
    const std::string fields = joinedFields(params.fields);
    // The fields go into the path here instead of the parameters; joinedFields has already escaped
    // them. The user "me" with the fields id and message gives "me/apprequests?fields=id,message".
    if (!fields.empty()) path += "?fields=" + fields;
    auto r = graph("getReceivedRequests", path, "GET", Value());
    r->processResponse = &VLFB::processResponseData;
    r->callback = [callback = std::move(params.callback)](const Value& event) {
        if (callback) callback(dataOr(event, Value(false)));
    };
    makeRequest(r);
}

void VLFB::deleteRequest(FBDeleteRequestParams params) {
    const Value id = params.request.get("id");
    // Without an id there is nothing to delete: the callback gets nil at once, before this call
    // returns, which differs from the false of a failed deletion.
    if (id.isNil()) {
        if (params.callback) params.callback(Value());
        return;
    }
    // An id may arrive as a number, so it is turned into text before it is escaped. A failed gate
    // and a failed request both give false; a success gives the bare response.
    gatedPost("deleteRequest", segment(id.isString() ? id.asString() : id.toString()),
              Value::record({{"method", "delete"}}), std::move(params.callback), Value(false),
              [](const Value& event) { return failed(event) ? Value(false) : event.get("response"); });
}

// ---- score sync ----

void VLFB::setEnableScoreSync(bool enabled, std::function<void(bool)> callback) {
    // Where no login is needed the answer is already known, but it is sent through a 0 ms timer so
    // that the callback does not run inside this call. If the client is gone when the timer fires,
    // the callback is dropped.
    auto later = [this, callback](bool value) {
        std::weak_ptr<VLFB> self = std::static_pointer_cast<VLFB>(shared_from_this());
        timer::performWithDelay(
            app(), 0,
            [self, callback, value](const TimerEvent&) {
                if (self.lock() && callback) callback(value);
            },
            1, false);
    };
    if (!enabled) {
        // The false is stored, not removed: an absent setting would make getEnableScoreSync fall
        // back to the permissions and could turn sync on again.
        facebookData().set("enabledScoreSync", false);
        later(false);
        return;
    }
    if (hasPermissionsForRequest("setScore")) {
        facebookData().set("enabledScoreSync", true);
        later(true);
        return;
    }
    std::weak_ptr<VLFB> self = std::static_pointer_cast<VLFB>(shared_from_this());
    // Sync can be turned on just with the score permissions, so they are asked for first. Nothing
    // is stored until the login ends, and the old setting holds meanwhile.
    login({.permissions = namesValue(getPermissionsForRequest("setScore")),
           .callback =
               [self, callback](const Value&) {
                   auto client = self.lock();
                   if (!client) return;
                   // The event is ignored on purpose: what counts is what the token grants now. A
                   // refused or failed login that leaves the permission missing stores false and
                   // answers false.
                   const bool granted = client->hasPermissionsForRequest("setScore");
                   client->facebookData().set("enabledScoreSync", granted);
                   if (callback) callback(granted);
               },
           .blockInterface = false,
           .additionalPermissions = false});
}

bool VLFB::getEnableScoreSync() {
    const Value stored = facebookData().get("enabledScoreSync");
    // An explicit choice wins over the permissions. A stored true holds even if the permission has
    // since been lost, and setScore's gate then asks for it again; with nothing stored, having the
    // permission means sync is on.
    if (stored.isBool()) return stored.asBool();
    return hasPermissionsForRequest("setScore");
}

// ---- the maker's page and the share texts ----

void VLFB::openVellorFBPage() {
    auto& analytics = app().get<VLAnalytics>();
    // Both reports go out before the platform is looked at, so they count the wish to open the
    // page, even where nothing is opened.
    analytics.sendEventHit("VL-Social", "Facebook Like");
    analytics.logEvent("vl_opened_facebook_page");
    const auto& addresses = app().get<ServiceAddresses>();
    auto& ui = app().get<engine::NativeUi>();
    const Value platform = platformRecord(app());
    // Windows Phone goes straight to the web page, with no attempt at an app link.
    if (platform.get("winphone").truthy()) {
        ui.openUrl(addresses.makerFacebookPage);
        return;
    }
    std::string appLink;
    if (platform.get("android").truthy())
        appLink = "fb://page/" + addresses.makerFacebookPageId;
    else if (platform.get("ios").truthy())
        appLink = "fb://profile/" + addresses.makerFacebookPageId;
    else
        return;
    // When the app link cannot be opened, for example because the Facebook app is not installed,
    // the web page is opened instead.
    if (!ui.openUrl(appLink)) ui.openUrl(addresses.makerFacebookPage);
}

std::string VLFB::getStoreName() const {
    // The results are text keys that postToWall translates, not names to show. A new store needs a
    // branch here and in getSupportedDevices, else it gets the default texts.
    const auto& store = app().get<VLConfigSelectorByStore>().getCurrentStore();
    if (store == "amazon") return "VLFB Store Amazon";
    if (store == "microsoft") return "VLFB Store Microsoft";
    return "VLFB Store Default";
}

std::string VLFB::getSupportedDevices() const {
    const auto& store = app().get<VLConfigSelectorByStore>().getCurrentStore();
    if (store == "amazon") return "VLFB Device Amazon";
    if (store == "microsoft") return "VLFB Device Microsoft";
    return "VLFB Device Default";
}

// ---- the dynamic face ----

void VLFB::bind(Binder<VLFB>& b) {
    // Serves both `isLoggedIn` and `getAccessToken`, so a script gets the token record or nil from
    // either; used as a condition, that still reads as yes or no.
    auto token = [](VLFB& m) {
        auto t = m.getAccessToken();
        return t ? t->record() : Value();
    };
    auto processor = [](bool (*f)(VLFB&, const Value&, const Value&)) {
        return [f](VLFB& m, const Value& event, const Value& params) { return f(m, event, params); };
    };
    // The numbers in RequestTypes must stay equal to the values of FBRequestType, since scripts
    // put them into a request's type.
    b.name("VLFB")
        .constant("RequestTypes",
                  Value::record({{"FB_LOGIN", 1}, {"FB_LOGOUT", 2}, {"FB_REQUEST", 3}, {"FB_SHOW_DIALOG", 4}}))
        .constant("basicPermissions", Value::record({{"public_profile", true}}))
        .function("login", [](VLFB& m, const FBLoginParams& p) { m.login(p); })
        .function("logout", [](VLFB& m, const FBCallbackParams& p) { m.logout(p); })
        .function("getPermissions", [](VLFB& m, const FBPermissionsParams& p) { m.getPermissions(p); })
        .function("isLoggedIn", token)
        .function("getAccessToken", token)
        .function("didLogin", &VLFB::didLogin)
        .function("makeRequest",
                  [](VLFB& m, const Value& request) {
                      // A FacebookRequest object is queued as it is, so the script keeps a hold on
                      // the same request. A plain table is copied field by field into a new one,
                      // which is a Graph request unless the table says otherwise. Other values are
                      // ignored.
                      if (auto r = objectOf<FacebookRequest>(request)) {
                          m.makeRequest(r);
                      } else if (request.isTable()) {
                          auto made = std::make_shared<FacebookRequest>();
                          for (const auto& [k, v] : request.asTable()->entries()) made->setField(k, v);
                          m.makeRequest(made);
                      }
                  })
        .function("getPermissionsForRequest",
                  [](std::string_view name) { return toValue(VLFB::getPermissionsForRequest(name)); })
        .function("hasPermissionsForRequest", &VLFB::hasPermissionsForRequest)
        .function("hasPermissions", [](VLFB& m, const Value& list) { return m.hasPermissions(permissionNames(list)); })
        .function("getCacheForId", &VLFB::getCacheForId)
        .function("processResponse", processor(&VLFB::processResponse))
        .function("processResponseData", processor(&VLFB::processResponseData))
        .function("processResponseDataWithFilters", processor(&VLFB::processResponseDataWithFilters))
        .function("processPostToWallResponse", processor(&VLFB::processPostToWallResponse))
        .function("postToWall", [](VLFB& m, const FBDialogParams& p) { m.postToWall(p); })
        .function("postPhotoToWall", [](VLFB& m, const FBDialogParams& p) { m.postPhotoToWall(p); })
        .function("postPhotoToUserAlbum", [](VLFB& m, const FBDialogParams& p) { m.postPhotoToUserAlbum(p); })
        .function("showDialog", [](VLFB& m, const FBDialogParams& p) { m.showDialog(p); })
        .function("showMessageDialog", [](VLFB& m, const FBDialogParams& p) { m.showMessageDialog(p); })
        .function("showInviteFriendsWithoutAppDialog",
                  [](VLFB& m, const FBDialogParams& p) { m.showInviteFriendsWithoutAppDialog(p); })
        .function("showRequestDialog", [](VLFB& m, const FBDialogParams& p) { m.showRequestDialog(p); })
        .function("getPlatformInfo", &VLFB::getPlatformInfo)
        .function("getUserInfo", [](VLFB& m, const FBUserParams& p) { m.getUserInfo(p); })
        .function("getUserFriends", [](VLFB& m, const FBUserParams& p) { m.getUserFriends(p); })
        .function("getUserFriendsWithApp", [](VLFB& m, const FBUserParams& p) { m.getUserFriendsWithApp(p); })
        .function("getUserFriendsWithoutApp", [](VLFB& m, const FBUserParams& p) { m.getUserFriendsWithoutApp(p); })
        .function("setScore", [](VLFB& m, const FBUserParams& p) { m.setScore(p); })
        .function("getScore", [](VLFB& m, const FBUserParams& p) { m.getScore(p); })
        .function("deleteScore", [](VLFB& m, const FBUserParams& p) { m.deleteScore(p); })
        .function("getReceivedRequests", [](VLFB& m, const FBUserParams& p) { m.getReceivedRequests(p); })
        .function("deleteRequest", [](VLFB& m, const FBDeleteRequestParams& p) { m.deleteRequest(p); })
        .function("getPicture", [](VLFB& m, const FBPictureParams& p) { m.getPicture(p); })
        .function("getUserListPictures", [](VLFB& m, const FBPictureListParams& p) { m.getUserListPictures(p); })
        .function("requestPictureURL", [](VLFB& m, const FBPictureParams& p) { m.requestPictureURL(p); })
        .function("downloadPictureURL", [](VLFB& m, const FBPictureParams& p) { m.downloadPictureURL(p); })
        .function("setEnableScoreSync",
                  [](VLFB& m, bool enabled, const Value& callback) {
                      // The callback is checked first, so a call without one raises the error
                      // before any setting changes or login starts.
                      if (!callback.isFunction())
                          throw Error("ERROR : VLFB : setEnableScoreSync - a callback is required");
                      m.setEnableScoreSync(enabled, [callback](bool v) { callback.call({Value(v)}); });
                  })
        .function("getEnableScoreSync", &VLFB::getEnableScoreSync)
        .function("openVellorFBPage", &VLFB::openVellorFBPage)
        .function("getStoreName", &VLFB::getStoreName)
        .function("getSupportedDevices", &VLFB::getSupportedDevices);
}

VL_REGISTER_MODULE(modules::VLFB, moduleValue<VLFB>);

}  // namespace vl
