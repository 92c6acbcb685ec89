/*
 * Lets one purchase request at a time through to the billing plug-in. A request passes the count
 * check and takes the busy mark before the store is called; the wrapped listener releases it when
 * a transaction arrives.
 */
#include "vllibrary/VLGoogleIAPv3.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

Value VLGoogleIAPv3::init(const std::string& storeName, engine::StoreTransactionListener listener) {
    // The plug-in's listener clears the busy mark, then hands the transaction on; it ends with
    // the adapter.
    engine::StoreTransactionListener clearing(weak_from_this(), [this, listener](const engine::StoreTransaction& t) {
        // Cleared before the listener runs, so the listener can start the next purchase from
        // inside its own call.
        busy_ = false;
        listener(t);
    });
    StoreAdapter::init(storeName, listener);
    return store().init(storeName, clearing);
}

bool VLGoogleIAPv3::request(const std::vector<std::string>& productIds, std::string_view operation) {
    // The count is checked before the mark, so a wrong list raises even while busy and never
    // leaves the mark set.
    if (productIds.size() != 1)
        throw Error("ERROR : VLGoogleIAPv3 : " + std::string(operation) + " - exactly one product id expected, got " +
                    std::to_string(productIds.size()));
    if (busy_) return false;
    busy_ = true;
    return true;
}

void VLGoogleIAPv3::purchase(const std::vector<std::string>& productIds) {
    if (request(productIds, "purchase")) store().purchase(productIds);
}

void VLGoogleIAPv3::purchaseSubscription(const std::vector<std::string>& productIds) {
    if (request(productIds, "purchaseSubscription")) store().purchaseSubscription(productIds);
}

void VLGoogleIAPv3::bind(Binder<VLGoogleIAPv3>& b) {
    b.name("VLGoogleIAPv3").include<StoreAdapter>().property("isBusy", [](const VLGoogleIAPv3& g) { return g.isBusy(); });
}

VL_REGISTER_MODULE(modules::VLGoogleIAPv3, moduleValue<VLGoogleIAPv3>);

}  // namespace vl
