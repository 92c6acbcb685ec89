/*
 * Configures the InMobi adapter: setUp reads the parameters, picks a banner size for the device
 * class and starts the native, while the rest is left to AdapterFrame. Both requirement checks
 * stand before the first native call, so a rejected configuration never reaches init.
 */
#include "vllibrary/VLNatives/VLInMobi.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
struct InMobiParams {
    std::optional<std::string> appId{};
    std::optional<std::string> tabletBannerSize{};
    bool autorefresh = false;
    static void networkParams(NetworkParamsSchema<InMobiParams>& s) {
        s.field("appId", &InMobiParams::appId).field("tabletBannerSize", &InMobiParams::tabletBannerSize);
        s.field("autorefresh", &InMobiParams::autorefresh);
    }
};
}  // namespace

VLInMobi::VLInMobi(engine::App& app)
    : AdapterFrame(app, "VLInMobi", bindNative(app, kNative, modules::VLWPWrappers::InMobiWrapper), "inmobi") {}

bool VLInMobi::setUp(const Value& params) {
    if (!native_.present()) return false;
    const auto p = readParams<InMobiParams>(params);
    // This has to raise, because *p.appId below reads the optional without a check.
    require(p.appId.has_value(), "VLAds :: Error :: VLInMobi requires appId");
    const bool tablet = isTablet();
    // On a phone the configured name is not looked at. On a tablet it runs through the same chain,
    // so "phone" is accepted there too and gives 320 by 50.
    const std::string size = tablet ? p.tabletBannerSize.value_or("smallBanner") : "phone";
    if (size == "phone")
        setBannerSize(320, 50);
    else if (size == "smallBanner")
        setBannerSize(468, 60);
    else if (size == "largeBanner")
        setBannerSize(728, 90);
    else
        require(false, "VLAds :: Error :: VLInMobi received unknown bannerSize: " + size + " (tablet: " +
                           (tablet ? "true" : "false") +
                           ", info.tabletBannerSize: " + p.tabletBannerSize.value_or("nil") + ")");
    setBannerSizeName(size);
    native_.call("init", *p.appId);
    native_.call("setAutorefresh", p.autorefresh);
    registerBannerLoaded();
    registerInterstitialLoaded();
    return true;
}

void VLInMobi::bind(Binder<VLInMobi>& b) { b.name("VLInMobi").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLInMobi, moduleValue<VLInMobi>);

}  // namespace vl
