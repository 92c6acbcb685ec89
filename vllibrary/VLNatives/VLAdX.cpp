/*
 * Keeps one banner and interstitial adapter per name and turns the parameters of an init into a
 * banner size, stored ids and native registrations. getInstance makes an adapter with a native of
 * its own; setUp later stores the ids that canShowBanner and canLoadInterstitial test, so both
 * answer false until a set-up with the native has succeeded.
 */
#include "vllibrary/VLNatives/VLAdX.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
struct AdXParams {
    std::optional<std::string> bannerId{}, interstitialId{};
    std::string tabletBannerSize = "smallBanner";
    bool autorefresh = false;
    static void networkParams(NetworkParamsSchema<AdXParams>& s) {
        s.field("bannerId", &AdXParams::bannerId).field("interstitialId", &AdXParams::interstitialId);
        s.field("tabletBannerSize", &AdXParams::tabletBannerSize).field("autorefresh", &AdXParams::autorefresh);
    }
};
}  // namespace

bool AdXAdapter::setUp(const Value& params) {
    const auto p = readParams<AdXParams>(params);
    require(p.bannerId || p.interstitialId, "VLAds :: Error :: VLAdX requires at least a bannerId or an interstitialId");
    if (!isTablet()) {
        setBannerSize(320, 50);
        setBannerSizeName("phone");
    } else {
        if (p.tabletBannerSize == "smallBanner")
            setBannerSize(480, 60);
        else
            setBannerSize(728, 90);
        setBannerSizeName(p.tabletBannerSize);
    }
    // The banner size is already set at this point, so without a native the adapter knows its size
    // while its ids stay empty.
    if (!native_.present()) return false;
    bannerId_ = p.bannerId;
    interstitialId_ = p.interstitialId;
    native_.call("init", p.bannerId, p.interstitialId);
    native_.call("setAutorefresh", p.autorefresh);
    registerBannerLoaded();
    registerInterstitialLoaded();
    return true;
}

void AdXAdapter::bind(Binder<AdXAdapter>& b) { b.name("VLAdXInstance").include<AdNetwork>(); }

VLAdX::VLAdX(engine::App& app)
    : ModuleObject(app), factory_(bindNative(app, kFactory, modules::VLWPWrappers::AdxFactoryWrapper)) {}

AdNetworkPtr VLAdX::getInstance(const std::string& name) {
    // The reference is to the map's own slot, null for a new name, so the assignment below fills
    // it and a second request for the name skips the block.
    auto& instance = instances_[name];
    if (!instance) {
        Native native;
        // If the factory answers with no module name, the adapter is still made and stored with an
        // absent native, and later requests for that name do not ask the factory again.
        if (auto module = factory_.call<std::string>("new")) native = Native::plugin(app(), *module, Native::Missing::Quiet);
        instance = std::make_shared<AdXAdapter>(app(), std::move(native));
        instance->setName(name);
    }
    return instance;
}

void VLAdX::bind(Binder<VLAdX>& b) {
    b.name("VLAdX").function("getInstance", [](VLAdX& m, const std::string& name) { return m.getInstance(name); });
}

VL_REGISTER_MODULE(modules::VLNatives::VLAdX, moduleValue<VLAdX>);

}  // namespace vl
