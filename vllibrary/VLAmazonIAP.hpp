#pragma once
// VLAmazonIAP: the store adapter of the Amazon store, through the app's native module
// "VLNAmazonIAP" (vl::Native): init(purchaseCallback), loadItems(ids, callback), purchase(id),
// restore(). The native is looked up once, at load; without it ("Sollex Enterprise: VLNAmazonIAP
// missing.") the adapter cannot make purchases and never answers a product load, so store
// purchases end as not available when the front end's wait for product details runs out.
//
// Each native purchase event {requestId, userId, purchaseToken, prodId, status} becomes a store
// transaction: the three ids copied, productIdentifier = prodId, state "purchased" for the status
// "SUCCESSFUL" or "ALREADY_ENTITLED", "cancelled" for any other. Restored entitlements therefore
// arrive as purchases (restores only in the front end's restore mode). A purchase of several ids
// buys the last; the product answer's separate records become one list (records without
// productIdentifier are dropped). No subscriptions, no consume operation; finishTransaction does
// nothing.
#include <string>
#include <vector>

#include "vllibrary/VLNative.hpp"
#include "vllibrary/VLStoreAdapter.hpp"

namespace vl {

class VLAmazonIAP : public StoreAdapter {
public:
    static constexpr const char* kNative = "VLNAmazonIAP";

    explicit VLAmazonIAP(engine::App& app);
    VL_BOUND(VLAmazonIAP);

    bool canMakePurchases() const override { return present_; }
    Value init(const std::string& storeName, engine::StoreTransactionListener listener) override;
    engine::Connection loadProducts(const std::vector<std::string>& productIds,
                                    engine::StoreProductsListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    void restore() override;

    // The store transaction of one native purchase event.
    static engine::StoreTransaction transactionOf(const Value& event);

private:
    Native native_;
    bool present_ = false;
};

}  // namespace vl
