#pragma once
// VLFB-v1 ("vllibrary.old.VLFB-v1", reached only by that versioned name): the first form of the
// Facebook client, over the engine's first-generation Facebook library ("facebook", a native
// module: login(appId, listener, permissions), logout(), request(path, method, params),
// showDialog(action, params); its events as the current backend's, VLFBBackend.hpp). What it
// keeps of the current client (VLFB.hpp): the request kinds and their event types, one request
// in flight with the others waiting (first come, first served), the settings flag
// "kVLFBDidLogin", the Graph endpoint of the service addresses for page links, paths and replies
// printed with any token hidden. Where it differs:
// - no permission sets and no analytics: a request made while logged out waits behind a login
//   for the default permissions ("basic_info", "publish_stream", "user_likes", "friends_likes",
//   "publish_actions"); at load it counts as logged out whatever the flag says;
// - every callback gets the response buffer when its request ends: the decoded answer (store),
//   the entries of every page gathered in order and filtered (list), else what the buffer holds
//   (emptied by `cleanbuffer`); a login's callback gets the buffer, not the session event;
// - an error event shows the alert "FB-Error" (its response, "OK");
// - a logout, failed or cancelled login drops the waiting requests without their callbacks;
// - `setScore` and `completeAchievement` post straight to the Graph endpoint with the
//   configuration's application token (`appToken`), after learning the user id when unknown
//   (when the user info has no `id`, nothing is posted and the callback is not called).
// Where it is safer than the first form:
// - a request times out as the current client's do (VLFBConfig's `timeoutTime`, 30000 ms unless
//   set): it ends with {isError = true}, never read as an answer, and the answer it still owes is
//   dropped when it comes; the score and achievement posts have the HTTP client's time-out, and a
//   post that failed is no completed achievement;
// - an error event ends the request in flight with that event and gives it to each waiting
//   request's callback once, dropping them (the first form called them and kept them queued, so
//   their callbacks ran twice, and the request in flight stayed there for good);
// - without the library (the desktop) a request ends at once with {isError = true};
// - ids and the achievement address are URL-escaped where they enter a path; the application
//   token never reaches the console (dumps leave out `token` and hide every access_token).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class FacebookV1 : public ModuleObject {
public:
    static constexpr const char* kLibrary = "facebook";
    static constexpr int kAchievementDoneBefore = 3501;

    // VLConfig.VLFBConfig as this client reads it.
    struct Config {
        std::string appId{};
        std::string appToken{};  // the application's access token (a setting)
        double timeoutTime = 30000;
        static void schema(Schema<Config>& s);
    };
    enum class Processor { None, Store, List };
    struct Request {
        FBRequestType type = FBRequestType::Request;
        Value permissions;  // a login's
        std::string path;
        std::optional<std::string> httpMethod;
        Value params;
        std::string action;
        FacebookCallback callback;
        bool cleanbuffer = false;
        Processor processor = Processor::None;
        Value filters;  // the list processor's
    };
    using RequestPtr = std::shared_ptr<Request>;

    explicit FacebookV1(engine::App& app);
    VL_BOUND(FacebookV1);

    void login(FacebookCallback callback = {}, const Value& permissions = {});
    void logout(FacebookCallback callback = {});
    void postToWall(const Value& attachment, FacebookCallback callback = {}, const std::string& userId = "me");
    void postPhotoToUserAlbum(const std::string& description, const Value& baseDir, const std::string& fileName,
                              FacebookCallback callback = {});
    void showDialog();
    void getPlatformInfo();
    void getUserInfo(FacebookCallback callback = {}, const std::string& userId = "me");
    void getUserFriends(FacebookCallback callback = {}, const std::string& userId = "me");
    void getUserFriendsWithApp(FacebookCallback callback = {}, const std::string& userId = "me");
    void likeObject(const std::string& objectId, FacebookCallback callback = {});
    void setScore(double score, std::function<void()> callback = {});
    void completeAchievement(const std::string& achievementUrl, FacebookCallback callback = {});
    bool didLogin() const;

    void makeRequest(const RequestPtr& request);
    bool loggedIn() const { return loggedIn_; }
    const std::optional<std::string>& userId() const { return userId_; }
    std::size_t waiting() const { return queue_.size(); }
    bool busy() const { return current_ != nullptr; }

private:
    static Value defaultPermissions();
    RequestPtr graph(std::string path, Processor processor, FacebookCallback callback, bool cleanbuffer = true);
    void send(const RequestPtr& request);
    void finish();
    void timedOut();
    void onEvent(const Value& event);
    void processAnswer(const Value& answer);
    // Runs `then` once the user id is known (asking for the user info first when it is not).
    void withUserId(std::function<void()> then);
    // POSTs `query` under the user's path to the Graph endpoint with the application token.
    void postToGraph(const std::string& query, std::function<void(bool ok, const Value& answer)> done);

    Native library_;
    Config config_;
    bool loggedIn_ = false;
    std::optional<std::string> userId_;
    RequestPtr current_;
    std::deque<RequestPtr> queue_;  // new ones at the front, the next from the back
    Value buffer_;
    std::shared_ptr<PausableTimer> timeout_;
    std::map<std::string, int, std::less<>> owed_;  // answers owed by timed-out requests, by event type
    std::vector<engine::ScopedConnection> posts_;
    engine::ScopedConnection listener_;
};

}  // namespace vl
