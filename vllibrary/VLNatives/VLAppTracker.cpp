/*
 * Passes purchases to the install tracker under a shortened product id. The constructor's init and
 * logPurchase both depend on active(), which keeps debug builds from reaching the native.
 */
#include "vllibrary/VLNatives/VLAppTracker.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSecrets.hpp"

namespace vl {

VLAppTracker::VLAppTracker(engine::App& app) : ModuleObject(app), native_(app, kNative, Native::Missing::Quiet) {
    const ConfigVL& config = configVL(app);
    // Added before the active() test, so the key is held as a secret in debug builds and without
    // the native too.
    app.get<Secrets>().add(config.appTrackerDevKey);
    if (active()) native_.call("init", config.appTrackerDevKey, config.appstoreID);
}

bool VLAppTracker::active() const { return native_.present() && !configVL(app()).debug; }

std::string VLAppTracker::formatProductId(const std::string& productId) const {
    std::string id = productId;
    const std::string prefix = app().get<VLBuildSettingsInfo>().text("bundleId").value_or("") + ".";
    // An empty bundle id leaves the prefix as "." alone, and the size test then keeps the dots in
    // the id. Searching again from the erased position removes adjacent repeats: with bundle id
    // "com.app", "com.app.com.app.gold" becomes "gold".
    if (prefix.size() > 1)
        for (std::size_t at = id.find(prefix); at != std::string::npos; at = id.find(prefix, at)) id.erase(at, prefix.size());
    // An id of 50 characters loses its first 5.
    if (id.size() > kMaxProductIdLength) id = id.substr(id.size() - kMaxProductIdLength);
    return id;
}

Value VLAppTracker::logPurchase(const std::string& productId, double price, const std::string& currencyCode) {
    if (!active()) return Value(false);
    return native_.call<Value>("logPurchase", formatProductId(productId), price, currencyCode).value_or(Value());
}

void VLAppTracker::bind(Binder<VLAppTracker>& b) {
    using M = VLAppTracker;
    b.name("VLAppTracker").function("logPurchase", &M::logPurchase).function("formatProductId", &M::formatProductId);
}

VL_REGISTER_MODULE(modules::VLNatives::VLAppTracker, moduleValue<VLAppTracker>);

}  // namespace vl
