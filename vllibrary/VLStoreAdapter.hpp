#pragma once
// vl::StoreAdapter: the store adapter contract, the one face VLShopTransaction drives every store
// through. Its members, as the engine's app-store service has them (engine/platform/AppStore.hpp):
//   canMakePurchases()                     read at every purchase and restore request
//   init(storeName, transactionListener)   the listener hears every store event as a store
//                                          transaction, always after the request has returned
//   loadProducts(ids, listener)            one later answer with the store's product records
//   purchase({id}), purchaseSubscription({id}) (offersSubscriptions())   exactly one id
//   restore()                              each restorable purchase arrives as a transaction
//   finishTransaction(transaction)         for every transaction received
//   consumePurchase(id) (offersConsume())  the store later reports "consumed"
//   verify(transaction)                    the check a "purchased" or "restored" transaction
//                                          passes before anything is granted
//   purchaseWaitExpired()                  the front end gave up waiting for a purchase
//
// StoreAdapter itself is the absent store: it cannot make purchases, never answers a product
// load and has neither subscriptions nor a consume operation. Every adapter derives from it.
//
// EngineStoreAdapter is the engine's app-store service behind the contract (the Apple store's
// adapter, and the base of the Google adapter, whose billing plug-in is that service here). Its
// verification: when the service signs its transactions, the signature must be the one made
// with configVL's storeVerificationKey (engine::storeSignature); a service that signs nothing
// passes its transactions as they come.
#include <memory>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/platform/AppStore.hpp"

namespace engine {
class App;
}

namespace vl {

// A store product read from a native's record (the fields it gives; productIdentifier empty when
// the record has none or is no table, and such a record is dropped by whoever reads it). A field
// of the wrong kind is a warning at `where` and keeps its default.
engine::StoreProduct storeProductOf(const Value& record, const Where& where);

class StoreAdapter : public ModuleObject {
public:
    explicit StoreAdapter(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(StoreAdapter);

    virtual bool canMakePurchases() const { return false; }
    // Remembers the listener; what the store answered to being started (nil here).
    virtual Value init(const std::string& storeName, engine::StoreTransactionListener listener);
    // The connection ends the request (its listener is not called).
    [[nodiscard]] virtual engine::Connection loadProducts(const std::vector<std::string>& productIds,
                                                          engine::StoreProductsListener listener);
    virtual void purchase(const std::vector<std::string>& productIds);
    virtual bool offersSubscriptions() const { return false; }
    virtual void purchaseSubscription(const std::vector<std::string>& productIds) { purchase(productIds); }
    virtual void restore() {}
    virtual void finishTransaction(const engine::StoreTransaction& transaction);
    virtual bool offersConsume() const { return false; }
    virtual void consumePurchase(const std::string& productId);
    virtual bool verify(const engine::StoreTransaction& transaction) const;
    virtual void purchaseWaitExpired() {}

    const std::string& storeName() const { return storeName_; }

protected:
    std::string storeName_;
    engine::StoreTransactionListener listener_;
};

class EngineStoreAdapter : public StoreAdapter {
public:
    explicit EngineStoreAdapter(engine::App& app) : StoreAdapter(app) {}

    bool canMakePurchases() const override;
    Value init(const std::string& storeName, engine::StoreTransactionListener listener) override;
    engine::Connection loadProducts(const std::vector<std::string>& productIds,
                                    engine::StoreProductsListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    bool offersSubscriptions() const override;
    void purchaseSubscription(const std::vector<std::string>& productIds) override;
    void restore() override;
    void finishTransaction(const engine::StoreTransaction& transaction) override;
    bool offersConsume() const override;
    void consumePurchase(const std::string& productId) override;
    bool verify(const engine::StoreTransaction& transaction) const override;

protected:
    engine::AppStore& store() const;
};

}  // namespace vl
