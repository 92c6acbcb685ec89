#pragma once
// VLGameNetwork: the platform's game network (the engine's engine::GameNetwork: Game Center on
// the "apple" store, Google Play game services on "google"; no network on any other store).
// It posts scores to leaderboards, shows the leaderboards and achievements views and reports
// unlocked achievements, remembering in the settings which were unlocked and which reports
// were acknowledged, so that an unlock not yet acknowledged is reported again after the next
// successful login (or Game Center start). The module VL makes it the global VLGameNetwork;
// loading it runs `init`. Where the engine has no game network (the desktop) or on the
// simulator every operation does nothing and answers nothing.
//
// Configuration VLConfig.VLGameNetworkConfig (absent: empty): `leaderboards` (board key ->
// {gamecenterID, gpgsID, multiplier: the Google Play score factor, 1 when absent}) and
// `achievements` (id -> {gamecenterID, gpgsID}). The settings key kAchievementsKey holds one
// record per configured id: the two ids copied once (later configurations only add missing
// fields), `unlocked`, `sent` (acknowledged) and `showBanner` (the last unlock's choice).
//
//   init()                 boards and achievements, the stored records completed and saved, and
//                          the store's network started: Game Center's answer synchronises on
//                          success; Google Play's answer, whatever it is, logs in
//   login(callback)        a login the user started; success synchronises, then callback(answer)
//   logout(callback)       the network's logout; callback({}) one timer tick later
//   isConnected()          the network's answer
//   showLeaderboard(key)   Game Center with a board that has a gamecenterID: that board, scope
//                          "Week"; every other case the plain leaderboards view
//   postHighScore(key, score)  a missing score prints "WARNING : VLGameNetwork : trying to post
//                          nil score to Game Center"; a missing key raises "ERROR :
//                          VLGameNetwork : postHighScore - boardID cannot be nil", an unknown one
//                          "... - No leaderboard was found with boardID <key>"; Game Center posts
//                          under gamecenterID, Google Play under gpgsID times the multiplier;
//                          otherwise nothing (no answer is awaited)
//   unlockAchievement(id, callback, showBanner)  a configured id only: the banner choice kept,
//                          unlocked set (and saved); when not yet sent and the network has an id
//                          for it, the unlock request (100 %, the banner choice); a successful
//                          answer sets sent and calls callback(answer). An answer with isError or
//                          errorCode leaves it unsent, so the next synchronisation reports it
//                          again (a failed report is never counted as delivered).
//   isAchievementUnlocked(id) (isAchievUnlocked)  the stored flag; nothing for an unknown id
//   getAchievementsArray() (getAchievArray)       the configured table
//   resetAchievements()    Game Center only: every record unsent, then the reset request; on
//                          success every record not unlocked
//   showAchievements(), loadAchievements() (does nothing: init loads)
// Synchronising: every unlocked record is unlocked again with its stored banner choice and no
// callback (sent ones are skipped).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
class GameNetwork;
}  // namespace engine

namespace vl {

class VLGameNetwork : public ModuleObject {
public:
    static constexpr std::string_view kAchievementsKey = "kGameNetworkAchievementsKey";
    enum class Network { None, GameCenter, PlayGames };
    using Callback = std::function<void(const Value& answer)>;

    explicit VLGameNetwork(engine::App& app);
    VL_BOUND(VLGameNetwork);

    void init();
    void login(Callback callback = {});
    void logout(Callback callback = {});
    std::optional<bool> isConnected();
    void showLeaderboard(const std::optional<std::string>& boardID = std::nullopt);
    void postHighScore(const std::optional<std::string>& boardID, std::optional<double> score);
    void showAchievements();
    void unlockAchievement(const std::string& id, Callback extraCallback = {}, bool showBanner = false);
    std::optional<bool> isAchievementUnlocked(const std::string& id) const;
    Value getAchievementsArray() const { return achievements_; }
    void resetAchievements();
    void loadAchievements() {}

    Network network() const { return network_; }
    // An answer that reports a failure (isError, or an errorCode).
    static bool failed(const Value& answer);

private:
    // The engine's network, nullptr where every operation is inert.
    engine::GameNetwork* service() const;
    Value stored() const;
    void synchronise();
    bool started_ = false;
    Network network_ = Network::None;
    Value boards_ = Value::table();
    Value achievements_ = Value::table();
    engine::ScopedConnection init_;
};

}  // namespace vl
