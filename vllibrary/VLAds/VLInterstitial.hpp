#pragma once
// VLInterstitial: full-screen interstitials per placement. A placement is the tag a screen passes
// when it wants one ("GameOverScreen", "HomeScreen"); a tag the configuration does not name is
// served as the built-in "defaultScreen" (probability 0.3, never preloaded, the cut-off, every
// interstitial network). The module keeps a cache of prepared interstitials per placement, fills
// the caches one placement at a time through a queue, and decides at each show request whether an
// interstitial is displayed. It is fed by the ads facade: the "interstitial" section of "configs"
// (setConfiguration: "cutOffTimer" s, -1 = none; "showAfterCalls", 0), the network entries of type
// "interstitial" (addNetwork) and the "interstitials" section of "types" (addScreensInfo).
//
// Placements (addScreensInfo): "defaultScreen", then each entry of the section in its order, each
// with a cache. An entry: "prob" (1), "initialLoadPriority" (+infinity; 0 or more: preloaded,
// lowest first), "ignoreCutOff" (false), "networks" (names, or records {name,
// interstitialWeight, interstitialBackfillPriority} whose fields override the network's own
// within this placement; absent: every interstitial network of the registry; only networks
// initialised for the type count). Its network ordering (NetworkOrdering.hpp) draws a fresh list
// each time the placement loads. A placement added again replaces its ordering and count and keeps
// its cache.
//
// Loading a placement (a probability of 0 never loads): the ordering's fresh list goes through an
// AdObjectLoader of the placement (5000 ms before the next network is asked as well, 15000 ms
// before a network counts as failed; an ad prepared for another placement is ignored). Every
// success adds its ad object to the caches: to its placement's when it names one (`screen`), else
// to every cached placement whose ordering has its network; the first answer ends the load. The
// queue loads one placement at a time, each load's end resumed on a 0 ms timer, while no
// interstitial is on screen; a placement is queued once, its latest callback kept.
//
// The show request (showInterstitial, resolved tag): refused with a line, and without counting,
// while an interstitial is on screen ("VLAds :: WARNING :: Interstitial currently on screen,
// ignoring call"), while a rewarded video is ("... Incentivized interstitial currently on screen,
// ignoring call") or before any placement exists ("VLAds :: WARNING :: Unknown screen,
// VLInterstitial not configurated"). Otherwise it counts in "showCount"; the first
// "showAfterCalls" of the app's life are refused ("VLAds :: WARNING :: Still skipping calls");
// then the placement may display (its permission, withdrawn by ignorePendingInterstitial) and gets
// a cache; within its cut-off of the last display it is refused silently; a cached ad goes to the
// display decision (the permission, nothing on screen, a draw below the probability); else an ad a
// network holds ready for the placement (getPreparedInterstitial) is displayed, after the same
// probability draw; else the placement is queued with a display decision on its load, and the
// request answers true.
//
// A display counts the session's, the placement's and the lifetime impressions, logs
// "vl_ads_impression" (vl_ad_network, vl_ad_type "interstitial", vl_ad_location, the three orders,
// view_complete ""), posts kVLWillBlockUI, marks the network on screen (for 15000 ms at most), calls
// its displayInterstitial under safeCall, notes the time and refills: the ad leaves every cache and
// every placement without a ready ad is queued. The close callback ends the on-screen state, posts
// "closedInterstitial" and restarts the queue; an invalidated ad leaves the caches, which refill.
//
// Returning from the background (wall clock): more than 30 s with an interstitial on screen
// closes it; more than 1800 s starts a new session (the orders count from 1 again); more than
// 28800 s validates every cached ad with its network and refills.
//
// Counters "showCount" and "impressionTotal" persist in "VLInterstitialInfo.json" (VLTableToDisk),
// read at load (missing: 0) and written after each change. The cut-off runs on the engine clock.
// All timers are the ad types' one-shot timers; they and the answers hold the module weakly.
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "vllibrary/VLAdTypes.hpp"
#include "vllibrary/VLAds/AdObjectLoader.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/NetworkOrdering.hpp"

namespace engine {
class App;
}

