#pragma once
// VLInterstitialModule: the empty template of the older interstitial interface that
// VLInterstitialHTML implements: init, showInterstitial, cacheScreen, adsEnabled (and hide, not
// part of the interface) all do nothing. No module loads it.
#include "engine/Binding.hpp"

namespace vl {

class VLInterstitialModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(VLInterstitialModule);
};

}  // namespace vl
