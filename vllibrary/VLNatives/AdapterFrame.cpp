/*
 * Runs the cycle shared by the ad adapters: init registers the caller's callbacks and sets the
 * adapter up, a prepare call keeps its callback and starts a native load, and the load report
 * fills the cache and answers that callback. Showing takes the ad out of the cache, and a rewarded
 * video's closed report ends the round and may start the next load. The native may report while it
 * is still being called, so the state a report reads is stored before the call that can cause it.
 * The back-key guard and bindNative are helpers beside this cycle.
 */
#include "vllibrary/VLNatives/AdapterFrame.hpp"

#include <tuple>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
// The answer nobody waits for (kfEmpty as a prepare callback).
const AdPrepared kfEmptyPrepared = [](bool, const AdObjectPtr&) {};
}  // namespace

// ---- the back-key guard ----

BackKeyGuard::BackKeyGuard(engine::App& app, std::function<void()> pressed)
    : app_(app), pressed_(std::make_shared<std::function<void()>>(std::move(pressed))) {
    // The listener value may be held elsewhere for longer than the guard lives, so it refers to
    // the callable weakly. Locking it also keeps the callable alive through a press that destroys
    // the guard.
    const std::weak_ptr<std::function<void()>> weak = pressed_;
    listener_ = Value(Function([weak](const Args&) {
        if (auto f = weak.lock(); f && *f) (*f)();
        return Value();
    }));
}

BackKeyGuard::~BackKeyGuard() { pressed_.reset(); }

void BackKeyGuard::on() {
    // The flag pairs insertions with removals: a second on() would otherwise put the same listener
    // on the stack twice, while off() removes it once.
    if (on_) return;
    on_ = true;
    app_.get<BackKeyListeners>().getSharedInstance()->insertBackKeyListener(listener_);
}

void BackKeyGuard::off() {
    if (!on_) return;
    on_ = false;
    app_.get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(listener_);
}

Native bindNative(engine::App& app, const std::string& name, std::optional<engine::ModuleId> wrapper) {
    // Quiet at first, because a wrapper may still take the native's place.
    Native native(app, name, Native::Missing::Quiet);
    if (native.present()) return native;
    if (wrapper && platformFlag(app, "winphone"))
        return Native(app, name, require(app, libModule(app, *wrapper)), Native::Missing::Quiet);
    // Binding again with the default setting is what prints the missing line.
    return Native(app, name);
}

// ---- the frame ----

AdapterFrame::AdapterFrame(engine::App& app, std::string moduleName, Native native, std::string bannerName)
    : AdNetwork(app, std::move(moduleName)), native_(std::move(native)), bannerName_(std::move(bannerName)) {}

bool AdapterFrame::init(const Value& params, const NetworkCallbacks& callbacks) {
    registerCallbacks(callbacks);
    if (inited_) return true;
    // When setUp answers false or raises, inited_ stays false and the next init runs it again.
    inited_ = setUp(params);
    return inited_;
}

void AdapterFrame::registerCallbacks(const NetworkCallbacks& callbacks) {
    if (!native_.present()) return;
    if (callbacks.banner && callbacks.banner->blockUI)
        native_.call("registerBlockInterface", noArguments(callbacks.banner->blockUI));
    // A missing entry leaves earlier registrations alone, since each init brings the callbacks of
    // one ad type only.
    if (callbacks.interstitial) {
        interstitialClose_ = callbacks.interstitial->close;
        if (interstitialClose_) native_.call("registerInterstitialClosedCallback", noArguments(interstitialClose_));
    }
    if (callbacks.incentivizedInterstitial) {
        available_ = callbacks.incentivizedInterstitial->available;
        invalidate_ = callbacks.incentivizedInterstitial->invalidate;
    }
}

void AdapterFrame::require(bool ok, const std::string& message) {
    if (!ok) throw Error(message);
}

bool AdapterFrame::isTablet() const { return app().get<Devices>().platform().tablet; }

bool AdapterFrame::onPlatform(std::string_view flag) const { return platformFlag(app(), flag); }

void AdapterFrame::setBannerSize(double width, double height) {
    // Until this runs both sizes are 0, and a banner's anchor moves nothing.
    std::tie(bannerWidth_, bannerHeight_) = app().get<VLNativeInfo>().convertSollexSizeToNative(width, height);
}

