/*
 * Relays store requests from the app to the Windows Phone host, and store news back to the app.
 * The product relay looks up productListener_ at each news, so loadProducts can replace the
 * listener without attaching anything again. Purchases and restores wait for a zero-delay timer,
 * while finishing a transaction is sent at once.
 */
#include "vllibrary/VLWPWrappers/IAPWrapper.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

Value IAPWrapper::init(const Value&, const Value& transactionListener) {
    if (transactionListener.isFunction())
        news_.emplace_back(wp::listen(app(), kTransactionNews, [transactionListener](const Value& news) {
            return transactionListener.call({news});
        }));
    // Both listeners are attached before the host is told to start the store, so news sent during
    // that call already finds them.
    news_.emplace_back(wp::listen(app(), kProductsNews, [this](const Value& news) {
        if (productListener_.isFunction()) (void)safeCall(app(), productListener_, {news}, "IAPWrapper products");
        return Value();
    }));
    return wp::callValue(app(), "WP8IAP-callInitStore");
}

void IAPWrapper::loadProducts(const Value&, const Value& listener) {
    productListener_ = listener;
    (void)wp::call(app(), "WP8IAP-callLoadOnlineProducts");
}

// The timer gets only a weak reference to the module, so a send that is still pending does not
// keep the module alive.
void IAPWrapper::later(std::function<void()> send) {
    app().runtime().startTimer(0, weak_from_this(), [send = std::move(send)](const engine::TimerEvent&) { send(); });
}

void IAPWrapper::purchase(const Value& productIds) {
    if (!productIds.isTable()) return;
    // Each id is copied into its own timer: three ids lead to three host calls, an empty list to
    // none.
    for (const Value& id : productIds.asTable()->array())
        later([this, id] { (void)wp::call(app(), "WP8IAP-callPurchaseProduct", {{"productId", id}}); });
}

void IAPWrapper::restore() {
    later([this] { (void)wp::call(app(), "WP8IAP-callRestorePurchases"); });
}

void IAPWrapper::finishTransaction(const Value& transaction) {
    (void)wp::call(app(), "WP8IAP-callFinishTransaction", {{"productId", transaction.get("productIdentifier")}});
}

void IAPWrapper::bind(Binder<IAPWrapper>& b) {
    using M = IAPWrapper;
    b.name("IAPWrapper")
        .property("canMakePurchases", [](const M& m) { return m.canMakePurchases(); })
        .function("init", &M::init)
        .function("loadProducts", &M::loadProducts)
        .function("purchase", &M::purchase)
        .function("restore", &M::restore)
        .function("finishTransaction", &M::finishTransaction)
        .function("consumePurchase", &M::consumePurchase);
}

VL_REGISTER_MODULE(modules::VLWPWrappers::IAPWrapper, moduleValue<IAPWrapper>);

}  // namespace vl
