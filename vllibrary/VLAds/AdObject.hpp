#pragma once
// AdObject: ad objects as the ad types keep them. An ad object (the class AdObject of
// vllibrary/VLAds/AdNetwork.hpp, beside the network contract that hands it out) stands for one
// prepared ad: the network module makes it, and the ad type that receives it tags it with that
// network. It keeps what the network put in it (`screen` for an ad prepared for one placement,
// `view` for an ad the network draws itself) and is compared by identity.
//
// convertTable(adObject, network) tags the object in place and returns it; without a network it
// raises "Must have network when creating an AdObject". The module "vllibrary.VLAds.AdObject"
// offers it, and `tostring` (the printable form "{ adObject: 0x...; network <name>:0x... }").
#include "engine/Binding.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace vl {

AdObjectPtr convertTable(const AdObjectPtr& adObject, const AdNetworkPtr& network);

class AdObjectModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(AdObjectModule);
};

}  // namespace vl
