/*
 * Registers a module whose five bound functions share one empty handler.
 */
#include "vllibrary/VLAds/Modules/VLInterstitialModule.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void VLInterstitialModule::bind(Binder<VLInterstitialModule>& b) {
    // Taking the raw Args lets this one handler stand behind functions with different parameter
    // lists; it reads none of them.
    const auto nothing = [](VLInterstitialModule&, const Args&) {};
    b.name("VLInterstitialModule")
        .function("init", nothing)
        .function("showInterstitial", nothing)
        .function("cacheScreen", nothing)
        .function("adsEnabled", nothing)
        .function("hide", nothing);
}

VL_REGISTER_MODULE(modules::VLAdsFolder::Modules::VLInterstitialModule, moduleValue<VLInterstitialModule>);

}  // namespace vl
