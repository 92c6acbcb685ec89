/*
 * Starts the video network's native and answers load requests from here, on a later pass, instead
 * of forwarding them. setUp sends the ids with a string describing the build, then registers the
 * callbacks through the adapter frame.
 */
#include "vllibrary/VLNatives/VLAdcolony.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
struct AdcolonyParams {
    std::optional<std::string> appId{}, interstitialZoneID{}, rewardedZoneID{};
    static void networkParams(NetworkParamsSchema<AdcolonyParams>& s) {
        s.field("appId", &AdcolonyParams::appId).field("interstitialZoneID", &AdcolonyParams::interstitialZoneID);
        s.field("rewardedZoneID", &AdcolonyParams::rewardedZoneID);
    }
};
}  // namespace

bool VLAdcolony::setUp(const Value& params) {
    const auto p = readParams<AdcolonyParams>(params);
    if (!native_.present()) return false;
    // Read after the native test, so a build without a version raises only where the native is
    // present.
    const auto version = app().get<VLBuildSettingsInfo>().text("version");
    require(version.has_value(), "VLAds :: Error :: VLAdcolony needs the build's version");
    const auto& store = app().get<VLConfigSelectorByStore>().getCurrentStore();
    // Version "1.2" with no current store gives "version:1.2,store:nil".
    const std::string clientOptions = "version:" + *version + ",store:" + store.value_or("nil");
    native_.call("init", clientOptions, p.appId, p.interstitialZoneID, p.rewardedZoneID);
    registerVideoCallbacks();
    registerInterstitialLoaded();
    registerVideoLoaded();
    registerVideoClosed();
    return true;
}

void VLAdcolony::nativeCacheInterstitial(const std::string& screen) {
    // The screen is copied because the closure runs after this call has returned, when the
    // reference may no longer be valid. Readiness is asked at that moment, not at the time of the
    // request.
    later(0, [this, screen] { interstitialLoaded(nativeHasInterstitialReady(screen)); });
}

void VLAdcolony::nativeCacheVideo() {
    later(0, [this] { videoLoaded(true); });
}

void VLAdcolony::bind(Binder<VLAdcolony>& b) { b.name("VLAdcolony").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLAdcolony, moduleValue<VLAdcolony>);

}  // namespace vl
