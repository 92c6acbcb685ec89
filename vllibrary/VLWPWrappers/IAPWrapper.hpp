#pragma once
// IAPWrapper: the app's side of the Windows Phone store: the store adapter VLWindowsPhoneIAP
// hands it every member of the store adapter contract unchanged, and it turns them into the
// "WP8IAP-" calls of the host (WPHost.hpp) and hands the host's store news to the store flow.
//
//   canMakePurchases          always true
//   init(storeName, listener) attaches `listener` itself to the news "WP8IAP-transactionEvent"
//                             (it gets the whole news, whose `transaction` is the store
//                             transaction) and the product relay to "WP8IAP-loadedProductsEvent",
//                             then sends "WP8IAP-callInitStore"; the host's answer
//   loadProducts(ids, listener)   the listener becomes the product listener (the latest one
//                             only; stored before the call, so news sent inside the call reaches
//                             it), then "WP8IAP-callLoadOnlineProducts" without fields (the ids
//                             are not sent)
//   purchase(ids)             one "WP8IAP-callPurchaseProduct" {productId} per id, each from its
//                             own 0 ms timer (a later pass of the event loop, never inside the
//                             call); an absent list is empty
//   restore()                 "WP8IAP-callRestorePurchases" from a 0 ms timer
//   finishTransaction(t)      "WP8IAP-callFinishTransaction" {productId = t.productIdentifier}
//   consumePurchase(id)       nothing: the host reports the consumable "consumed" itself
// The product relay hands the whole products news to the product listener, when there is one
// (news before any load is dropped); the listener's answer is not passed back. The bridge has
// no time-outs: the shop's are the limits.
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class IAPWrapper : public ModuleObject {
public:
    static constexpr const char* kTransactionNews = "WP8IAP-transactionEvent";
    static constexpr const char* kProductsNews = "WP8IAP-loadedProductsEvent";

    using ModuleObject::ModuleObject;
    VL_BOUND(IAPWrapper);

    bool canMakePurchases() const { return true; }
    Value init(const Value& storeName, const Value& transactionListener);
    void loadProducts(const Value& productIds, const Value& listener);
    void purchase(const Value& productIds);
    void restore();
    void finishTransaction(const Value& transaction);
    void consumePurchase(const Value&) {}

private:
    void later(std::function<void()> send);
    Value productListener_;
    std::vector<engine::ScopedConnection> news_;
};

}  // namespace vl
