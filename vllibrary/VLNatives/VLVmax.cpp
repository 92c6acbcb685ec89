/*
 * Starts one ad network for fixed-size banners and interstitials and registers for its loaded
 * reports; the rest of the work is left to AdapterFrame.
 */
#include "vllibrary/VLNatives/VLVmax.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
struct VmaxParams {
    std::optional<std::string> bannerId{}, interstitialId{};
    bool autorefresh = false;
    static void networkParams(NetworkParamsSchema<VmaxParams>& s) {
        s.field("bannerId", &VmaxParams::bannerId).field("interstitialId", &VmaxParams::interstitialId);
        s.field("autorefresh", &VmaxParams::autorefresh);
    }
};
}  // namespace

VLVmax::VLVmax(engine::App& app)
    : AdapterFrame(app, "VLVmax", bindNative(app, kNative, modules::VLWPWrappers::VmaxWrapper), "vmax") {}

bool VLVmax::setUp(const Value& params) {
    const auto p = readParams<VmaxParams>(params);
    // Set before the native is checked, so the size stands even when setUp answers false.
    setBannerSize(320, 50);
    if (!native_.present()) return false;
    // The ids go on as optionals, without a dereference, so an absent one needs no check here.
    native_.call("init", p.bannerId, p.interstitialId);
    native_.call("setAutorefresh", p.autorefresh);
    registerBannerLoaded();
    registerInterstitialLoaded();
    return true;
}

void VLVmax::bind(Binder<VLVmax>& b) { b.name("VLVmax").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLVmax, moduleValue<VLVmax>);

}  // namespace vl
