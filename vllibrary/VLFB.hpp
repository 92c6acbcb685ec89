#pragma once
// VLFB: the game's Facebook client, the global `VLFB`. Every Facebook action (login, logout, a
// Graph request, a dialog) is a request (FacebookRequest) handed to a Facebook backend one at a
// time (VLFBBackend.hpp); the others wait. The client logs in on demand with the permissions an
// action needs, times requests out, records in the settings whether the user is logged in, and
// reports each request's start and end on the notification centre and its outcome to analytics.
//
// Sections: requests · configuration and parameters · the client (core, then operations).
//
// Load: the settings key "kVLFBData" holds an empty record when it held none; the backend is
// DummyFacebook in the simulator, WPFacebookWrapper on Windows Phone, else the plug-in
// "plugin.facebook.v4", and where no plug-in can be loaded (the desktop) DummyFacebook stands
// in; the configuration is VLConfig.VLFBConfig (an empty record when absent; time-out 30000 ms
// unless `timeoutTime`); the backend's listener is set. The module VL binds the global.
//
// The queue: at most one request is in flight. A request made meanwhile waits: with `queuePush`
// at the end of the queue, otherwise at its front; the next one taken is always the one at the
// end, so plain requests go first come, first served, after every pushed one, the last pushed
// first. A logout goes out ahead and fails every waiting request ({isError = true}, the one that
// would have gone next first) before the backend hears it. A Graph request or dialog without an
// access token first goes out as a login for the basic permissions (the implicit login; it never
// blocks the interface), and one whose token lacks its permissions as a login for them (once:
// a request still lacking them afterwards is sent all the same); either login failing fails it.
// A "session" event of logout, failure or cancel fails every waiting request, front to end.
//
// Ending: a request's callback gets the Facebook response event once (an error inside it goes no
// further); on success the social hit "Facebook" <analytics> and the event <omniataAnalytics>;
// then {"VLFB", "requestFinished", type} with (request, event), and the next request goes out.
// {"VLFB", "requestBegan", type} with (request) is posted each time a request is handed to the
// backend (a paged request once per page). A login, logout or Graph request ends with
// {isError = true} after the time-out; a dialog never times out. Events of the wrong type for the
// request in flight are ignored (in debug builds: an error "Unexpected response type. Expecting
// <type>, got <type>"). Response processors turn the reply into data: JSON, paged data gathered
// over every page into one `data` list (optionally filtered), the wall-post result ("User
// cancelled" for a cancelled dialog).
//
// Where this client goes beyond a plain queue, for safety:
// - a blocking request (the activity indicator shown while it is out) that ends by its time-out
//   takes the indicator down;
// - the answer a timed-out request still owes the backend is recognised when it comes (the
//   backend answers each call once, in order) and dropped, never taken as the answer of a newer
//   request of the same kind;
// - ids, field names and page links that enter a Graph path are URL-escaped; the access token
//   never goes into a path (a page link's `access_token` is dropped: the backend holds the
//   token) and never reaches the console: paths and replies are printed with any token hidden.
//
// Profile pictures (VLFBPictures.cpp) bypass the queue and the backend: the picture's address
// from "<facebookGraph>v2.5/<user>/picture?redirect=false&<params>&" over HTTP (no token; width
// and height turned from content units into device pixels), cached per user under its size key,
// then the image downloaded into the temporary directory, cached by its address while the file
// exists. Each file is named after the user and a digest of its whole address (then the
// address's last segment), so two users whose addresses end alike never overwrite each other.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLFBBackend.hpp"

namespace engine {
class App;
}

namespace vl {

class PausableTimer;
class VLFB;
struct PictureSequence;

// ---- requests ----

enum class FBRequestType { Login = 1, Logout = 2, Request = 3, ShowDialog = 4 };
// The event type the backend answers a request type with: "session", "request" or "dialog".
std::string_view eventTypeOf(FBRequestType type);

// What a request's callback gets: the Facebook response event ({type, phase, isError,
// response, ...}), or {isError = true} for a request that timed out or was failed.
using FacebookCallback = std::function<void(const Value& event)>;
// A response processor: may change the event (a table) in place; answers whether the request is
// finished now (false: it was made again for its next page).
using FacebookProcessor = std::function<bool(VLFB& client, const Value& event, const Value& params)>;

class FacebookRequest : public Object {
public:
    FBRequestType type = FBRequestType::Request;
    Value permissions;  // names the request needs (a list or a set); a login's to ask for
    std::string path;   // a Graph request
    std::optional<std::string> httpMethod;
    Value params;
    std::string action;  // a dialog: "feed", "send", "requests"
    FacebookCallback callback;
    FacebookProcessor processResponse;
    Value processResponseParams;
    bool cleanbuffer = false;                     // empty the response buffer before it goes out
    bool queuePush = false;                       // when it waits, it goes to the end of the queue
    bool blockInterface = false;                  // the activity indicator while it is out
    std::optional<std::string> analytics;         // social hit action on success; name in error hits
    std::optional<std::string> omniataAnalytics;  // analytics event on success
    bool requestedPermissions = false;            // a login for its permissions was started
    bool additionalPermissions = false;           // a login started to gain a waiting request's permissions
    std::string origin;                           // the operation that made it (debug prints)

