#pragma once
// VLWindowsPhoneIAP: the store adapter of the Windows Phone store. Every member goes unchanged to
// the host bridge IAPWrapper (vllibrary.VLWPWrappers.IAPWrapper, reached as a vl::Native): init
// (its answer returned), loadProducts (the bridge sends the host no ids), purchase, restore and
// finishTransaction (the record as received). It can always make purchases; it has no
// subscriptions; its consumePurchase does nothing, so after a consumable purchase the activity
// indicator stays on until the host reports the transaction "consumed". Records of the host
// without productIdentifier are dropped. Without the bridge every member does nothing.
#include <string>
#include <vector>

#include "vllibrary/VLNative.hpp"
#include "vllibrary/VLStoreAdapter.hpp"

namespace vl {

class VLWindowsPhoneIAP : public StoreAdapter {
public:
    explicit VLWindowsPhoneIAP(engine::App& app);
    VL_BOUND(VLWindowsPhoneIAP);

    bool canMakePurchases() const override { return true; }
    Value init(const std::string& storeName, engine::StoreTransactionListener listener) override;
    engine::Connection loadProducts(const std::vector<std::string>& productIds,
                                    engine::StoreProductsListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    void restore() override;
    void finishTransaction(const engine::StoreTransaction& transaction) override;
    bool offersConsume() const override { return true; }
    void consumePurchase(const std::string&) override {}

private:
    Native bridge_;
};

}  // namespace vl
