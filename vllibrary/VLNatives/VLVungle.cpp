/*
 * Offers a network's one video to two ad types at once. video_ is the shared state: preparedVideo
 * and the availability report create it, consume takes it away and tells the handlers that
 * registerCallbacks stored, and each show compares its object with it before the native is called.
 * Requests for either type go through prepare, which answers a pass later.
 */
#include "vllibrary/VLNatives/VLVungle.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
struct VungleParams {
    std::optional<std::string> appId{};
    static void networkParams(NetworkParamsSchema<VungleParams>& s) { s.field("appId", &VungleParams::appId); }
};
}  // namespace

void VLVungle::registerCallbacks(const NetworkCallbacks& callbacks) {
    if (!native_.present()) return;
    // An ad type the caller left out keeps its handlers empty, which is why they are tested before
    // use.
    if (callbacks.interstitial) {
        interstitialClose_ = callbacks.interstitial->close;
        interstitialInvalidate_ = callbacks.interstitial->invalidate;
        if (interstitialClose_) native_.call("registerInterstitialClosedCallback", noArguments(interstitialClose_));
    }
    if (callbacks.incentivizedInterstitial) {
        available_ = callbacks.incentivizedInterstitial->available;
        invalidate_ = callbacks.incentivizedInterstitial->invalidate;
    }
}

bool VLVungle::setUp(const Value& params) {
    const auto p = readParams<VungleParams>(params);
    require(p.appId.has_value(), "VLVungle - missing app info");
    if (!native_.present()) return false;
    native_.call("init", *p.appId);
    registerVideoCallbacks();
    if (native_.offers("registerInterstitialInvalidatedCallback"))
        native_.call("registerInterstitialInvalidatedCallback", noArguments([this] { consume(std::nullopt); }));
    registerVideoClosed();
    if (native_.offers("registerIncentivizedInterstitialAvailabilityChangedCallback"))
        native_.call("registerIncentivizedInterstitialAvailabilityChangedCallback", [this](bool available) {
            if (!available) return consume(std::nullopt);
            // A repeated report keeps the object and offers the same one again.
            if (!video_) video_ = AdObject::create();
            if (available_) available_(video_);
        });
    return true;
}

AdObjectPtr VLVungle::preparedVideo() {
    // The native is asked only while nothing is cached; a cached video is returned without a fresh
    // check, which validateCache makes.
    if (!video_ && native_.present() && nativeHasInterstitialReady({})) video_ = AdObject::create();
    return video_;
}

void VLVungle::prepare(const AdPrepared& prepared) {
    // Taken now so the deferred pass can compare it: if this is A and the native withdraws A
    // meanwhile, video_ is empty or a newer object by then.
    const AdObjectPtr got = preparedVideo();
    later(0, [this, got, prepared] {
        // Only the video still on offer is answered as ready: one shown or withdrawn meanwhile is not.
        if (!got || got != video_) return answer(prepared, false, nullptr);
        if (available_) available_(got);
        answer(prepared, true, got);
    });
}

void VLVungle::consume(std::optional<AdType> source) {
    if (!video_) return;
    // Moved out before the handlers run, so one that prepares again does not get the video just
    // withdrawn.
    const AdObjectPtr gone = std::move(video_);
    video_.reset();
    // An empty source also differs from Interstitial, so a withdrawal by the native reaches this
    // handler, while a show as an interstitial does not.
    if (source != AdType::Interstitial && interstitialInvalidate_) interstitialInvalidate_(gone);
    if (invalidate_) invalidate_(gone);
}

// The screen name plays no part, as one video serves every screen.
void VLVungle::prepareInterstitial(const std::string&, const AdPrepared& prepared) { prepare(prepared); }
void VLVungle::prepareIncentivizedInterstitial(const AdPrepared& prepared) { prepare(prepared); }
AdObjectPtr VLVungle::getPreparedInterstitial(const std::string&) { return preparedVideo(); }

void VLVungle::displayInterstitial(const AdObjectPtr& adObject, const std::string& screen) {
    if (native_.present() && video_ && adObject == video_) {
        native_.call("showInterstitial", screen);
        return consume(AdType::Interstitial);
    }
    if (interstitialClose_) safeCall(app(), interstitialClose_, moduleName());
}

bool VLVungle::validateCache(const AdObjectPtr&) {
    // Without a native or a cached video there is nothing to disprove, so the answer is true.
    if (!native_.present() || !video_ || nativeHasInterstitialReady({})) return true;
    video_.reset();
    return false;
}

void VLVungle::showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) {
    if (native_.present() && video_ && adObject == video_) {
        currentVideo_ = finished;
        postAdNotification(app(), kVLWillBlockUI);
        native_.call("showIncentivizedInterstitial");
        return consume(AdType::IncentivizedInterstitial);
    }
    // The callback is captured by copy, as the caller's reference may be gone when the delay ends.
    later(kRefusalMs, [finished] {
        if (finished) finished(false);
    });
}

void VLVungle::bind(Binder<VLVungle>& b) { b.name("VLVungle").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLVungle, moduleValue<VLVungle>);

}  // namespace vl
