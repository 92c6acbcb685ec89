/*
 * Gives the store contract two bodies: a base whose requests do nothing, and a derived adapter
 * that passes each request to the app's store service. A caller starts either one with init, which
 * records the store name and listener in the base's fields. Purchases, restores and finished
 * transactions then go through virtual calls, so code holding the base type reaches whichever
 * adapter is installed.
 */
#include "vllibrary/VLStoreAdapter.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace vl {

// A value that is no table skips the conversion and yields a default product.
engine::StoreProduct storeProductOf(const Value& record, const Where& where) {
    return record.isTable() ? fromValue<engine::StoreProduct>(record, where) : engine::StoreProduct{};
}

// ---- the absent store ----

Value StoreAdapter::init(const std::string& storeName, engine::StoreTransactionListener listener) {
    storeName_ = storeName;
    listener_ = std::move(listener);
    return {};
}

// The listener is dropped uncalled, and the returned connection holds no request to end.
engine::Connection StoreAdapter::loadProducts(const std::vector<std::string>&, engine::StoreProductsListener) {
    return {};
}

// The base purchaseSubscription forwards here, so this empty body absorbs both kinds of purchase.
void StoreAdapter::purchase(const std::vector<std::string>&) {}

void StoreAdapter::finishTransaction(const engine::StoreTransaction&) {}

void StoreAdapter::consumePurchase(const std::string&) {}

bool StoreAdapter::verify(const engine::StoreTransaction&) const { return true; }

void StoreAdapter::bind(Binder<StoreAdapter>& b) {
    using A = StoreAdapter;
    // The lambdas call virtual methods, so a derived adapter bound through this face answers with
    // its own overrides.
    b.name("StoreAdapter")
        .property("canMakePurchases", [](const A& a) { return a.canMakePurchases(); })
        .function("purchase", [](A& a, const std::vector<std::string>& ids) { a.purchase(ids); })
        .function("purchaseSubscription", [](A& a, const std::vector<std::string>& ids) { a.purchaseSubscription(ids); })
        .function("restore", [](A& a) { a.restore(); })
        .function("consumePurchase", [](A& a, const std::string& id) { a.consumePurchase(id); })
        .function("finishTransaction", [](A& a, const Value& t, const Where& where) {
            a.finishTransaction(engine::StoreTransaction::fromValue(t, where));
        });
}

// ---- the engine's app-store service ----

engine::AppStore& EngineStoreAdapter::store() const { return app().get<engine::AppStore>(); }

bool EngineStoreAdapter::canMakePurchases() const { return store().canMakePurchases(); }

Value EngineStoreAdapter::init(const std::string& storeName, engine::StoreTransactionListener listener) {
    // The base gets a copy first, because the next line moves the listener away; in the other
    // order the base would store a moved-from one.
    StoreAdapter::init(storeName, listener);
    return store().init(storeName, std::move(listener));
}

engine::Connection EngineStoreAdapter::loadProducts(const std::vector<std::string>& productIds,
                                                    engine::StoreProductsListener listener) {
    return store().loadProducts(productIds, std::move(listener));
}

void EngineStoreAdapter::purchase(const std::vector<std::string>& productIds) { store().purchase(productIds); }

bool EngineStoreAdapter::offersSubscriptions() const { return store().offersSubscriptions(); }

void EngineStoreAdapter::purchaseSubscription(const std::vector<std::string>& productIds) {
    store().purchaseSubscription(productIds);
}

void EngineStoreAdapter::restore() { store().restore(); }

void EngineStoreAdapter::finishTransaction(const engine::StoreTransaction& transaction) {
    store().finishTransaction(transaction);
}

bool EngineStoreAdapter::offersConsume() const { return store().offersConsume(); }

void EngineStoreAdapter::consumePurchase(const std::string& productId) { store().consumePurchase(productId); }

bool EngineStoreAdapter::verify(const engine::StoreTransaction& transaction) const {
    // With a signing service, an empty key or an empty signature fails before any signature is
    // computed, so two empty strings can't count as a match.
    if (!store().signsTransactions()) return true;
    const std::string& key = configVL(app()).storeVerificationKey;
    return !key.empty() && !transaction.signature.empty() &&
           engine::storeSignature(key, transaction) == transaction.signature;
}

}  // namespace vl