    FacebookRequest() = default;
    explicit FacebookRequest(FBRequestType t) : type(t) {}
    VL_BOUND(FacebookRequest);
    std::string typeName() const override { return "FacebookRequest"; }

private:
    friend class VLFB;
    std::shared_ptr<PausableTimer> timeout_;  // the running time-out
};
using FacebookRequestPtr = std::shared_ptr<FacebookRequest>;

// ---- configuration and parameters ----

// The configuration module VLConfig.VLFBConfig.
struct FBConfig {
    std::string appId{};  // the product's Facebook application id (a setting)
    Value shareInfo{};    // FacebookShare record of the game
    Value shareScore{};   // FacebookShare record of a score ("%{score}")
    double timeoutTime = 30000;
    bool dontReconnectOnStart = false;
    static void schema(Schema<FBConfig>& s);
};

struct FBLoginParams {
    Value permissions{};  // nil: the basic set
    FacebookCallback callback{};
    bool blockInterface = false;
    bool additionalPermissions = false;
    static void schema(Schema<FBLoginParams>& s);
};
struct FBCallbackParams {
    FacebookCallback callback{};
    static void schema(Schema<FBCallbackParams>& s);
};
struct FBPermissionsParams {
    std::string userId = "me";
    FacebookCallback callback{};
    bool invalidateCache = false;
    bool queuePush = false;
    static void schema(Schema<FBPermissionsParams>& s);
};
// postToWall, postPhotoToUserAlbum, showDialog, showMessageDialog, the request dialogs.
struct FBDialogParams {
    Value requestParams{};
    FacebookCallback callback{};
    std::optional<bool> blockInterface{};  // each operation has its own default
    std::optional<std::string> analytics{}, omniataAnalytics{};
    static void schema(Schema<FBDialogParams>& s);
};
// getUserInfo, getScore, setScore, deleteScore, getUserFriends, getReceivedRequests.
struct FBUserParams {
    std::string userId = "me";
    FacebookCallback callback{};
    Value score{};  // setScore
    bool friendsWithoutApp = false;
    Value fields{};   // field names: a set or a list
    Value filters{};  // getUserFriends: a record every friend returned matches
    static void schema(Schema<FBUserParams>& s);
};
// getPicture, requestPictureURL, downloadPictureURL (profile pictures).
struct FBPictureParams {
    std::string userId = "me";
    Value requestParams{};  // {type} or {width, height} in content units; other fields go on
    bool invalidateCache = false;
    FacebookCallback callback{};  // the picture file record {filename, baseDirectory}, or nil
    Value data{};                 // downloadPictureURL: the address data ({url, ...})
    static void schema(Schema<FBPictureParams>& s);
};
struct FBPictureListParams {
    Value userList{};  // user records with `id`
    Value requestParams{};
    FacebookCallback callback{};  // the list of {user, picture}, in the order of userList
    static void schema(Schema<FBPictureListParams>& s);
};
struct FBDeleteRequestParams {
    Value request{};  // an app request record; its `id` is used
    FacebookCallback callback{};
    static void schema(Schema<FBDeleteRequestParams>& s);
};

// ---- the client ----

class VLFB : public ModuleObject {
public:
    static constexpr std::string_view kDidLoginKey = "kVLFBDidLogin";
    static constexpr std::string_view kDataKey = "kVLFBData";
    static constexpr std::string_view kPermissionsCacheId = "permissionsCacheId";
    static constexpr std::string_view kUserFields = "name,first_name,last_name,age_range,gender";
    static constexpr std::string_view kPicturesCacheId = "picturesCacheId";
    static constexpr std::string_view kGraphVersion = "v2.5";

    explicit VLFB(engine::App& app);
    VL_BOUND(VLFB);

    // ---- core ----
    void login(FBLoginParams params = {});
    void logout(FBCallbackParams params = {});
    // The cached answer of the user's permissions request synchronously, else the request.
    void getPermissions(FBPermissionsParams params = {});
    std::optional<FacebookAccessToken> getAccessToken();
    bool isLoggedIn() { return getAccessToken().has_value(); }
    bool didLogin() const;

    void makeRequest(const FacebookRequestPtr& request);
    // The permission names of an operation ("postToWall" -> {"public_profile"}).
    static std::vector<std::string> getPermissionsForRequest(std::string_view operation);
    bool hasPermissionsForRequest(std::string_view operation);
    bool hasPermissions(const std::vector<std::string>& names);
    // The cache table of `id`, made empty on first use; never cleared.
    Value getCacheForId(const std::string& id);

    // Response processors.
    static bool processResponse(VLFB& client, const Value& event, const Value& params);
    static bool processResponseData(VLFB& client, const Value& event, const Value& params);
    static bool processResponseDataWithFilters(VLFB& client, const Value& event, const Value& filters);
    static bool processPostToWallResponse(VLFB& client, const Value& event, const Value& params);

