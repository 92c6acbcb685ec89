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
// Its queue, the library's calls, the time-out and the paging are what the second form
// (VLFB-v2.hpp) builds on: it overrides how a request is let out and how an event is handled.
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
    // Store and List are this form's (the buffer); Decode, Paged and PostResult the second's
    // (the event's response).
    enum class Processor { None, Store, List, Decode, Paged, PostResult };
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
        bool queuePush = false;         // the second form: when it waits, it goes out next
        bool permissionsAsked = false;  // the second form: a login for its permissions was made
    };
    using RequestPtr = std::shared_ptr<Request>;

    explicit FacebookV1(engine::App& app) : FacebookV1(app, 30000, false) {}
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

    virtual void makeRequest(const RequestPtr& request);
    bool loggedIn() const { return loggedIn_; }
    const std::optional<std::string>& userId() const { return userId_; }
    std::size_t waiting() const { return queue_.size(); }
    bool busy() const { return current_ != nullptr; }

protected:
    // `timeoutMs` unless the configuration sets one; with `globalConfig` the global
    // `configVLFB` stands in for an absent configuration module.
    FacebookV1(engine::App& app, double timeoutMs, bool globalConfig);
    static Value failure();
    // Whether every field of `filters` (a record; nil: none) has its value in `entry`.
    static bool matchesFilters(const Value& entry, const Value& filters);
    // Prints `heading` and `value` with every token left out or hidden.
    void dump(const char* heading, const Value& value);
    // A request that cannot go out (no library): its callback gets {isError = true} at once.
    bool failWithoutLibrary(const RequestPtr& request);
    // Puts the request in flight and hands it to the library, its time-out started.
    void send(const RequestPtr& request);
    // Ends the request in flight: `answer` to its callback, then the next waiting one goes out.
    void finish(const Value& answer);
    // The part of an answer's `paging.next` link after the Graph endpoint's address, if any.
    std::optional<std::string> nextPage(const Value& answer) const;
    // Sends the request in flight again (its next page), with a fresh time-out.
    void resend(const std::string& path);
    // An event of the request in flight's kind (late answers of timed-out ones already dropped).
    virtual void handleEvent(const Value& event);

    Native library_;
    Config config_;
    bool loggedIn_ = false;
    RequestPtr current_;
    std::deque<RequestPtr> queue_;  // new ones at the front, the next from the back
    Value buffer_;

private:
    static Value defaultPermissions();
    RequestPtr graph(std::string path, Processor processor, FacebookCallback callback, bool cleanbuffer = true);
    void timedOut();
    void onEvent(const Value& event);
    void processAnswer(const Value& answer);
    // Runs `then` once the user id is known (asking for the user info first when it is not).
    void withUserId(std::function<void()> then);
    // POSTs `query` under the user's path to the Graph endpoint with the application token.
    void postToGraph(const std::string& query, std::function<void(bool ok, const Value& answer)> done);

    std::optional<std::string> userId_;
    std::shared_ptr<PausableTimer> timeout_;
    std::map<std::string, int, std::less<>> owed_;  // answers owed by timed-out requests, by event type
    std::vector<engine::ScopedConnection> posts_;
    engine::ScopedConnection listener_;
};

}  // namespace vl
