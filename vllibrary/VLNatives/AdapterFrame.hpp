#pragma once
// AdapterFrame: what every adapter of a real ad network shares, written once. An adapter is a
// network module (AdNetwork.hpp) that reaches its network's software half — one of the app's
// native modules, an engine plug-in or a host wrapper — through its vl::Native `native_`, and
// turns that half's reports back into the contract's callbacks. A subclass adds its parameter
// struct, its types (the registry's table), its first `init` (setUp) and the native calls that
// differ; everything else is here.
//
// init(params, callbacks), once per ad type the document assigns, each time with that type's
// callbacks only: registerCallbacks first, on every call (banner `blockUI` to the native's
// registerBlockInterface, interstitial `close` to its registerInterstitialClosedCallback, the
// rewarded `available` / `invalidate` kept here); then, when already `inited`, true; else the
// adapter's setUp (its assertions raise vl::Error, which the registry's protected call reports;
// its native `init` and registrations) decides `inited`. An unbound native answers false.
//
// Banner: setBannerSize(w, h) keeps the nominal size through convertSollexSizeToNative of
// VLNativeInfo. showBanner(x, y, anchor, loaded) moves (x, y) to the top-left corner by the
// anchor's share of that size, converts it with convertSollexPointToNative (unless the adapter
// hands content coordinates), keeps `loaded` as the pending banner callback and asks the native
// when canShowBanner(); otherwise it answers (false, bannerName) before it returns. Every banner
// report of the native calls the pending callback with (loaded, bannerName), directly.
//
// Interstitial: one cached object per key (interstitialKey: one key for all screens; Chartboost
// keys by screen). prepareInterstitial answers a cached object at once, else keeps the callback
// as the one pending one (a newer request replaces it) and asks the native to load when
// canLoadInterstitial(), else answers (false) at once. A load report caches a fresh object when
// loaded and answers the pending callback through safeCall (it stays pending: a later report
// answers it again). displayInterstitial shows only the cached object and forgets it;
// validateCache empties the cache and answers false when the native no longer has it ready.
//
// Rewarded video: one cached object. A load report caches a fresh object (handed to `available`
// first) and answers the pending callback through safeCall; showIncentivizedInterstitial plays
// only the cached object (forgotten, handed to `invalidate`, its callback the current video
// callback); any other object neither plays nor calls back. The closed report calls the current
// video callback with giveReward and, with auto-cache simulation on for rewarded videos, loads
// again (simulateAutoCache, for the adapters whose offersSimulateAutoCache is true, also loads
// at once).
//
// The video notifications: registerVideoCallbacks hands the native two functions that post
// "kVLAdsWillStartVideo" and "kVLAdsDidStopVideo" on the default centre.
//
// BackKeyGuard: a back-key listener an adapter puts on top of the back-key stack while its own
// full-screen view is up (at most once; the first `off` takes it away); a press reaches only it.
//
// The native is bound when the adapter is made and never rebound; its callbacks end with the
// adapter (vl::Native).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

// A back-key listener held while an adapter's full-screen view is up.
class BackKeyGuard {
public:
    // `pressed` runs for each press that reaches the listener (may be empty).
    BackKeyGuard(engine::App& app, std::function<void()> pressed);
    BackKeyGuard(const BackKeyGuard&) = delete;
    BackKeyGuard& operator=(const BackKeyGuard&) = delete;
    ~BackKeyGuard();
    void on();
    void off();
    bool isOn() const { return on_; }
    const Value& listener() const { return listener_; }

private:
    engine::App& app_;
    Value listener_;
    bool on_ = false;
    std::shared_ptr<std::function<void()>> pressed_;
};

// A callback of no arguments as a native gets it (whatever the native passes is ignored).
inline auto noArguments(std::function<void()> f) {
    return [f = std::move(f)](const Args&) {
        if (f) f();
    };
}

// The native `name` when the engine holds it; else, on Windows Phone, the host wrapper module
// `wrapper` (when given) in its place; else absent, said once ("Sollex Enterprise: <name> missing.").
Native bindNative(engine::App& app, const std::string& name, std::optional<engine::ModuleId> wrapper = std::nullopt);

class AdapterFrame : public AdNetwork {
public:
    AdapterFrame(engine::App& app, std::string moduleName, Native native, std::string bannerName = {});
    std::string typeName() const override { return "adapter"; }