void AdapterFrame::answer(const AdPrepared& prepared, bool ok, const AdObjectPtr& ad) {
    if (!prepared) return;
    // A failed answer carries a null ad whatever was passed in. safeCall keeps an error in the
    // caller's callback from travelling back into the native's report.
    safeCall(app(), [&] { prepared(ok, ok ? ad : nullptr); }, moduleName());
}

void AdapterFrame::later(double ms, std::function<void()> f) {
    // The timer may outlast the adapter, and `f` may use it; the lock skips `f` once the adapter
    // is gone and holds the adapter while `f` runs.
    const std::weak_ptr<Object> weak = weak_from_this();
    afterDelay(app(), ms, [weak, f = std::move(f)] {
        if (auto self = weak.lock()) f();
    });
}

// ---- the native's registrations ----

void AdapterFrame::registerBannerLoaded() {
    // Capturing `this` bare works here and below because the callables are let go of together with
    // native_, a member of this adapter.
    native_.call("registerBannerLoadedCallback", [this](bool loaded) { bannerLoaded(loaded); });
}
void AdapterFrame::registerInterstitialLoaded() {
    native_.call("registerInterstitialLoadedCallback", [this](bool loaded) { interstitialLoaded(loaded); });
}
void AdapterFrame::registerVideoLoaded() {
    native_.call("registerIncentivizedInterstitialLoadedCallback", [this](bool loaded) { videoLoaded(loaded); });
}
void AdapterFrame::registerVideoClosed() {
    native_.call("registerIncentivizedInterstitialClosedCallback", [this](bool giveReward) { videoClosed(giveReward); });
}
void AdapterFrame::registerVideoCallbacks() {
    engine::App* a = &app();
    native_.call("registerVideoCallbacks", noArguments([a] { postAdNotification(*a, kVLAdsWillStartVideo); }),
                 noArguments([a] { postAdNotification(*a, kVLAdsDidStopVideo); }));
}

// ---- banner ----

void AdapterFrame::showBanner(double x, double y, const std::optional<BannerAnchor>& anchor,
                              const BannerLoaded& loaded) {
    if (anchor) {
        // With a kept size of 320 by 50, an anchor of (0.5, 1) at (160, 480) gives the corner (0,
        // 430).
        x -= anchor->dx * bannerWidth_;
        y -= anchor->dy * bannerHeight_;
    }
    if (convertsBannerPoint()) std::tie(x, y) = app().get<VLNativeInfo>().convertSollexPointToNative(x, y);
    pendingBanner_ = loaded;
    if (canShowBanner())
        nativeShowBanner(x, y);
    else
        bannerLoaded(false);
}

void AdapterFrame::nativeShowBanner(double x, double y) {
    // Without a size name the argument is left out altogether, not passed as nil.
    if (bannerSizeName_)
        native_.call("showBanner", x, y, *bannerSizeName_);
    else
        native_.call("showBanner", x, y);
}

void AdapterFrame::bannerLoaded(bool loaded) {
    // The callback stays pending, so each later banner report reaches it too. An adapter without a
    // banner name answers with its module name.
    if (pendingBanner_) pendingBanner_(loaded, bannerName_.empty() ? name() : bannerName_);
}

void AdapterFrame::hideBanner() { native_.call("hideBanner"); }

// ---- interstitial ----

std::string AdapterFrame::interstitialKey(const std::string&) const { return {}; }

AdObjectPtr AdapterFrame::cachedInterstitial(const std::string& screen) const {
    // With the default key, the empty string, every screen finds the same entry.
    auto it = interstitials_.find(interstitialKey(screen));
    return it == interstitials_.end() ? nullptr : it->second;
}

void AdapterFrame::nativeCacheInterstitial(const std::string&) { native_.call("cacheInterstitial"); }
void AdapterFrame::nativeShowInterstitial(const std::string&) { native_.call("showInterstitial"); }
bool AdapterFrame::nativeHasInterstitialReady(const std::string&) {
    // A failed call or an answer that is not a boolean counts as not ready, which makes
    // validateCache drop the ad.
    return native_.call<bool>("hasInterstitialReady").value_or(false);
}

