/*
 * Adapts the native Amazon purchase module to the common store interface. init() passes the native
 * module a callback that turns its purchase events into store transactions for the front end's
 * listener, so it has to run before purchase() or restore() can report anything through that
 * listener. Product loads have a callback of their own, which gathers the returned records into
 * one list.
 */
#include "vllibrary/VLAmazonIAP.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
// Missing or oddly typed fields become empty text, so an incomplete event still makes a
// transaction; without a known status it counts as cancelled.
std::string text(const Value& v) { return v.isString() ? v.asString() : v.isNumber() ? v.toString() : std::string(); }

}  // namespace

VLAmazonIAP::VLAmazonIAP(engine::App& app) : StoreAdapter(app), native_(app, kNative) { present_ = native_.present(); }

engine::StoreTransaction VLAmazonIAP::transactionOf(const Value& event) {
    engine::StoreTransaction t;
    const std::string status = text(event.get("status"));
    t.state = status == "SUCCESSFUL" || status == "ALREADY_ENTITLED" ? "purchased" : "cancelled";
    t.productIdentifier = text(event.get("prodId"));
    t.extra = Value::record({{"requestId", event.get("requestId")},
                             {"userId", event.get("userId")},
                             {"purchaseToken", event.get("purchaseToken")}});
    return t;
}

Value VLAmazonIAP::init(const std::string& storeName, engine::StoreTransactionListener listener) {
    StoreAdapter::init(storeName, listener);
    native_.call("init", [listener](const Value& event) { listener(transactionOf(event)); });
    return {};
}

engine::Connection VLAmazonIAP::loadProducts(const std::vector<std::string>& productIds,
                                             engine::StoreProductsListener listener) {
    if (!native_.present()) return {};
    native_.call("loadItems", productIds, [listener](const Where& where, const Args& records) {
        engine::ProductList list;
        // A record that yields no identifier is skipped, and the others are still delivered.
        for (const auto& r : records)
            if (engine::StoreProduct p = storeProductOf(r, where); !p.productIdentifier.empty()) list.products.push_back(std::move(p));
        listener(list);
    });
    return listener.connection();
}

void VLAmazonIAP::purchase(const std::vector<std::string>& productIds) {
    // An empty list is ignored, as back() needs at least one element.
    if (!productIds.empty()) native_.call("purchase", productIds.back());
}

void VLAmazonIAP::restore() { native_.call("restore"); }

void VLAmazonIAP::bind(Binder<VLAmazonIAP>& b) { b.name("VLAmazonIAP").include<StoreAdapter>(); }

VL_REGISTER_MODULE(modules::VLAmazonIAP, moduleValue<VLAmazonIAP>);

}  // namespace vl
