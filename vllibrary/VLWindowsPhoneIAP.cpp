/*
 * Passes store requests to a host bridge and turns the events that come back into the engine's
 * typed records. The bridge is resolved once, in the constructor, and is then called by member
 * name. Where a listener is involved, a callback unpacks the event first; purchase, restore and
 * finishTransaction read no answer.
 */
#include "vllibrary/VLWindowsPhoneIAP.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

VLWindowsPhoneIAP::VLWindowsPhoneIAP(engine::App& app)
    : StoreAdapter(app),
      bridge_(app, "IAPWrapper", require(app, libModule(app, modules::VLWPWrappers::IAPWrapper))) {}

Value VLWindowsPhoneIAP::init(const std::string& storeName, engine::StoreTransactionListener listener) {
    StoreAdapter::init(storeName, listener);
    // The callback holds its own copy of the listener, so it does not depend on this call's
    // arguments still existing when an event arrives.
    auto answer = bridge_.call<Value>("init", storeName, [listener](const Value& event, const Where& where) {
        listener(engine::StoreTransaction::fromValue(event.get("transaction"), where));
    });
    return answer ? *answer : Value();
}

engine::Connection VLWindowsPhoneIAP::loadProducts(const std::vector<std::string>& productIds,
                                                   engine::StoreProductsListener listener) {
    // Without a bridge the caller gets an empty connection and the listener is not called.
    if (!bridge_.present()) return {};
    bridge_.call("loadProducts", productIds, [listener](const Value& event, const Where& where) {
        engine::ProductList list;
        const Value products = event.get("products");
        // A reply without a products table still reaches the listener, as an empty list.
        if (products.isTable())
            for (const auto& r : products.asTable()->array()) {
                engine::StoreProduct p = storeProductOf(r, where);
                if (p.productIdentifier.empty()) continue;
                list.products.push_back(std::move(p));
            }
        listener(list);
    });
    return listener.connection();
}

void VLWindowsPhoneIAP::purchase(const std::vector<std::string>& productIds) { bridge_.call("purchase", productIds); }

void VLWindowsPhoneIAP::restore() { bridge_.call("restore"); }

void VLWindowsPhoneIAP::finishTransaction(const engine::StoreTransaction& transaction) {
    bridge_.call("finishTransaction", transaction.toValue());
}

void VLWindowsPhoneIAP::bind(Binder<VLWindowsPhoneIAP>& b) { b.name("VLWindowsPhoneIAP").include<StoreAdapter>(); }

VL_REGISTER_MODULE(modules::VLWindowsPhoneIAP, moduleValue<VLWindowsPhoneIAP>);

}  // namespace vl
