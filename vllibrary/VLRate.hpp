#pragma once
// VLRate: the one place that sends the player to the store's rating page. `canRate` is true in
// debug builds (configVL.debug) or where the engine can show its store-rating popup ("rateApp").
// `rate`:
// - false when `canRate` is false (nothing shown);
// - on Windows Phone, the host's answer to the rate request of VLWPWrappers.RateWrapper (loaded
//   by name; false when the build has no such bridge);
// - elsewhere the store page through VLStoreRedirector with {appleID = configVL.appstoreID,
//   nookAppEAN = configVL.nookAppEAN, bundleID = the build settings' bundleId}, and true only
//   when the redirector showed its popup or opened the store's web page. So a redirect that did
//   nothing (the desktop build's store has neither) is not taken for a rating.
#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

class Rate : public ModuleObject {
public:
    static constexpr const char* kRatePopup = "rateApp";

    using ModuleObject::ModuleObject;
    VL_BOUND(Rate);

    bool canRate() const;
    // True when the rating page was shown or opened.
    bool rate();
};

}  // namespace vl
