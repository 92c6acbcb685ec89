#pragma once
// VLNatives.VLAppTracker: the install tracker's purchase log, over the app's native module
// VLNAppTracker (bound quietly: without it nothing is printed). The store transaction loads it
// and logs every store purchase through it, protected.
//
// Loading, outside debug builds and with the native present: the native's init(developer key,
// configVL.appstoreID) once; the developer key is a build setting (configVL.appTrackerDevKey),
// held as one of the App's secrets (vllibrary/VLSecrets.hpp).
//
//   logPurchase(productId, price, currencyCode)   outside debug builds and with the native:
//       the native's logPurchase(formatted id, price, currency code) and its answer; else false
//   formatProductId(productId)   the id with every "<bundle id>." taken out (the bundle id of
//       VLBuildSettingsInfo, as plain text), then, past 45 characters, its last 45 only
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLAppTracker : public ModuleObject {
public:
    static constexpr const char* kNative = "VLNAppTracker";
    static constexpr std::size_t kMaxProductIdLength = 45;

    explicit VLAppTracker(engine::App& app);
    VL_BOUND(VLAppTracker);

    Value logPurchase(const std::string& productId, double price, const std::string& currencyCode);
    std::string formatProductId(const std::string& productId) const;

private:
    bool active() const;
    Native native_;
};

}  // namespace vl
