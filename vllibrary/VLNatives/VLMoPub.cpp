/*
 * Sets up a MoPub adapter in which the ids it holds decide which ad types are available. setUp
 * stores the ids of the current device class in optionals, and the canShow and canLoad overrides
 * test them before the native is asked.
 */
#include "vllibrary/VLNatives/VLMoPub.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
struct MoPubParams {
    std::optional<std::string> phoneBannerId{}, tabletBannerId{}, phoneInterstitialId{}, tabletInterstitialId{};
    std::optional<std::string> phoneIncentivizedInterstitialId{}, tabletIncentivizedInterstitialId{};
    bool autorefresh = false;
    static void networkParams(NetworkParamsSchema<MoPubParams>& s) {
        using P = MoPubParams;
        s.field("phoneBannerId", &P::phoneBannerId).field("tabletBannerId", &P::tabletBannerId);
        s.field("phoneInterstitialId", &P::phoneInterstitialId).field("tabletInterstitialId", &P::tabletInterstitialId);
        s.field("phoneIncentivizedInterstitialId", &P::phoneIncentivizedInterstitialId);
        s.field("tabletIncentivizedInterstitialId", &P::tabletIncentivizedInterstitialId);
        s.field("autorefresh", &P::autorefresh);
    }
};
}  // namespace

bool VLMoPub::setUp(const Value& params) {
    const auto p = readParams<MoPubParams>(params);
    // Ids of either class satisfy this, so a phone given only tabletBannerId passes but ends up
    // without a banner id. Rewarded ids alone do not count.
    require(p.phoneBannerId || p.phoneInterstitialId || p.tabletBannerId || p.tabletInterstitialId,
            "VLAds :: Error :: VLMoPub requires at least one bannerId or one interstitialId");
    const bool tablet = isTablet();
    if (tablet)
        setBannerSize(728, 90);
    else
        setBannerSize(320, 50);
    // The size is already set here, so it is known without the native too.
    if (!native_.present()) return false;
    bannerId_ = tablet ? p.tabletBannerId : p.phoneBannerId;
    if (auto interstitial = tablet ? p.tabletInterstitialId : p.phoneInterstitialId) {
        interstitialId_ = interstitial;
        // Without an interstitial id this is skipped, videoId_ stays empty and canLoadVideo
        // answers false.
        videoId_ = tablet ? p.tabletIncentivizedInterstitialId : p.phoneIncentivizedInterstitialId;
        native_.call("init", *interstitialId_, configVL(app()).appstoreID, videoId_);
    }
    registerVideoCallbacks();
    native_.call("setAutorefresh", p.autorefresh);
    registerBannerLoaded();
    registerInterstitialLoaded();
    registerVideoLoaded();
    registerVideoClosed();
    return true;
}

// Reads bannerId_ unchecked, so canShowBanner must have been true first.
void VLMoPub::nativeShowBanner(double x, double y) { native_.call("showBanner", x, y, *bannerId_, !isTablet()); }

void VLMoPub::bind(Binder<VLMoPub>& b) { b.name("VLMoPub").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLMoPub, moduleValue<VLMoPub>);

}  // namespace vl
