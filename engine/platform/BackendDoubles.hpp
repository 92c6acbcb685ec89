#pragma once
// Test doubles of the game network and the social library. Each records every call, answers
// each request on a later frame with a scripted record (queued per operation; an empty queue
// gives the success answer below), holds an answer until the test releases it ("never"), and
// can send an event nobody asked for. A scripted answer that is not a record arrives as an
// error record (wellFormedAnswer).
//
// Success answers: game network {isError=false} (login also connects; init answers
// {isError=false, provider}); social login {type="session", phase="login"}, logout
// {type="session", phase="logout"}, request {type="request", response="{}"}, dialog
// {type="dialog", response=""}.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Backends.hpp"
#include "engine/platform/Deferred.hpp"

namespace engine {

class BackendScript {
public:
    struct Call {
        std::string operation;
        vl::Value args;
    };
    explicit BackendScript(Runtime& runtime) : deferred_(runtime) {}

    // The next answer of `operation`.
    void script(const std::string& operation, vl::Value answer) { answers_[operation].push_back(std::move(answer)); }
    // The next request of `operation` gets no answer until release().
    void hold(const std::string& operation) { answers_[operation].push_back(std::nullopt); }
    // Answers the oldest held request of `operation`; false when none is held.
    bool release(const std::string& operation, vl::Value answer);
    void setDelay(double ms) { delayMs_ = ms; }

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(const std::string& operation) const;
    std::size_t heldCount() const;

    // Records the call and answers it (scripted, or `success`) through `listener`.
    void answer(const std::string& operation, vl::Value args, const vl::Value& success, BackendListener listener);
    void record(const std::string& operation, vl::Value args) { calls_.push_back({operation, std::move(args)}); }
    void send(BackendListener listener, vl::Value event);

private:
    std::map<std::string, std::deque<std::optional<vl::Value>>> answers_;
    std::map<std::string, std::deque<BackendListener>> held_;
    std::vector<Call> calls_;
    double delayMs_ = 0;
    Deferred deferred_;
};

class GameNetworkDouble : public GameNetwork, public BackendScript {
public:
    explicit GameNetworkDouble(App& app);

    void init(const std::string& provider, BackendListener listener) override;
    void login(bool userInitiated, BackendListener listener) override;
    void logout() override;
    bool isConnected() override;
    void setHighScore(const std::string& category, double value, BackendListener listener = {}) override;
    void unlockAchievement(const std::string& id, double percentComplete, bool showsCompletionBanner,
                           BackendListener listener = {}) override;
    void resetAchievements(BackendListener listener = {}) override;
    void showLeaderboards(const std::optional<std::string>& category = {},
                          const std::optional<std::string>& timeScope = {}) override;
    void showAchievements() override;

    void setConnected(bool connected) { connected_ = connected; }

private:
    bool connected_ = false;
};

class SocialNetworkDouble : public SocialNetwork, public BackendScript {
public:
    explicit SocialNetworkDouble(App& app);

    void login(const std::string& appId, BackendListener listener, const std::vector<std::string>& permissions) override;
    void logout() override;
    void request(const std::string& path, const std::string& method, const vl::Value& params) override;
    void showDialog(const std::string& action, const vl::Value& params) override;

    // An event nobody asked for, to the login listener (on the next frame).
    void emit(vl::Value event) { send(listener_, std::move(event)); }

private:
    BackendListener listener_;
};

}  // namespace engine
