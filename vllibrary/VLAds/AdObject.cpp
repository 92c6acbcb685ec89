/*
 * Tags a prepared ad with the network that made it, and exposes that step and the ad's printable
 * form as module functions.
 */
#include "vllibrary/VLAds/AdObject.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

AdObjectPtr convertTable(const AdObjectPtr& adObject, const AdNetworkPtr& network) {
    // The network is checked first, so a null ad raises too when the network is missing; with a
    // network, a null ad comes back as null.
    if (!network) throw Error("Must have network when creating an AdObject");
    if (adObject) adObject->setNetwork(network);
    return adObject;
}

void AdObjectModule::bind(Binder<AdObjectModule>& b) {
    b.name("AdObject")
        .function("convertTable",
                  [](const AdObjectPtr& ad, const AdNetworkPtr& network) { return convertTable(ad, network); })
        .function("tostring", [](const AdObjectPtr& ad) { return ad ? ad->describe() : std::string("nil"); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::AdObject, moduleValue<AdObjectModule>);

}  // namespace vl
