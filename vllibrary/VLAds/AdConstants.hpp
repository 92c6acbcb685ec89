#pragma once
// AdConstants: the vocabulary of advertising. The five ad types (their names key the callback
// tables, the configuration records and the remote document's "configs" sections), the
// notifications the ad types and the network modules post on the default notification centre
// (all without payload), the one rewarded offer type and the default backfill priority.
//
// Loading the module "vllibrary.VLAds.AdConstants" sets the globals kVLAdsWillStartVideo,
// kVLAdsDidStopVideo, kVLAdsIncentivizedInterstitialLoaded and
// kVLAdsIncentivizedInterstitialUnavailable to their own names; its value offers `networkTypes`
// (type key to type name) and every constant below.
//
// Also here, because every ad type keeps them the same way: the ad types' timers. Each is a
// one-shot library timer (vllibrary/VLTimer.hpp) kept out of the cancel-all list `timerArray`,
// held by the caller as an AdTimer, which cancels it when it goes or is replaced.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "vllibrary/VLNotification.hpp"

namespace engine {
class App;
}

namespace vl {

class PausableTimer;

enum class AdType { Banner, Interstitial, IncentivizedInterstitial, MoreGames, Native };
inline constexpr std::array<AdType, 5> kAdTypes = {AdType::Banner, AdType::Interstitial,
                                                   AdType::IncentivizedInterstitial, AdType::MoreGames, AdType::Native};

// "banner", "interstitial", "incentivizedInterstitial", "moreGames", "native".
std::string_view adTypeName(AdType type);
// The type of a name; nothing for a text that names none.
std::optional<AdType> adTypeNamed(std::string_view name);

inline constexpr std::string_view kVLAdsIncentivizedInterstitialType = "kVLAdsIncentivizedInterstitialType";
inline constexpr std::string_view kVLInterstitialClosedEvent = "closedInterstitial";
inline constexpr std::string_view kVLAdsIncentivizedInterstitialLoaded = "kVLAdsIncentivizedInterstitialLoaded";
inline constexpr std::string_view kVLAdsIncentivizedInterstitialUnavailable =
    "kVLAdsIncentivizedInterstitialUnavailable";
inline constexpr std::string_view kMoreGamesClosedNotification = "kMoreGamesClosedNotification";
inline constexpr std::string_view kMoreGamesOpenedNotification = "kMoreGamesOpenedNotification";
inline constexpr double kDefaultBackfillPriority = 1000;
// kVLAdsWillStartVideo, kVLAdsDidStopVideo and kVLWillBlockUI are the notification module's
// (vllibrary/VLNotification.hpp), since the audio service listens to the first two.

// Posts one of the notifications above on the default centre, without payload.
void postAdNotification(engine::App& app, std::string_view name);

// A pending one-shot timer of an ad type: started by `start`, cancelled by `cancel`, by a new
// `start` and when the holder goes. The callback runs at most once.
class AdTimer {
public:
    AdTimer() = default;
    AdTimer(AdTimer&&) noexcept = default;
    AdTimer& operator=(AdTimer&& other) noexcept;
    AdTimer(const AdTimer&) = delete;
    AdTimer& operator=(const AdTimer&) = delete;
    ~AdTimer() { cancel(); }

    void start(engine::App& app, double delayMs, std::function<void()> callback);
    void cancel();
    // True from `start` until it fires or is cancelled.
    bool pending() const;

private:
    std::shared_ptr<PausableTimer> handle_;
};

// A fire-and-forget one-shot timer of the same kind (the callback must hold what it needs
// weakly): for work deferred to a later frame that nothing cancels.
void afterDelay(engine::App& app, double delayMs, std::function<void()> callback);

// Prints an advertising console line as it stands ("VLAds :: Warning :: ...").
void adsPrint(engine::App& app, std::string_view line);

class AdConstantsModule : public ModuleObject {
public:
    explicit AdConstantsModule(engine::App& app);
    VL_BOUND(AdConstantsModule);
};

}  // namespace vl
