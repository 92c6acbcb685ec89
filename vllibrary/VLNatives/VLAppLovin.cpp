/*
 * Starts the video network when its native is present and connects its callbacks to the adapter
 * frame, which handles the requests; a false set-up means nothing was sent or registered.
 */
#include "vllibrary/VLNatives/VLAppLovin.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

bool VLAppLovin::setUp(const Value& params) {
    (void)readParams<NoNetworkParams>(params);
    if (!native_.present()) return false;
    native_.call("init");
    registerVideoCallbacks();
    registerInterstitialLoaded();
    registerVideoLoaded();
    registerVideoClosed();
    return true;
}

void VLAppLovin::bind(Binder<VLAppLovin>& b) { b.name("VLAppLovin").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLNatives::VLAppLovin, moduleValue<VLAppLovin>);

}  // namespace vl