void AdapterFrame::prepareInterstitial(const std::string& screen, const AdPrepared& prepared) {
    // The cache is asked before canLoadInterstitial(), so a cached ad is answered even when
    // loading is refused, and the pending callback stays as it was.
    if (auto cached = cachedInterstitial(screen)) {
        if (prepared) prepared(true, cached);
        return;
    }
    if (!canLoadInterstitial()) {
        if (prepared) prepared(false, nullptr);
        return;
    }
    pendingInterstitial_ = prepared;
    nativeCacheInterstitial(screen);
}

void AdapterFrame::interstitialLoaded(bool loaded, const std::string& screen) {
    AdObjectPtr ad;
    if (loaded) {
        ad = AdObject::create();
        // The screen is written on the ad only when the key depends on it. displayInterstitial and
        // validateCache rebuild the key from this field, so it has to lead back to the entry
        // stored here.
        if (!interstitialKey(screen).empty()) ad->screen = screen;
        interstitials_[interstitialKey(screen)] = ad;
    }
    answer(pendingInterstitial_, loaded, ad);
}

void AdapterFrame::displayInterstitial(const AdObjectPtr& adObject, const std::string&) {
    if (!native_.present() || !adObject) return;
    const std::string screen = adObject->screen.value_or("");
    auto it = interstitials_.find(interstitialKey(screen));
    // Compared by identity: an ad that a later load has replaced under the same key is not shown.
    if (it == interstitials_.end() || it->second != adObject) return;
    willShowFullScreen();
    nativeShowInterstitial(screen);
    interstitials_.erase(interstitialKey(screen));
}

AdObjectPtr AdapterFrame::getPreparedInterstitial(const std::string& screen) { return cachedInterstitial(screen); }

bool AdapterFrame::validateCache(const AdObjectPtr& adObject) {
    // Without a native or an ad there is nothing to check, and the cache is left alone.
    if (!native_.present() || !adObject) return true;
    const std::string screen = adObject->screen.value_or("");
    if (nativeHasInterstitialReady(screen)) return true;
    interstitials_.erase(interstitialKey(screen));
    return false;
}

// ---- rewarded video ----

void AdapterFrame::prepareIncentivizedInterstitial(const AdPrepared& prepared) {
    if (video_) {
        if (prepared) prepared(true, video_);
        return;
    }
    if (!canLoadVideo()) {
        if (prepared) prepared(false, nullptr);
        return;
    }
    pendingVideo_ = prepared;
    nativeCacheVideo();
}

void AdapterFrame::nativeCacheVideo() { native_.call("cacheIncentivizedInterstitial"); }

void AdapterFrame::videoLoaded(bool loaded) {
    AdObjectPtr ad;
    if (loaded) {
        ad = AdObject::create();
        // `available` sees the ad before it is cached and before the pending callback is answered.
        // A failed load skips this block and leaves an earlier video in place.
        if (available_) available_(ad);
        video_ = ad;
    }
    answer(pendingVideo_, loaded, ad);
}

void AdapterFrame::showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) {
    // The test of video_ matters on its own: with nothing cached, a null adObject would equal it.
    if (!native_.present() || !video_ || adObject != video_) return;
    // The cache is emptied before `invalidate` runs, so a prepare made from there starts a new
    // load. `shown` keeps the ad alive meanwhile.
    const AdObjectPtr shown = std::move(video_);
    video_.reset();
    if (invalidate_) invalidate_(shown);
    currentVideo_ = finished;
    willShowFullScreen();
    native_.call("showIncentivizedInterstitial");
}

void AdapterFrame::videoClosed(bool giveReward) {
    videoClosing();
    // The reward is reported before the next load starts. The callback is kept until another video
    // is shown.
    if (currentVideo_) currentVideo_(giveReward);
    if (autoCache_.count(AdType::IncentivizedInterstitial)) prepareIncentivizedInterstitial(kfEmptyPrepared);
}

void AdapterFrame::simulateAutoCache(AdType type) {
    // Each type is recorded, but only rewarded videos are loaded here and again in videoClosed.
    autoCache_.insert(type);
    if (type == AdType::IncentivizedInterstitial) prepareIncentivizedInterstitial(kfEmptyPrepared);
}

}  // namespace vl
