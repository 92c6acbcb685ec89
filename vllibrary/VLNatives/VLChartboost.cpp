/*
 * Connects interstitials, rewarded videos and the more-games page to the native, with one back-key
 * listener shared by all three. Showing any of them turns the listener on, and the close callbacks
 * turn it off. registerCallbacks wraps the callbacks supplied by the caller, while setUp sends the
 * app's details and registers the load and video answers.
 */
#include "vllibrary/VLNatives/VLChartboost.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
struct ChartboostParams {
    std::optional<std::string> appId{}, appSignature{};
    static void networkParams(NetworkParamsSchema<ChartboostParams>& s) {
        s.field("appId", &ChartboostParams::appId).field("appSignature", &ChartboostParams::appSignature);
    }
};
// Calling an empty std::function throws, so a callback that was not supplied is replaced by
// kfEmpty and the wrappers below can call theirs without a test.
std::function<void()> orEmpty(const std::function<void()>& f) { return f ? f : std::function<void()>(kfEmpty); }
}  // namespace

// The listener's function reads native_ at each key press. That member belongs to the base class,
// so it is built before backKey_.
VLChartboost::VLChartboost(engine::App& app)
    : AdapterFrame(app, "VLChartboost", bindNative(app, kNative)), backKey_(app, [this] {
          if (native_.offers("backKeyPressed")) native_.call("backKeyPressed");
      }) {}

void VLChartboost::registerCallbacks(const NetworkCallbacks& callbacks) {
    if (!native_.present()) return;
    if (callbacks.interstitial) {
        interstitialClose_ = orEmpty(callbacks.interstitial->close);
        // The capture holds a copy, so this wrapper keeps the close it was made with even if
        // interstitialClose_ is assigned again by a later call.
        native_.call("registerInterstitialClosedCallback", noArguments([this, close = interstitialClose_] {
                         // Turned off before close() runs: if close() shows another page, the
                         // listener that page turns on stays on.
                         backKey_.off();
                         close();
                     }));
    }
    if (callbacks.incentivizedInterstitial) {
        available_ = callbacks.incentivizedInterstitial->available;
        invalidate_ = callbacks.incentivizedInterstitial->invalidate;
    }
    if (callbacks.moreGames) {
        native_.call("registerMoreGamesClosedCallback", noArguments([this, close = orEmpty(callbacks.moreGames->close)] {
                         backKey_.off();
                         close();
                     }));
        native_.call("registerMoreGamesFailCallback", noArguments([this, fail = orEmpty(callbacks.moreGames->fail)] {
                         if (!moreGamesRequested_) return;
                         backKey_.off();
                         // Cleared before fail() for the same reason: a fail() that calls
                         // showMoreGames again keeps the flag set by that new request.
                         moreGamesRequested_ = false;
                         fail();
                     }));
    }
}

bool VLChartboost::setUp(const Value& params) {
    const auto p = readParams<ChartboostParams>(params);
    require(p.appId && p.appSignature, "VLChartboost - missing app info");
    if (!native_.present()) return false;
    native_.call("init", *p.appId, *p.appSignature);
    registerVideoCallbacks();
    // Registered here with its own function because the answer must carry the screen it belongs
    // to, as interstitials are cached per screen.
    native_.call("registerInterstitialLoadedCallback",
                 [this](bool loaded, const std::string& screen) { interstitialLoaded(loaded, screen); });
    registerVideoLoaded();
    registerVideoClosed();
    return true;
}

void VLChartboost::nativeCacheInterstitial(const std::string& screen) { native_.call("cacheInterstitial", screen); }
void VLChartboost::nativeShowInterstitial(const std::string& screen) { native_.call("showInterstitial", screen); }
// A native that gives no answer counts as not ready.
bool VLChartboost::nativeHasInterstitialReady(const std::string& screen) {
    return native_.call<bool>("hasInterstitialReady", screen).value_or(false);
}

void VLChartboost::showMoreGames() {
    if (!native_.present()) return;
    // The listener and the flag are set before the native call, so a failure reported during that
    // call is still acted on and takes the listener off again.
    backKey_.on();
    moreGamesRequested_ = true;
    native_.call("showMoreGames");
}

void VLChartboost::enableMoreGamesCache() {
    if (native_.offers("enableMoreGamesCache")) native_.call("enableMoreGamesCache");
}

void VLChartboost::bind(Binder<VLChartboost>& b) { b.name("VLChartboost").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLChartboost, moduleValue<VLChartboost>);

}  // namespace vl