namespace vl {

// The "interstitial" section of "configs".
struct InterstitialConfig {
    std::optional<double> cutOffTimer{};
    std::optional<double> showAfterCalls{};
    static void schema(Schema<InterstitialConfig>& s);
};

// The persisted counters.
struct InterstitialInfo {
    std::int64_t showCount = 0;
    std::int64_t impressionTotal = 0;
    static void schema(Schema<InterstitialInfo>& s);
};

// One element of a placement's "networks": a name, or a record with overrides.
struct PlacementNetwork {
    std::string name{};
    std::optional<double> interstitialWeight{}, interstitialBackfillPriority{};
    static void schema(Schema<PlacementNetwork>& s);
};
template <>
struct Convert<PlacementNetwork> {
    static constexpr std::string_view kind = "string or table";
    static bool fits(const Value& v) { return v.isString() || v.isTable(); }
    static PlacementNetwork from(const Value& v, const Where& w);
};

// One entry of the "interstitials" section.
struct PlacementSection {
    std::optional<double> prob{};
    std::optional<double> initialLoadPriority{};
    bool ignoreCutOff = false;
    std::optional<std::vector<PlacementNetwork>> networks{};
    static void schema(Schema<PlacementSection>& s);
};

class VLInterstitial : public ModuleObject, public InterstitialAds {
public:
    static constexpr double kTimeToTryNext = 5000;
    static constexpr double kPrepareTimeLimit = 15000;
    static constexpr double kTimeToAutocancelInterstitialOnScreen = 15000;
    static constexpr double kSuspendTimeToMarkNoAdOnScreen = 30;
    static constexpr double kSuspendTimeToNewSession = 1800;
    static constexpr double kSuspendTimeToInvalidateCheck = 28800;
    static constexpr std::string_view kDefaultScreen = "defaultScreen";
    static constexpr std::string_view kDebugNetwork = "dummyInterstitial";
    static constexpr std::string_view kInterstitialInfoFile = "VLInterstitialInfo.json";

    explicit VLInterstitial(engine::App& app);
    VL_BOUND(VLInterstitial);

    // ---- fed by the facade ----
    void setConfiguration(const InterstitialConfig& config);
    void addNetwork(const NetworkEntry& entry);
    // The "interstitials" section (nil: no entries).
    void addScreensInfo(const Value& screens);
    void setDebugMode(bool on) override;
    // The facade's face: the records of the document.
    void configure(const Value& section) override;
    void addNetworkEntry(const Value& entry) override;
    void addScreens(const Value& screens) override { addScreensInfo(screens); }

    // ---- the game's requests, through the facade ----
    bool showInterstitial(const std::string& tag) override;
    AdObjectPtr hasInterstitialReady(const std::string& tag);
    ObjectPtr readyInterstitial(const std::string& tag) override { return hasInterstitialReady(tag); }
    void ignorePendingInterstitial() override;
    // The network whose interstitial is on screen, or nullptr.
    const AdNetworkPtr& isOnScreen() const { return onScreen_; }
    // How the module asks whether a rewarded video is on screen (the rewarded type sets it).
    void setIncentivizedOnScreenTest(std::function<bool()> test) { videoOnScreen_ = std::move(test); }
    void printDebugInformation() const;

    // ---- state ----
    struct Placement {
        std::string name;
        NetworkOrderingPtr ordering;
        double probability = 1;
        double initialLoadPriority = std::numeric_limits<double>::infinity();
        double cutOffTimer = -1;
        bool ignoreCutOff = false;
        int sessionImpressions = 0;
        bool canDisplay = false;
        std::optional<std::vector<AdObjectPtr>> cache;
    };
    const std::vector<Placement>& placements() const { return placements_; }
    const Placement* placement(const std::string& name) const;
    // A configured placement keeps its name; any other tag is "defaultScreen".
    std::string resolve(const std::string& tag) const;
    const InterstitialInfo& interstitialInfo() const { return info_; }
    const InterstitialConfig& interstitialConfig() const { return config_; }
    int impressionsThisSessionTotal() const { return sessionTotal_; }
    double lastTimeShown() const { return lastTimeShown_; }
    const std::deque<std::string>& cacheQueue() const { return queue_; }
    bool queueRunning() const { return running_; }
    bool debugMode() const { return debug_; }

private:
    Placement* find(const std::string& name);
    void addPlacement(const std::string& name, const PlacementSection& section);
    std::weak_ptr<VLInterstitial> weakSelf();
    // The queue.
    void queuedCacheScreen(const std::optional<std::string>& name = std::nullopt,
                           std::function<void(bool)> callback = {});
    void stepQueue();
    void resumeQueue(bool loaded);
    void cacheScreen(const std::string& name, std::function<void(bool)> done);
    const AdObjectLoaderPtr& loaderFor(const std::string& name);
    void addToCaches(const AdObjectPtr& adObject);
    void removeFromCaches(const AdObjectPtr& adObject);
    void cacheAllEmptyScreens();
    // Display.
    bool displayScreen(const std::string& name);
    void displayInterstitialObject(const AdObjectPtr& adObject, const std::string& name);
    void didClose();
    void invalidateInterstitialAndCache(const AdObjectPtr& adObject);
    void onResume();
    void saveInfo();
    double now() const;
    bool debug() const;

    InterstitialConfig config_;
    InterstitialInfo info_;
    bool debug_ = false;
    std::vector<Placement> placements_;
    std::map<std::string, AdObjectLoaderPtr> loaders_;
    AdNetworkPtr onScreen_;
    AdTimer onScreenTimer_;
    std::function<bool()> videoOnScreen_;
    double lastTimeShown_ = -std::numeric_limits<double>::infinity();
    int sessionTotal_ = 0;
    std::deque<std::string> queue_;
    std::map<std::string, std::function<void(bool)>> queuedCallbacks_;
    bool running_ = false;
    double suspendTime_ = 0;
    engine::ScopedConnection onSystem_;
};

}  // namespace vl
