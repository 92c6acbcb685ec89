#pragma once
// The phone's outside back ends that the desktop does not have: the game network (Game Center,
// Google Play game services) and the engine's first-generation social (Facebook) library. On
// the desktop both are absent, so their bridges degrade as the library says; tests install
// doubles (BackendDoubles.hpp). Answers are event records: a failure carries `isError` or
// `errorCode`, and a malformed answer reaches the caller as such an error record.
// (The share sheets are system popups of NativeUi: "activity" and "social".) Every listener may
// end with its owner (engine/Listener.hpp): a back end never calls one whose owner is gone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Listener.hpp"
#include "engine/Value.hpp"

namespace engine {

class App;

using BackendListener = Listener<void(const vl::Value& event)>;

class GameNetwork {
public:
    virtual ~GameNetwork() = default;
    // Starts provider "gamecenter" or "google"; `listener` hears the outcome.
    virtual void init(const std::string& provider, BackendListener listener) = 0;
    virtual void login(bool userInitiated, BackendListener listener) = 0;
    virtual void logout() = 0;
    virtual bool isConnected() = 0;
    virtual void setHighScore(const std::string& category, double value, BackendListener listener = {}) = 0;
    virtual void unlockAchievement(const std::string& id, double percentComplete, bool showsCompletionBanner,
                                   BackendListener listener = {}) = 0;
    virtual void resetAchievements(BackendListener listener = {}) = 0;
    // The leaderboards view; for one category and time scope ("Week") when given.
    virtual void showLeaderboards(const std::optional<std::string>& category = {},
                                  const std::optional<std::string>& timeScope = {}) = 0;
    virtual void showAchievements() = 0;
};

// Every answer goes to the listener given to login: {type="session", phase="login" |
// "loginFailed" | "loginCancelled" | "logout"}, {type="request", response=<JSON text>},
// {type="dialog", response=...}; a failure has isError and the error text in `response`.
class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;
    virtual void login(const std::string& appId, BackendListener listener,
                       const std::vector<std::string>& permissions) = 0;
    virtual void logout() = 0;
    virtual void request(const std::string& path, const std::string& method, const vl::Value& params) = 0;
    virtual void showDialog(const std::string& action, const vl::Value& params) = 0;
};

// The game network of this App, nullptr when absent (the desktop).
GameNetwork* gameNetwork(App& app);
void setGameNetwork(App& app, std::shared_ptr<GameNetwork> network);
// The social library of this App, nullptr when absent (the desktop).
SocialNetwork* socialNetwork(App& app);
void setSocialNetwork(App& app, std::shared_ptr<SocialNetwork> network);

// An answer made safe for a listener: a table passes unchanged; anything else becomes
// {isError=true, errorCode=-1, errorMessage="malformed answer", response="malformed answer"}.
vl::Value wellFormedAnswer(const vl::Value& answer);

}  // namespace engine
