/*
 * Sets up one ad network for banners and interstitials from a parameter record. setUp picks a
 * banner size by device class, starts the native and only then registers for its loaded reports;
 * the rest is left to AdapterFrame.
 */
#include "vllibrary/VLNatives/VLStartApp.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
struct StartAppParams {
    std::optional<std::string> devId{}, appId{};
    std::string phoneBannerSize = "smallPortrait", tabletBannerSize = "largePortrait";
    bool autorefresh = false;
    static void networkParams(NetworkParamsSchema<StartAppParams>& s) {
        s.field("devId", &StartAppParams::devId).field("appId", &StartAppParams::appId);
        s.field("phoneBannerSize", &StartAppParams::phoneBannerSize);
        s.field("tabletBannerSize", &StartAppParams::tabletBannerSize);
        s.field("autorefresh", &StartAppParams::autorefresh);
    }
};
}  // namespace

bool VLStartApp::setUp(const Value& params) {
    if (!native_.present()) return false;
    const auto p = readParams<StartAppParams>(params);
    // Both ids must be there from here on, as the init call below dereferences them.
    require(p.devId && p.appId, "VLAds :: Error :: VLStartApp requires devId and appId");
    // With the defaults a phone gets "smallPortrait", which matches no branch and falls to 320 x
    // 50, and a tablet gets "largePortrait", 768 x 90.
    const std::string size = isTablet() ? p.tabletBannerSize : p.phoneBannerSize;
    if (size == "smallLandscape")
        setBannerSize(480, 50);
    else if (size == "largePortrait")
        setBannerSize(768, 90);
    else if (size == "largeLandscape")
        setBannerSize(1024, 90);
    else
        setBannerSize(320, 50);
    setBannerSizeName(size);
    native_.call("init", *p.devId, *p.appId);
    native_.call("setAutorefresh", p.autorefresh);
    registerBannerLoaded();
    registerInterstitialLoaded();
    return true;
}

void VLStartApp::bind(Binder<VLStartApp>& b) { b.name("VLStartApp").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLStartApp, moduleValue<VLStartApp>);

}  // namespace vl
