#pragma once
// VLIncentivizedInterstitial: rewarded videos, the ad type "incentivizedInterstitial". The player
// chooses to watch a full-screen video for a reward, and its end tells whether it was watched to
// the end. There are no placements: one pool of prepared videos (an AdObjectStorage, per network
// module), filled over the rewarded networks in their order, and one video shown on request. The
// ads facade registers the networks (whatever the no-ads credit), calls `setup` once the remote
// document has been read and offers the video as the offer type
// "kVLAdsIncentivizedInterstitialType".
//
// Networks (addNetwork): set up for the type through the registry with the callbacks
// {incentivizedInterstitial = {available, invalidate}}: available(adObject) tags the object with
// the network module of that entry's name and adds it to the pool, invalidate(adObject) removes
// it; videos enter and leave the pool only so (an adapter reports its shown video invalid). In
// debug mode (setDebugMode(true), which adds "dummyIncentivizedInterstitial" with weight 100
// first) only that network is taken.
//
// setup: the ordering (NetworkOrdering.hpp) over the networks initialised for the type, at the
// screen name "IncentivizedScreen", then a fill. A fill runs when no fill is running and no video
// is on screen: a fresh ordered list goes through the loader (30000 ms before the next network
// is asked as well, 240000 ms before a network counts as failed), whose first answer ends the
// fill; without networks "VLAds :: WARNING :: No networks configured for incentivizedInterstitial".
// Fills run at setup, on a 0 ms timer whenever the pool empties and after every video.
// "kVLAdsIncentivizedInterstitialLoaded" is posted when a video enters an empty pool,
// "kVLAdsIncentivizedInterstitialUnavailable" at every removal that leaves it empty.
//
// showIncentivizedInterstitial(finished) is refused, finished(false) on a 10 ms timer, while a
// video is on screen ("VLAds :: WARNING :: Incentivized interstitial currently on screen, ignoring
// call"), while an interstitial is ("... Interstitial currently on screen, ignoring call"),
// before setup ("... Incentivzed interstitial not configured, ignoring call") and when the pool
// holds no video. Otherwise the networks holding videos are ordered (a weighted pick, then the
// backfill), the first one's oldest video is taken, every pending interstitial is withdrawn, the
// video goes on screen and the network's showIncentivizedInterstitial is called, protected: an
// error there is reported by safeCall, ends the on-screen state and answers false after 10 ms.
// The network's completion (once; later ones are ignored) counts the session's impression, logs
// "vl_ads_impression" (vl_ad_network, vl_ad_type "incentivizedInterstitial",
// vl_ad_session_order, view_complete), ends the on-screen state, fills on a 0 ms timer and
// hands `finished` its answer. A network that never completes cannot keep the reward callback:
// 60000 ms after the show the on-screen state ends by itself and `finished` hears false, the
// video not watched (without an impression and without a fill). The interstitials ask
// `isOnScreen` before they show.
//
// Returning from the background after more than 1800 s (wall clock) starts a new session: the
// session order counts from 1 again. With configVL.debug each diagnostic is printed as
// "VLIncentivizedInterstitial\n<message>\n ", among them the line of every network entry,
// "addNetwork - name: %30s; weight: %3d; backfill: %3d". All timers are the ad types' one-shot
// timers (AdConstants.hpp), holding the module weakly.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "vllibrary/VLAdTypes.hpp"
#include "vllibrary/VLAds/AdObjectLoader.hpp"
#include "vllibrary/VLAds/AdObjectStorage.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/NetworkOrdering.hpp"

namespace engine {
class App;
}

namespace vl {

class VLIncentivizedInterstitial : public ModuleObject, public IncentivizedAds {
public:
    static constexpr double kTimeToTryNext = 30000;
    static constexpr double kPrepareTimeLimit = 240000;
    static constexpr double kTimeToAutocancelVideoOnScreen = 60000;
    static constexpr double kSuspendTimeToNewSession = 1800;
    static constexpr double kRefusalDelay = 10;
    static constexpr std::string_view kDebugNetwork = "dummyIncentivizedInterstitial";

    explicit VLIncentivizedInterstitial(engine::App& app);
    VL_BOUND(VLIncentivizedInterstitial);

    // ---- fed by the facade ----
    void addNetwork(const NetworkEntry& entry);
    // Accepted and not read: prints "Nothing for now".
    void configure(const Value& section) override;
    void addNetworkEntry(const Value& entry) override;
    void setDebugMode(bool on) override;
    void setup() override;

    // ---- the requests ----
    void showIncentivizedInterstitial(std::function<void(bool completed)> finished) override;
    // False before setup; afterwards whether the pool holds a video.
    bool hasOfferAvailable() const override;
    bool isOnScreen() const { return *videoOnScreen_; }

    // ---- state ----
    const NetworkOrderingPtr& ordering() const { return ordering_; }
    const AdObjectStoragePtr& storage() const { return storage_; }
    bool loadingInProgress() const { return loading_; }
    int impressionsThisSessionTotal() const { return sessionTotal_; }
    bool debugMode() const { return debug_; }

private:
    struct Showing;
    std::weak_ptr<VLIncentivizedInterstitial> weakSelf();
    void fillCache();
    void fillLater();
    void available(const std::string& name, const AdObjectPtr& adObject);
    void added(const AdObjectPtr& adObject);
    void removed();
    AdObjectPtr getAdObjectToDisplay() const;
    void refuse(std::string_view line, std::function<void(bool)> finished);
    void completed(const std::shared_ptr<Showing>& showing, bool watched);
    void expired(const std::shared_ptr<Showing>& showing);
    void endShowing();
    void print(const std::string& message) const;

    NetworkOrderingPtr ordering_;
    AdObjectStoragePtr storage_;
    AdObjectLoaderPtr loader_;
    bool debug_ = false;
    bool loading_ = false;
    bool isStorageEmpty_ = true;
    int sessionTotal_ = 0;
    // Shared with the interstitials' on-screen test, which may outlive the module.
    std::shared_ptr<bool> videoOnScreen_ = std::make_shared<bool>(false);
    std::shared_ptr<Showing> showing_;
    AdTimer onScreenTimer_;
    // The order videos entered the pool, so that the oldest of a network is shown first.
    std::map<const AdObject*, std::uint64_t> entered_;
    std::uint64_t entries_ = 0;
    double suspendTime_ = 0;
    engine::ScopedConnection onSystem_;
};

}  // namespace vl
