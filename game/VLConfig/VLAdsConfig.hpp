#pragma once
// The configuration module "VLConfig.VLAdsConfig": where this game's remote ad configuration is,
// per store, and which credit and product silence its ads. The documents are on the maker's ad
// server, the setting `adServer` of vl::ServiceAddresses (https by default): its paths
// "/ads/skyhopper-ads-ios.json" (urliOS), "/ads/skyhopper-ads-and.json" (urlAndroid) and
// "/ads/skyhopper-ads-amz.json" (urlAmazon); there is no urlMicrosoft. The credit is
// "kCreditNoAds", the remove-ads product "kProductRemoveAds".
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace game {

// {urliOS, urlAndroid, urlAmazon, noAdsCredit, removeAdsProductName}
vl::Value adsConfig(engine::App& app);

}  // namespace game
