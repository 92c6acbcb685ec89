#pragma once
// VLGoogleIAPv3: the store adapter of the Google store (this build's), over Google's billing
// plug-in, which on this platform is the engine's app-store service (the desktop store, or a
// test's double). A purchase or subscription request needs exactly one store id (a programming
// error otherwise) and sets a busy mark; while it is set, further requests are dropped without
// an answer. Every transaction of the store clears the mark before it is handed on. A plug-in that
// never answers leaves the mark set only until the front end's purchase wait expires, which
// clears it. consumePurchase goes to the plug-in; verification is the engine store's signature
// check (vllibrary/VLStoreAdapter.hpp).
#include "vllibrary/VLStoreAdapter.hpp"

namespace vl {

class VLGoogleIAPv3 : public EngineStoreAdapter {
public:
    explicit VLGoogleIAPv3(engine::App& app) : EngineStoreAdapter(app) {}
    VL_BOUND(VLGoogleIAPv3);

    bool canMakePurchases() const override { return true; }
    Value init(const std::string& storeName, engine::StoreTransactionListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    bool offersSubscriptions() const override { return true; }
    void purchaseSubscription(const std::vector<std::string>& productIds) override;
    bool offersConsume() const override { return true; }
    void purchaseWaitExpired() override { busy_ = false; }

    bool isBusy() const { return busy_; }

private:
    // False when the request is dropped (busy).
    bool request(const std::vector<std::string>& productIds, std::string_view operation);
    bool busy_ = false;
};

}  // namespace vl