    bool init(const Value& params, const NetworkCallbacks& callbacks) final;
    bool isAvailable() const override { return native_.present(); }

    void showBanner(double x, double y, const std::optional<BannerAnchor>& anchor, const BannerLoaded& loaded) override;
    void hideBanner() override;

    void prepareInterstitial(const std::string& screen, const AdPrepared& prepared) override;
    void displayInterstitial(const AdObjectPtr& adObject, const std::string& screen) override;
    bool offersPreparedInterstitial() const override { return true; }
    AdObjectPtr getPreparedInterstitial(const std::string& screen) override;
    bool validateCache(const AdObjectPtr& adObject) override;

    void prepareIncentivizedInterstitial(const AdPrepared& prepared) override;
    void showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) override;
    void simulateAutoCache(AdType type) override;

    // ---- state, for tests and the printable form ----
    bool inited() const { return inited_; }
    const Native& native() const { return native_; }
    // The banner's width and height in native units (after the size conversion).
    std::pair<double, double> bannerSize() const { return {bannerWidth_, bannerHeight_}; }
    // The cached interstitial of a screen (or of every screen, for one-key adapters).
    AdObjectPtr cachedInterstitial(const std::string& screen) const;
    const AdObjectPtr& cachedVideo() const { return video_; }

protected:
    // The adapter's first `init`: its assertions, its sizes, the native's init and
    // registrations; answers whether the adapter is now inited.
    virtual bool setUp(const Value& params) = 0;
    virtual void registerCallbacks(const NetworkCallbacks& callbacks);

    // ---- what differs per adapter ----
    virtual bool canShowBanner() const { return native_.present(); }
    virtual bool canLoadInterstitial() const { return native_.present(); }
    virtual bool canLoadVideo() const { return native_.present(); }
    virtual bool convertsBannerPoint() const { return true; }
    // The native's showBanner with the corner (converted as above) and the adapter's arguments.
    virtual void nativeShowBanner(double x, double y);
    virtual void nativeCacheInterstitial(const std::string& screen);
    virtual void nativeShowInterstitial(const std::string& screen);
    virtual void nativeCacheVideo();
    virtual bool nativeHasInterstitialReady(const std::string& screen);
    virtual std::string interstitialKey(const std::string& screen) const;
    // Just before the native shows an interstitial or a rewarded video.
    virtual void willShowFullScreen() {}
    // Just before the rewarded closed report is handled.
    virtual void videoClosing() {}

    // ---- set-up helpers ----
    // The nominal banner size, kept after the size conversion.
    void setBannerSize(double width, double height);
    // The banner's size name handed to the native's showBanner (where the adapter has one).
    void setBannerSizeName(std::optional<std::string> name) { bannerSizeName_ = std::move(name); }
    const std::optional<std::string>& bannerSizeName() const { return bannerSizeName_; }
    void registerBannerLoaded();
    void registerInterstitialLoaded();
    void registerVideoLoaded();
    void registerVideoClosed();
    void registerVideoCallbacks();
    // The assertion of a required parameter: raises vl::Error with `message` unless `ok`.
    static void require(bool ok, const std::string& message);
    bool isTablet() const;
    bool onPlatform(std::string_view flag) const;

    // ---- the native's reports ----
    void bannerLoaded(bool loaded);
    void interstitialLoaded(bool loaded, const std::string& screen = {});
    void videoLoaded(bool loaded);
    void videoClosed(bool giveReward);
    // Answers `prepared` with (ok, ad) under safeCall.
    void answer(const AdPrepared& prepared, bool ok, const AdObjectPtr& ad);
    // Runs `f` after `ms` (0: on a later pass), while the adapter lives.
    void later(double ms, std::function<void()> f);

    Native native_;
    std::string bannerName_;
    bool inited_ = false;
    double bannerWidth_ = 0, bannerHeight_ = 0;
    std::optional<std::string> bannerSizeName_{};
    BannerLoaded pendingBanner_;
    std::map<std::string, AdObjectPtr> interstitials_;
    AdPrepared pendingInterstitial_;
    std::function<void()> interstitialClose_;
    AdObjectPtr video_;
    AdPrepared pendingVideo_;
    VideoFinished currentVideo_;
    std::function<void(const AdObjectPtr&)> available_, invalidate_;
    std::set<AdType> autoCache_;
};

}  // namespace vl
