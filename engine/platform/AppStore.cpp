/*
 * Converts store records to and from values and events, and gives the store behaviour used when no
 * store is available. Each record's schema names its fields once for its conversions. The base
 * AppStore sells nothing: init returns false, requested products come back as unknown, and
 * purchase and consumePurchase end in a failed transaction. Results go out through deferred_,
 * transactions to the listener kept by init and product lists to the one passed with the request.
 */
#include "engine/platform/AppStore.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Crypto.hpp"

namespace engine {

StoreProduct StoreProduct::placeholder(std::string id, std::string title, std::string description) {
    StoreProduct p;
    p.productIdentifier = std::move(id);
    p.title = std::move(title);
    p.description = std::move(description);
    // The price fields state one amount in several forms and must change together: 0.99 times
    // 1,000,000 is 990000 micros.
    p.price = 0.99;
    p.localizedPrice = "$0.99";
    p.priceAmountMicros = 990000;
    p.priceCurrencyCode = "USD";
    p.priceLocale = "en_US@currency=USD";
    return p;
}

void StoreProduct::schema(vl::Schema<StoreProduct>& s) {
    using P = StoreProduct;
    s.field("productIdentifier", &P::productIdentifier);
    s.field("title", &P::title).leftOutWhenEmpty().field("description", &P::description).leftOutWhenEmpty();
    s.field("price", &P::price).field("localizedPrice", &P::localizedPrice).leftOutWhenEmpty();
    s.field("priceAmountMicros", &P::priceAmountMicros);
    s.field("priceCurrencyCode", &P::priceCurrencyCode).leftOutWhenEmpty().field("priceLocale", &P::priceLocale).leftOutWhenEmpty();
}

vl::Value StoreProduct::toValue() const { return vl::toValue(*this); }

void StoreTransaction::schema(vl::Schema<StoreTransaction>& s) {
    using T = StoreTransaction;
    s.rest(&T::extra).field("state", &T::state).field("productIdentifier", &T::productIdentifier).leftOutWhenEmpty();
    s.field("isError", &T::isError).field("errorType", &T::errorType);
    s.field("errorString", &T::errorString).leftOutWhenEmpty().field("identifier", &T::identifier).leftOutWhenEmpty();
    s.field("signature", &T::signature).leftOutWhenEmpty();
}

vl::Value StoreTransaction::toValue() const { return vl::toValue(*this); }

vl::Value StoreTransaction::toEvent() const {
    vl::Value e = makeEvent("storeTransaction");
    e.set("transaction", toValue());
    return e;
}

StoreTransaction StoreTransaction::fromValue(const vl::Value& record, const vl::Where& where) {
    return vl::schemaOf<StoreTransaction>().read(record, where);
}

void ProductList::schema(vl::Schema<ProductList>& s) {
    s.field("products", &ProductList::products).field("unknownProducts", &ProductList::unknownProducts);
}

// The hex HMAC-SHA1 covers three fields, each closed by a newline: state "failed", product "coins"
// and no identifier give "failed\ncoins\n\n". Another order or separator would change the
// signatures.
std::string storeSignature(std::string_view key, const StoreTransaction& t) {
    const std::string fields = t.state + "\n" + t.productIdentifier + "\n" + t.identifier + "\n";
    return crypto::toHex(crypto::hmacSha1(key, fields));
}

// Call it once those three fields are final, since a later change leaves the old signature in
// place. An empty key leaves the signature as it was.
void AppStore::sign(StoreTransaction& t, std::string_view key) {
    if (!key.empty()) t.signature = storeSignature(key, t);
}

vl::Value ProductList::toEvent() const {
    vl::Value e = makeEvent("products");
    vl::schemaOf<ProductList>().writeInto(e, *this);
    return e;
}

// ---- AppStore: no store ----

AppStore::AppStore(App& app) : app_(app), deferred_(app.runtime()) {}

bool AppStore::init(const std::string& storeName, StoreTransactionListener listener) {
    storeName_ = storeName;
    listener_ = std::move(listener);
    return false;
}

Connection AppStore::loadProducts(const std::vector<std::string>& productIds, StoreProductsListener listener) {
    ProductList none;
    none.unknownProducts = productIds;
    return deliverProducts(std::move(listener), std::move(none));
}

void AppStore::purchase(const std::vector<std::string>& productIds) {
    if (auto refused = refuseIds(productIds)) return deliver(*refused);
    // refuseIds has let through only a list of one nonempty id, so index 0 exists.
    deliver(failed(productIds[0], kStoreErrorFailed, "no store is available"));
}

void AppStore::restore() {}

void AppStore::finishTransaction(const StoreTransaction&) {}

void AppStore::consumePurchase(const std::string& productId) {
    deliver(failed(productId, kStoreErrorNotOwned, "no store is available"));
}

void AppStore::deliver(StoreTransaction t, double delayMs) {
    // The transaction is copied but listener_ is read when the callback runs, so a pending
    // delivery goes to the listener of a later init.
    deferred_.after(delayMs, [this, t] { listener_(t); });
}

Connection AppStore::deliverProducts(StoreProductsListener listener, ProductList list, double delayMs) {
    // Taken before the lambda moves the listener away, since afterwards it would come from a
    // moved-from object.
    Connection c = listener.connection();
    deferred_.after(delayMs, [listener = std::move(listener), list = std::move(list)] { listener(list); });
    return c;
}

// nullopt means the list is acceptable. No ids, two ids or one empty id are refused, and the
// failure carries the first id, or an empty one when there is none.
std::optional<StoreTransaction> AppStore::refuseIds(const std::vector<std::string>& ids) {
    if (ids.size() == 1 && !ids[0].empty()) return std::nullopt;
    return failed(ids.empty() ? "" : ids[0], kStoreErrorFailed, "a purchase needs exactly one product id");
}

StoreTransaction AppStore::failed(std::string productId, double errorType, std::string errorString) {
    StoreTransaction t;
    t.state = "failed";
    t.productIdentifier = std::move(productId);
    t.isError = true;
    t.errorType = errorType;
    t.errorString = std::move(errorString);
    return t;
}

}  // namespace engine