    // ---- operations ----
    // Raises "ERROR : VLFB : postToWall - missing at least one of the required fields ..." for a
    // share record without the three texts.
    void postToWall(FBDialogParams params);
    void postPhotoToWall(FBDialogParams params) { postToWall(std::move(params)); }
    void postPhotoToUserAlbum(FBDialogParams params);
    void showDialog(FBDialogParams params);
    void showMessageDialog(FBDialogParams params);
    void showInviteFriendsWithoutAppDialog(FBDialogParams params);
    void showRequestDialog(FBDialogParams params);
    void getPlatformInfo();
    void getUserInfo(FBUserParams params);
    void getUserFriends(FBUserParams params);
    void getUserFriendsWithApp(FBUserParams params) { getUserFriends(std::move(params)); }
    void getUserFriendsWithoutApp(FBUserParams params);
    void setScore(FBUserParams params);
    void getScore(FBUserParams params);
    void deleteScore(FBUserParams params);
    void getReceivedRequests(FBUserParams params);
    void deleteRequest(FBDeleteRequestParams params);
    void setEnableScoreSync(bool enabled, std::function<void(bool)> callback);
    bool getEnableScoreSync();
    void openVellorFBPage();
    std::string getStoreName() const;
    std::string getSupportedDevices() const;

    // ---- profile pictures (VLFBPictures.cpp) ----
    // Outside the request queue and the backend: the picture's address from the Graph API over
    // HTTP (no token sent), then the image downloaded into the temporary directory; both kept
    // in memory for the run. A cached answer calls back at once, before the call returns.
    void getPicture(FBPictureParams params);
    // One picture after the other; each next one from a 0 ms timer. An empty list calls back at once.
    void getUserListPictures(FBPictureListParams params);
    // The address data of the user's picture at the asked size, cached per user under the size key.
    void requestPictureURL(FBPictureParams params);
    // The image of `params.data.url`, cached by that address while its file exists.
    void downloadPictureURL(FBPictureParams params);
    // "pictureURL_<type>", "pictureURL_<width>x<height>" or "pictureURL".
    static std::string pictureSizeKey(const Value& requestParams);
    // The file name a picture is saved under: the user and a digest of the whole address, then
    // the address's last segment — so two users whose addresses end alike never share a file.
    static std::string pictureFileName(const std::string& userId, const std::string& url);

    // ---- inspection ----
    const FBConfig& config() const { return config_; }
    FacebookBackend& backend() { return *backend_; }
    const FacebookRequestPtr& inFlight() const { return current_; }
    std::size_t waiting() const { return queue_.size(); }
    bool interfaceBlocked() const { return interfaceBlocked_; }
    double timeoutMs() const { return config_.timeoutTime; }

private:
    bool debug() const;
    void process(const FacebookRequestPtr& request);
    void handOver(const FacebookRequestPtr& request);
    void loginFor(const FacebookRequestPtr& waiting, bool implicit);
    void finishCurrentRequest(const Value& event);
    void failRequest(const FacebookRequestPtr& request);
    void failWaiting(bool nextFirst);
    void startTimeout(const FacebookRequestPtr& request);
    static void cancelTimeout(FacebookRequest& request);
    void timedOut(const FacebookRequestPtr& request);
    void onEvent(const Value& event);
    void block(const FacebookRequest& request);
    void unblock();
    void posted(std::string_view what, const FacebookRequest& request, const Args& payload);
    void clearBuffer();
    Value facebookData();
    // A Graph request of the client's operations.
    FacebookRequestPtr graph(std::string origin, std::string path, std::optional<std::string> method, Value params,
                             bool cleanbuffer = true);
    FacebookRequestPtr dialog(std::string origin, std::string action, Value params);
    // Makes `build()` at once when the token grants `operation`'s permissions, else after a
    // login for them; `failed` gets the gate failure.
    void gated(std::string_view operation, std::function<FacebookRequestPtr()> build, std::function<void()> failed);
    // A gated POST of `operation` to `path`: `callback` gets the event as `answer` makes it (the
    // event itself without one), or `gateFailure` when the gate's login fails.
    void gatedPost(std::string_view operation, std::string path, Value params, FacebookCallback callback,
                   Value gateFailure, std::function<Value(const Value&)> answer = {});
    // The next page's path of a paging link; nothing when the link is no page of the endpoint.
    std::optional<std::string> nextPagePath(const std::string& link) const;
    void nextPicture(const std::shared_ptr<PictureSequence>& seq);

    std::shared_ptr<FacebookBackend> backend_;
    Value backendModule_;  // the backend's module value, when it is a module
    FBConfig config_;
    FacebookRequestPtr current_;
    std::deque<FacebookRequestPtr> queue_;
    bool interfaceBlocked_ = false;
    Value buffer_;
    std::map<std::string, Value, std::less<>> caches_;
    // Answers that timed-out requests still owe, by event type.
    std::map<std::string, int, std::less<>> owed_;
    engine::ScopedConnection listener_;
};

// The printable form of a path or reply: the value of every access_token parameter hidden.
std::string withoutToken(std::string_view text);

}  // namespace vl
