#include "engine/platform/AppStore.hpp"

#include "engine/App.hpp"
#include "engine/Crypto.hpp"

namespace engine {

StoreProduct StoreProduct::placeholder(std::string id, std::string title, std::string description) {
    StoreProduct p;
    p.productIdentifier = std::move(id);
    p.title = std::move(title);
    p.description = std::move(description);
    p.price = 0.99;
    p.localizedPrice = "$0.99";
    p.priceAmountMicros = 990000;
    p.priceCurrencyCode = "USD";
    p.priceLocale = "en_US@currency=USD";
    return p;
}

vl::Value StoreProduct::toValue() const {
    vl::Value p = vl::Value::table();
    p.set("productIdentifier", productIdentifier);
    if (!title.empty()) p.set("title", title);
    if (!description.empty()) p.set("description", description);
    if (price) p.set("price", *price);
    if (!localizedPrice.empty()) p.set("localizedPrice", localizedPrice);
    if (!priceAmountMicros.isNil()) p.set("priceAmountMicros", priceAmountMicros);
    if (!priceCurrencyCode.empty()) p.set("priceCurrencyCode", priceCurrencyCode);
    if (!priceLocale.empty()) p.set("priceLocale", priceLocale);
    return p;
}

vl::Value StoreTransaction::toValue() const {
    vl::Value t = vl::Value::table();
    if (extra.isTable())
        for (const auto& [k, v] : extra.asTable()->entries()) t.set(k, v);
    t.set("state", state);
    if (!productIdentifier.empty()) t.set("productIdentifier", productIdentifier);
    t.set("isError", isError);
    if (errorType) t.set("errorType", *errorType);
    if (!errorString.empty()) t.set("errorString", errorString);
    if (!identifier.empty()) t.set("identifier", identifier);
    if (!signature.empty()) t.set("signature", signature);
    return t;
}

vl::Value StoreTransaction::toEvent() const {
    vl::Value e = makeEvent("storeTransaction");
    e.set("transaction", toValue());
    return e;
}

StoreTransaction StoreTransaction::fromValue(const vl::Value& record) {
    StoreTransaction t;
    t.state = record.get("state").stringOr("");
    t.productIdentifier = record.get("productIdentifier").stringOr("");
    t.isError = record.get("isError").truthy();
    if (record.get("errorType").isNumber()) t.errorType = record.get("errorType").asNumber();
    t.errorString = record.get("errorString").stringOr("");
    t.identifier = record.get("identifier").stringOr("");
    t.signature = record.get("signature").stringOr("");
    if (record.isTable()) {
        t.extra = vl::Value::table();
        for (const auto& [k, v] : record.asTable()->entries()) {
            std::string key = k.isString() ? k.asString() : "";
            if (key == "state" || key == "productIdentifier" || key == "isError" || key == "errorType" ||
                key == "errorString" || key == "identifier" || key == "signature")
                continue;
            t.extra.set(k, v);
        }
    }
    return t;
}

std::string storeSignature(std::string_view key, const StoreTransaction& t) {
    const std::string fields = t.state + "\n" + t.productIdentifier + "\n" + t.identifier + "\n";
    return crypto::toHex(crypto::hmacSha1(key, fields));
}

void AppStore::sign(StoreTransaction& t, std::string_view key) {
    if (!key.empty()) t.signature = storeSignature(key, t);
}

vl::Value ProductList::toEvent() const {
    vl::Value e = makeEvent("products");
    vl::Value list = vl::Value::table(), invalid = vl::Value::table();
    for (const auto& p : products) list.asTable()->push(p.toValue());
    for (const auto& id : unknownProducts) invalid.asTable()->push(id);
    e.set("products", list);
    e.set("unknownProducts", invalid);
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
    deliver(failed(productIds[0], kStoreErrorFailed, "no store is available"));
}

void AppStore::restore() {}

void AppStore::finishTransaction(const StoreTransaction&) {}

void AppStore::consumePurchase(const std::string& productId) {
    deliver(failed(productId, kStoreErrorNotOwned, "no store is available"));
}

void AppStore::deliver(StoreTransaction t, double delayMs) {
    deferred_.after(delayMs, [this, t] { listener_(t); });
}

Connection AppStore::deliverProducts(StoreProductsListener listener, ProductList list, double delayMs) {
    Connection c = listener.connection();
    deferred_.after(delayMs, [listener = std::move(listener), list = std::move(list)] { listener(list); });
    return c;
}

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
