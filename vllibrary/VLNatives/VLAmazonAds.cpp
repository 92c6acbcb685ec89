/*
 * Prepares banners at set-up and shows them through the native. setUp gives the frame a size in
 * numbers and keeps the size name, which nativeShowBanner passes on with each banner.
 */
#include "vllibrary/VLNatives/VLAmazonAds.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
struct AmazonParams {
    std::optional<std::string> appId{};
    std::string tabletBannerSize = "smallBanner";
    bool autorefresh = false;
    static void networkParams(NetworkParamsSchema<AmazonParams>& s) {
        s.field("appId", &AmazonParams::appId).field("tabletBannerSize", &AmazonParams::tabletBannerSize);
        s.field("autorefresh", &AmazonParams::autorefresh);
    }
};
}  // namespace

bool VLAmazonAds::setUp(const Value& params) {
    if (!native_.present()) return false;
    const auto p = readParams<AmazonParams>(params);
    require(p.appId.has_value(), "VLAds :: Error :: VLAmazonAds requires appId");
    // Kept in a member because p ends with this call, while the name is needed each time a banner
    // is shown.
    tabletBannerSize_ = p.tabletBannerSize;
    if (!isTablet())
        setBannerSize(320, 50);
    else if (p.tabletBannerSize == "smallBanner")
        setBannerSize(600, 90);
    else
        setBannerSize(728, 90);
    native_.call("init", *p.appId);
    native_.call("setAutorefresh", p.autorefresh);
    registerBannerLoaded();
    return true;
}

// The third argument is true on phones: with default parameters, a phone banner at (0, 0) is sent
// as (0, 0, true, "smallBanner").
void VLAmazonAds::nativeShowBanner(double x, double y) { native_.call("showBanner", x, y, !isTablet(), tabletBannerSize_); }

void VLAmazonAds::bind(Binder<VLAmazonAds>& b) { b.name("VLAmazonAds").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLAmazonAds, moduleValue<VLAmazonAds>);

}  // namespace vl
