#pragma once
// VLFB-v2 ("vllibrary.old.VLFB-v2", reached only by that versioned name): the second form of the
// Facebook client, on the same first-generation library as the first (VLFB-v1.hpp), whose queue,
// library calls, time-out, late-answer guard, paging and token-free dumps it keeps. It takes the
// current client's parameter records (VLFB.hpp) and its settings flag "kVLFBDidLogin". Where it
// differs from the first form:
// - each operation needs a set of permissions ("basic_info" with "publish_actions",
//   "publish_stream", "photo_upload" or "user_friends"; see permissionsFor); a request whose
//   permissions are not all granted goes out after a login asking for them, and a request made
//   while logged out after a login for "basic_info" alone; a login's continuation puts the request
//   at the head of the waiting line (`queuePush`: it goes out next, the last pushed first);
// - after every login the granted permissions are fetched again (the first record of the user's
//   "/permissions" list, cached under "permissionsCacheId"); the login's callback gets that list,
//   not the session event, and nothing when it could not be had;
// - callbacks get the library's event, its `response` decoded by the request's processor
//   (decode; paged: every page's `data` gathered, filtered, into the answer's `data`; post
//   result: "User cancelled" unless the dialog's answer holds "success?post_id"); the user's own
//   access token (the `token` of the last login event) goes into the paths of friends, scores and
//   request deletions, and a page link is followed as it stands, followed by "&";
// - a logout, failed or cancelled login fails every waiting request ({isError = true}, front of
//   the queue first); an error answer sends the error hit "FB-Error: " and its response;
//   operations send their social hits ("Facebook", "Post to Wall", ...) when they are called;
// - pictures: the address of a user's picture by size (cached per user under "pictureURL",
//   "pictureURL_<type>" or "pictureURL_<w>x<h>"; sizes sent in device pixels), its file
//   downloaded to the temporary directory (cached by address while the file exists), and the
//   pictures of a list of users, one after the other, each next one from a 0 ms timer;
// - requests time out after VLFBConfig's `timeoutTime`, 300000 ms unless set (dialogs too); the
//   configuration is the global `configVLFB` when the module is absent.
// Where it is safer than the second form:
// - a time-out ends the request with {isError = true}, never with an empty event a caller could
//   read as an answer;
// - a request still lacking its permissions after the login that asked for them goes out as it
//   is (the service answers), instead of asking again for good;
// - ids, field names, sizes and the token are URL-escaped where they enter a path, and no dump or
//   error hit shows the token.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/old/VLFB-v1.hpp"

namespace engine {
class App;
}

namespace vl {

class FacebookV2 : public FacebookV1 {
public:
    static constexpr double kTimeoutMs = 300000;
    static constexpr std::string_view kPicturesCacheId = "picturesCacheId";

    struct PictureParams {
        std::string userId = "me";
        Value requestParams{};  // `type`, or `width` and `height` (content units), and any others
        bool invalidateCache = false;
        FacebookCallback callback{};  // the file record {filename, baseDirectory}, or nothing
        static void schema(Schema<PictureParams>& s);
    };
    struct UserListPicturesParams {
        Value userList{};  // user records with `id`
        Value requestParams{};
        FacebookCallback callback{};  // a list of {user, picture}
        static void schema(Schema<UserListPicturesParams>& s);
    };

    explicit FacebookV2(engine::App& app);
    VL_BOUND(FacebookV2);

    // The permission names an operation needs ("getUserFriends" -> basic_info, user_friends).
    static std::vector<std::string> permissionsFor(std::string_view operation);
    bool granted(const std::vector<std::string>& names) const;

    void login(FBLoginParams params = {});
    void logout(FBCallbackParams params = {});
    bool isLoggedIn() const { return loggedIn_; }
    void getPermissions(FBPermissionsParams params = {});
    void postToWall(FBDialogParams params);
    void postPhotoToUserAlbum(FBDialogParams params);
    void showDialog(FBDialogParams params);
    void showMessageDialog(FBDialogParams params);
    void showRequestDialog(FBDialogParams params);
    void getUserInfo(FBUserParams params);
    void getUserFriends(FBUserParams params);
    void getUserFriendsWithApp(FBUserParams params);
    void setScore(FBUserParams params);
    void deleteScore(FBUserParams params);
    void getScore(FBUserParams params);
    void getReceivedRequests(FBUserParams params);
    void deleteRequest(FBDeleteRequestParams params);
    void getPicture(PictureParams params);
    void getUserListPictures(UserListPicturesParams params);

    void makeRequest(const RequestPtr& request) override;
    // The cache table of `id`, made empty on first use.
    Value getCacheForId(const std::string& id);
    const std::optional<std::string>& accessToken() const { return token_; }

protected:
    void handleEvent(const Value& event) override;

private:
    struct PictureList;
    // A login for `permissions` going before `waiting`; `initial`: the login for "basic_info"
    // made while logged out, put in flight at once.
    void loginFor(const RequestPtr& waiting, const Value& permissions, bool initial);
    static void fail(const RequestPtr& request);
    // Runs the request's processor on the event; false when the request went out again.
    bool process(const Value& event);
    void refreshPermissions();
    // Runs `then` at once when the operation's permissions are granted and a token is held, else
    // after a login for them; `refused` when they still are not.
    void gated(std::string_view operation, std::function<void()> then, std::function<void()> refused);
    RequestPtr request(std::string path, const char* method, Processor processor, FacebookCallback callback,
                       std::string_view operation = {});
    RequestPtr dialogRequest(std::string action, Value params, Processor processor, FacebookCallback callback,
                             std::string_view operation = {});
    // "&access_token=<token>&" (the first "&" a "?" when `first`).
    std::string tokenQuery(bool first) const;
    void pictureAddress(const std::string& userId, const Value& requestParams, bool invalidate,
                        std::function<void(const Value&)> then);
    void pictureFile(const Value& address, bool invalidate, FacebookCallback callback);
    void nextPicture(const std::shared_ptr<PictureList>& list);

    std::optional<std::string> token_;
    std::set<std::string, std::less<>> granted_;
    std::map<std::string, Value, std::less<>> caches_;
    std::vector<engine::ScopedConnection> downloads_;
};

}  // namespace vl
