/*
 * Joins the ad server's address with one fixed path per store when the module loads, so a later
 * change of adServer does not reach a record already made.
 */
#include "game/VLConfig/VLAdsConfig.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace game {

vl::Value adsConfig(engine::App& app) {
    // The paths start with a slash, so the address is expected to end without one.
    const std::string& server = app.get<vl::ServiceAddresses>().adServer;
    return vl::Value::record({
        {"urliOS", server + "/ads/skyhopper-ads-ios.json"},
        {"urlAndroid", server + "/ads/skyhopper-ads-and.json"},
        {"urlAmazon", server + "/ads/skyhopper-ads-amz.json"},
        {"noAdsCredit", std::string(kCreditNoAds)},
        {"removeAdsProductName", std::string(kProductRemoveAds)},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLAdsConfig, adsConfig);

}  // namespace game
