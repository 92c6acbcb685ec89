/*
 * Runs interstitials and rewarded videos over a plug-in. setUp starts it and hooks up its reports;
 * these and a deferred readiness check come together in video_, the one cached rewarded video,
 * which loaded and availabilityChanged create and a report of no video clears. pendingVideo_ holds
 * the waiting request and currentVideo_ the callback of the latest show.
 */
#include "vllibrary/VLNatives/VLSupersonic.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"

namespace vl {

namespace {
struct SupersonicParams {
    std::optional<std::string> appKey{};
    static void networkParams(NetworkParamsSchema<SupersonicParams>& s) { s.field("appKey", &SupersonicParams::appKey); }
};
}  // namespace

bool VLSupersonic::setUp(const Value& params) {
    const auto p = readParams<SupersonicParams>(params);
    if (!native_.present()) return false;
    const auto userId = app().get<VLNativeInfo>().getAdvertisingId();
    if (!userId) {
        adsPrint(app(), "VLAds :: Warning :: Failed to get Advertising Id - Skipping Supersonic Init");
        return false;
    }
    // The user id is known to be there by now, while appKey is handed on even when absent.
    native_.call("init", *userId, p.appKey);
    registerVideoCallbacks();
    registerInterstitialLoaded();
    native_.call("registerIncentivizedInterstitialLoadedCallback", [this](bool ok) { loaded(ok); });
    native_.call("registerIncentivizedInterstitialClosedCallback", [this](bool giveReward) {
        if (currentVideo_) currentVideo_(giveReward);
    });
    if (native_.offers("registerIncentivizedInterstitialAvailabilityChangedCallback"))
        native_.call("registerIncentivizedInterstitialAvailabilityChangedCallback",
                     [this](bool available) { availabilityChanged(available); });
    return true;
}

void VLSupersonic::nativeCacheInterstitial(const std::string& screen) { native_.call("cacheInterstitial", screen); }

void VLSupersonic::prepareIncentivizedInterstitial(const AdPrepared& prepared) {
    if (video_ || !native_.present()) {
        if (prepared) prepared(video_ != nullptr, video_);
        return;
    }
    // Kept for loaded, which may run from the deferred check below or from the plug-in's own
    // loaded report.
    pendingVideo_ = prepared;
    later(0, [this] { loaded(native_.call<bool>("hasIncentivizedInterstitialReady").value_or(false)); });
}

void VLSupersonic::loaded(bool ok) {
    // An object already cached is kept, so repeated reports hand out the same one.
    if (ok && !video_) video_ = AdObject::create();
    answer(pendingVideo_, ok, video_);
}

void VLSupersonic::showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) {
    if (!native_.present() || !video_ || adObject != video_) return;
    // Stored before the plug-in is asked to show, so a close reported during that call finds this
    // callback.
    currentVideo_ = finished;
    native_.call("showIncentivizedInterstitial");
}

void VLSupersonic::availabilityChanged(bool available) {
    if (available && !video_) {
        video_ = AdObject::create();
        if (available_) available_(video_);
    } else if (!available && video_) {
        // The cache is emptied before the handler runs, so a handler that asks for a video at once
        // does not get the withdrawn one.
        const AdObjectPtr gone = std::move(video_);
        video_.reset();
        if (invalidate_) invalidate_(gone);
    }
}

void VLSupersonic::bind(Binder<VLSupersonic>& b) { b.name("VLSupersonic").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLSupersonic, moduleValue<VLSupersonic>);

}  // namespace vl
