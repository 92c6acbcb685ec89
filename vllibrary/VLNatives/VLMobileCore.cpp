/*
 * Runs interstitials over a native module and guards the Android back key while one is showing.
 * willShowFullScreen turns the guard on; a key press or the native's removal call turns it off.
 */
#include "vllibrary/VLNatives/VLMobileCore.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

// The lambda names backKey_ while it is still being built, so it must not run before a later key
// press.
VLMobileCore::VLMobileCore(engine::App& app)
    : AdapterFrame(app, "VLMobileCore", bindNative(app, kNative)), backKey_(app, [this] { backKey_.off(); }) {}

void VLMobileCore::registerCallbacks(const NetworkCallbacks& callbacks) {
    if (!native_.present() || !callbacks.interstitial) return;
    interstitialClose_ = callbacks.interstitial->close;
    native_.call("registerInterstitialClosedCallback", noArguments(interstitialClose_));
}

bool VLMobileCore::setUp(const Value& params) {
    (void)readParams<NoNetworkParams>(params);
    if (!native_.present()) return false;
    native_.call("init");
    registerInterstitialLoaded();
    if (native_.offers("registerRemoveBackKeyListener"))
        native_.call("registerRemoveBackKeyListener", noArguments([this] { backKey_.off(); }));
    return true;
}

void VLMobileCore::willShowFullScreen() {
    // Without the native's removal call, the guard would outlast the ad and swallow a later press.
    if (onPlatform("android") && native_.offers("registerRemoveBackKeyListener")) backKey_.on();
}

void VLMobileCore::bind(Binder<VLMobileCore>& b) { b.name("VLMobileCore").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLMobileCore, moduleValue<VLMobileCore>);

}  // namespace vl
