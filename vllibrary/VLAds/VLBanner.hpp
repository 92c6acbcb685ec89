#pragma once
// VLBanner: banner rotation. While the ads facade wants a banner it keeps one on screen: it picks
// a banner network by weight, asks its network module for a banner, gives the network 15 s to
// answer, falls back through the other banner networks by backfill priority when one fails,
// replaces the banner with a fresh pick every `cycleInterval` seconds, and queues requests that
// arrive while an earlier one is pending. It is fed the remote document's "banner" section
// (setConfiguration: "cyclingPeriod", 30 when absent; 0 or less turns rotation off) and its
// network entries of type "banner" (addNetwork); its only caller is the facade.
//
// Networks: addNetwork sets the entry up for the type "banner" through the registry
// (NetworkLoader::setUpNetwork, with the callback table {banner = {blockUI}}) and keeps the module
// under the entry's name; one that does not load or initialise prints "VLAds :: Warning ::
// Network '<name>': Couldn't load module or failed to initialize.". Weights and backfill
// priorities are the modules' fields for "banner" at "BannerScreen". In debug mode
// (setDebugMode(true)) "dummyBanner" is the only network (weight 100, priority 1) and the
// entries are ignored.
//
// Locks, one per network module (never per name: two names of one single-state module share one
// lock, so whichever name its answer carries, it meets its request): "waiting" while its request
// is pending and wanted, "canceled" while pending and no longer wanted. While any lock exists a
// request only replaces `nextRequest`. Each request has its own time-out of 15000 ms, ended only
// by its own network's answer, which reports a failure for it: so a network that never answers
// keeps no lock, and no other network's answer can strand one.
//
// showBanner(name): queued as above; else the network is the name or a weighted pick among the
// networks of weight above 0 ("dummyBanner" in debug mode); a known one is locked "waiting", its
// time-out started, the banner marked active, and its module's showBanner called with the
// position, the anchor and a load callback bound to that module. Otherwise "VLAds :: Warning :
// Trying to display banner from unavailable network or no network enabled".
//
// The load callback (ok): the request's time-out ends. ok: the backfill walk starts over;
// "waiting" becomes rotation (after cycleInterval s: hide, then a fresh pick); "canceled" hides and
// serves the queued request; no lock (an answer after its time-out, or a second one) prints
// "VLBanner :: Warning :: Somehow reached an unreachable state (late response)". A failure is
// handled on the next frame: the queued request is taken and the banner hidden; "waiting" serves
// the queued request, else the backfill network; "canceled" serves the queued request.
//
// Backfill: the network, other than the current one and not yet tried since the last success,
// with the smallest backfill priority above 0 (the first registered among equal ones); after a
// whole walk without success nothing is shown until the next request. hideBanner cancels every
// lock, the rotation and the queued request and hides the current network's banner; the
// time-outs run on. The block-UI callback (the player opened the banner) stops the rotation and
// posts kVLWillBlockUI; the banner stays.
//
// All timers are the ad types' one-shot timers (AdConstants.hpp); they and the load callbacks
// hold the rotation weakly.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLAdTypes.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"

namespace engine {
class App;
}

namespace vl {

// The "banner" section of the remote document's "configs".
struct BannerConfig {
    std::optional<double> cyclingPeriod{};
    static void schema(Schema<BannerConfig>& s);
};

class VLBanner : public ModuleObject, public BannerAds {
public:
    static constexpr double kBannerLoadTimeoutTime = 15000;
    static constexpr double kDefaultCycleInterval = 30;
    static constexpr double kFailureDelay = 1;
    static constexpr std::string_view kDebugNetwork = "dummyBanner";

    enum class LockState { Waiting, Canceled };

    explicit VLBanner(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(VLBanner);

    void addNetwork(const NetworkEntry& entry);
    // A weighted pick, or the named network.
    void showBanner() override { showBanner(std::nullopt); }
    void showBanner(const std::optional<std::string>& name);
    void hideBanner() override;
    void setBannerPosition(double x, double y) override;
    void setAnchorPoint(const std::optional<BannerAnchor>& anchor) override { anchor_ = anchor; }
    void setConfiguration(const BannerConfig& config);
    void setDebugMode(bool on) override;
    // The facade's face: the section and the entry as records.
    void configure(const Value& section) override;
    void addNetworkEntry(const Value& entry) override;

    // ---- state ----
    double cycleInterval() const { return cycleInterval_; }
    bool debugMode() const { return debug_; }
    bool activeBanner() const { return active_; }
    const std::string& currentNetwork() const { return current_; }
    const std::optional<std::string>& nextRequest() const { return next_; }
    const std::vector<std::string>& usedBackfill() const { return usedBackfill_; }
    // The loaded networks' names, in registration order.
    std::vector<std::string> loadedNetworks() const;
    AdNetworkPtr loadedNetwork(const std::string& name) const;
    // The lock of the named network's module, if any.
    std::optional<LockState> lockState(const std::string& name) const;
    bool rotationPending() const { return rotation_.pending(); }
    double x() const { return x_; }
    double y() const { return y_; }
    const std::optional<BannerAnchor>& anchor() const { return anchor_; }

private:
    struct Loaded {
        std::string name;
        AdNetworkPtr module;
    };
    struct Lock {
        LockState state = LockState::Waiting;
        AdTimer timeout;
    };

    std::string weightedPick();
    void loaded(const std::weak_ptr<AdNetwork>& module, bool ok);
    void failed(const std::weak_ptr<AdNetwork>& module, std::optional<LockState> state);
    void startRotation();
    void displayBackFillNetwork();
    void sendBlockUiNotification();
    void store(const std::string& name, const AdNetworkPtr& module);
    std::weak_ptr<VLBanner> weakSelf();

    std::vector<Loaded> loaded_;
    std::map<const AdNetwork*, Lock> locks_;
    std::vector<std::string> usedBackfill_;
    std::optional<std::string> next_;
    double cycleInterval_ = kDefaultCycleInterval;
    AdTimer rotation_;
    bool debug_ = false;
    std::string current_;
    bool active_ = false;
    double x_ = 0, y_ = 0;
    std::optional<BannerAnchor> anchor_;
};

}  // namespace vl
