/*
 * Simulates an app store from scripted outcomes, a product catalogue and a set of owned products.
 * A purchase or consumption takes a scripted outcome if one is queued, and otherwise derives one
 * from what is owned or on sale. The outcome becomes a signed transaction that reaches the
 * listener later through deferred_. Ownership changes on that arrival, not when the call is made.
 */
#include "engine/platform/StoreDouble.hpp"

#include <algorithm>

#include "engine/App.hpp"

namespace engine {

namespace {
vl::Value idList(const std::vector<std::string>& ids) {
    vl::Value t = vl::Value::table();
    for (const auto& id : ids) t.asTable()->push(id);
    return t;
}
}  // namespace

StoreDouble::StoreDouble(App& app) : AppStore(app) {}

bool StoreDouble::init(const std::string& storeName, StoreTransactionListener listener) {
    record("init", vl::Value::record({{"storeName", storeName}}));
    // The base class's own answer is ignored: initialising this store succeeds.
    AppStore::init(storeName, std::move(listener));
    return true;
}

void StoreDouble::addProduct(StoreProduct product, bool consumable) {
    std::string id = product.productIdentifier;
    // Adding a known id again replaces its product and consumable flag but keeps its place in the
    // order. The id was copied above because product is moved on the next line.
    if (!catalogue_.count(id)) catalogueOrder_.push_back(id);
    catalogue_[id] = {std::move(product), consumable};
}

void StoreDouble::addProduct(const std::string& id, bool consumable) {
    addProduct(StoreProduct::placeholder(id, "Product " + id, "N/A"), consumable);
}

void StoreDouble::setProductsAnswer(ProductsAnswer answer, double delayMs) {
    productsAnswer_ = answer;
    productsDelay_ = delayMs;
}

Connection StoreDouble::loadProducts(const std::vector<std::string>& productIds, StoreProductsListener listener) {
    record("loadProducts", vl::Value::record({{"productIds", idList(productIds)}}));
    if (productsAnswer_ == ProductsAnswer::Never) {
        // The listener is dropped and an empty connection returned; the counter lets a test see
        // that a request was left hanging.
        ++unanswered_;
        return {};
    }
    ProductList list;
    for (const auto& id : productIds) {
        auto it = catalogue_.find(id);
        // With products a and b in the catalogue and b omitted, asking for a, b, c gives product a
        // and unknown b, c. Under an answer other than Catalogue, all requested ids come back
        // unknown.
        if (productsAnswer_ == ProductsAnswer::Catalogue && it != catalogue_.end() && !omitted_.count(id))
            list.products.push_back(it->second.first);
        else
            list.unknownProducts.push_back(id);
    }
    return deliverProducts(std::move(listener), std::move(list), productsDelay_);
}

std::optional<StoreDouble::Outcome> StoreDouble::take(const std::string& id) {
    // Outcomes queued for this id go before the general queue, and each is used once. With
    // "failed" queued for gem and "cancelled" in general, buying gem gives failed, then cancelled,
    // then the default. A drained queue stays in the map, hence the empty check.
    if (auto it = purchasesById_.find(id); it != purchasesById_.end() && !it->second.empty()) {
        Outcome o = it->second.front();
        it->second.pop_front();
        return o;
    }
    if (!purchases_.empty()) {
        Outcome o = purchases_.front();
        purchases_.pop_front();
        return o;
    }
    return std::nullopt;
}

bool StoreDouble::consumable(const std::string& id) const {
    auto it = catalogue_.find(id);
    return it != catalogue_.end() && it->second.second;
}

StoreTransaction StoreDouble::transaction(std::string state, const std::string& id, const Outcome& o) {
    StoreTransaction t;
    t.state = std::move(state);
    // The outcome may name another product than the one asked for; a purchase then grants the
    // product named in the transaction.
    t.productIdentifier = o.productIdentifier ? *o.productIdentifier : id;
    t.isError = o.isError;
    t.errorType = o.errorType;
    t.errorString = o.errorString;
    t.identifier = "double-" + std::to_string(nextTransaction_++);
    // Signed once the fields above are filled in. A forged outcome differs by its key, not by its
    // content.
    sign(t, o.forged ? signingKey_ + " (forged)" : signingKey_);
    return t;
}

void StoreDouble::send(StoreTransaction t, const Outcome& o, bool grantOnArrival) {
    if (o.kind == Outcome::Kind::Never) {
        ++unanswered_;
        return;
    }
    // A count of 0 or less still delivers once. With 3, the same transaction arrives three times
    // under one identifier, as a repeated store notification would.
    for (int i = 0; i < std::max(1, o.deliveries); ++i) {
        deferred_.after(o.delayMs, [this, t, grantOnArrival] {
            // Ownership is set before the listener runs, so a listener that buys the product again
            // finds it already owned. Repeated deliveries leave the set unchanged.
            if (grantOnArrival && !t.productIdentifier.empty()) owned_.insert(t.productIdentifier);
            listener_(t);
        });
    }
}

void StoreDouble::buy(const std::string& call, const std::vector<std::string>& ids) {
    record(call, vl::Value::record({{"productIds", idList(ids)}}));
    // A refused list returns before a scripted outcome is used up, so the script stays in step
    // with the accepted purchases. Past this point the first id alone is bought.
    if (auto refused = refuseIds(ids)) return deliver(*refused);
    const std::string& id = ids[0];
    Outcome o;
    // A script overrides the store's own rules, even for a product that is owned or not in the
    // catalogue. Ownership is tested before the catalogue, so an owned product that is not on sale
    // reports "already owned".
    if (auto scripted = take(id)) {
        o = *scripted;
    } else if (owned_.count(id)) {
        o = Outcome::failed(kStoreErrorAlreadyOwned, "Item already owned");
    } else if (!catalogue_.count(id)) {
        o = Outcome::failed(kStoreErrorItemUnavailable, "Item unavailable");
    }
    switch (o.kind) {
        // Success alone grants ownership, and on arrival: two unscripted purchases made before the
        // first one arrives can both succeed.
        case Outcome::Kind::Success: return send(transaction("purchased", id, o), o, true);
        case Outcome::Kind::Cancelled: return send(transaction("cancelled", id, o), o, false);
        case Outcome::Kind::Failed: return send(transaction("failed", id, o), o, false);
        case Outcome::Kind::Never: return send({}, o, false);
    }
}

void StoreDouble::purchase(const std::vector<std::string>& productIds) { buy("purchase", productIds); }

void StoreDouble::purchaseSubscription(const std::vector<std::string>& productIds) {
    buy("purchaseSubscription", productIds);
}

void StoreDouble::restore() {
    record("restore", vl::Value::table());
    if (!restoreAnswers_) {
        ++unanswered_;
        return;
    }
    Outcome o = Outcome::success().after(restoreDelay_);
    // An owned product missing from the catalogue counts as non-consumable and is restored. When
    // nothing qualifies, no transaction is sent at all.
    for (const auto& id : owned_)
        if (!consumable(id)) send(transaction("restored", id, o), o, false);
}

void StoreDouble::finishTransaction(const StoreTransaction& t) { record("finishTransaction", t.toValue()); }

void StoreDouble::consumePurchase(const std::string& productId) {
    record("consumePurchase", vl::Value::record({{"productId", productId}}));
    Outcome o;
    // These outcomes are taken in order, whatever product is being consumed, and they bypass the
    // ownership check.
    if (!consumes_.empty()) {
        o = consumes_.front();
        consumes_.pop_front();
    } else if (!owned_.count(productId)) {
        o = Outcome::failed(kStoreErrorNotOwned, "Item not owned");
    }
    switch (o.kind) {
        case Outcome::Kind::Success: {
            StoreTransaction t = transaction("consumed", productId, o);
            // Has its own loop because send can grant a product on arrival but not take one away.
            // What is removed is the product asked for, even if the outcome names another in the
            // transaction.
            for (int i = 0; i < std::max(1, o.deliveries); ++i)
                deferred_.after(o.delayMs, [this, t, productId] {
                    owned_.erase(productId);
                    listener_(t);
                });
            return;
        }
        case Outcome::Kind::Cancelled: return send(transaction("cancelled", productId, o), o, false);
        case Outcome::Kind::Failed: return send(transaction("failed", productId, o), o, false);
        case Outcome::Kind::Never: return send({}, o, false);
    }
}

void StoreDouble::deliverUnsolicited(StoreTransaction t, double delayMs) {
    Outcome o = Outcome::success().after(delayMs);
    // An identifier set by the caller is kept, which lets a test replay an earlier transaction.
    // The signature is left as given; nothing is signed here.
    if (t.identifier.empty()) t.identifier = "double-" + std::to_string(nextTransaction_++);
    // Other states, "restored" included, reach the listener without changing what is owned.
    bool grants = t.state == "purchased";
    send(std::move(t), o, grants);
}

std::vector<StoreDouble::Call> StoreDouble::callsOf(const std::string& name) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

}  // namespace engine
