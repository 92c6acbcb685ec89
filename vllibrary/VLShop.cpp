/*
 * Sends a purchase down one of two routes, credits or store, and turns the result into
 * notifications, alerts and indicator changes. The credit route settles within the call unless it
 * ends in an offer, whereas a store request usually ends later, when a transaction notification
 * arrives or a wait runs out. Two timer slots, one parked product and a count of cancellations
 * carry the state from a request to its answer. Failures of both routes come together in didNotBuy
 * and notAvailable, which also turn the indicator off. The listeners must be registered before the
 * store is asked for anything, so init does that first.
 */
#include "vllibrary/VLShop.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLShopTransaction.hpp"

namespace vl {

namespace {
// "current_<credit>" (the balance now) and "delta_<credit>" (the entry's quantity) per entry.
void creditPairs(engine::App& app, Value& params, const std::vector<CreditAmount>& list) {
    // Balances are read at the moment of the call: storeRoute logs them before the purchase,
    // creditRoute after the charge and grant. An entry without a quantity is logged with a delta
    // of 0.
    auto& credits = app.get<VLCredits>();
    for (const auto& c : list) {
        params.set("current_" + c.name, credits.getCredits(c.name));
        params.set("delta_" + c.name, c.quantity.value_or(0));
    }
}

Value productValue(const ProductPtr& p) { return p ? Value(std::static_pointer_cast<Object>(p)) : Value(); }
}  // namespace

VLShop::VLShop(engine::App& app) : ModuleObject(app), deferred_(app.runtime()) {
    // Called for their effect alone: the ledger, the catalogue and the transaction module are
    // loaded before init registers for their news and uses them.
    app.get<VLCredits>();
    app.get<VLProducts>();
    app.get<VLShopTransaction>();
    const std::pair<const char*, std::string_view> names[] = {
        {"kNotificationDidBuy", kNotificationDidBuy},
        {"kNotificationDidNotBuy", kNotificationDidNotBuy},
        {"kNotificationProductNotAvailable", kNotificationProductNotAvailable},
        {"kNotificationWillBuyIAP", kNotificationWillBuyIAP},
        {"kNotificationDidSell", kNotificationDidSell},
        {"kNotificationDidRefund", kNotificationDidRefund},
    };
    for (const auto& [global, signal] : names) setGlobal(app, global, Value(signal));
    init();
}

VLShopTransaction& VLShop::transaction() const { return app().get<VLShopTransaction>(); }

void VLShop::init() {
    auto centre = defaultNotificationCentre(app());
    auto on = [&](std::string_view signal, std::function<void(const Args&)> fn) {
        // The lambdas passed to `on` capture this, so their connections are kept in a member and
        // live no longer than the shop. The wrapper gives each handler the Value result that a
        // Function needs. Connections from an earlier init stay in the list.
        listeners_.emplace_back(centre->registerCallback(Signal(signal), Function([fn](const Args& a) {
                                                              fn(a);
                                                              return Value();
                                                          })));
    };
    // Listener arguments: the centre, then the payload.
    on(kNotificationTransactionComplete, [this](const Args& a) {
        // A missing or non-text payload becomes an empty id, which is left to the product lookup
        // in transactionComplete.
        transactionComplete(a.size() > 1 && a[1].isString() ? a[1].asString() : std::string());
    });
    on(kNotificationTransactionCancelled, [this](const Args&) { transactionCancelled(); });
    on(kNotificationLoadedOnlineProducts, [this](const Args&) { productsLoaded(); });
    on(kNotificationTransactionLogged, [this](const Args& a) {
        logIAPPurchase(a.size() > 1 && a[1].isString() ? a[1].asString() : std::string(), a.size() > 2 && a[2].truthy());
    });
    // Asked for last, so that the listener for the loaded list is already in place when the answer
    // comes.
    transaction().loadOnlineProducts(app().get<VLProducts>().getIAPProductsList());
}

// ---- buying ----

void VLShop::buy(ProductPtr product, const BuyOptions& options) {
    if (!product) return notAvailable(nullptr);
    if (!product->record.consumable && product->alreadyBoughtProduct()) {
        simpleAlert("VLShop Already Bougth Title", "VLShop Already Bougth Description");
        return didNotBuy(product);
    }
    // A product with both a price list and a store id goes by credits unless isIAP is set. One
    // with neither also takes the credit route, where an empty charge list is logged as "Free".
    if (options.isIAP || (!product->record.chargeCredits && product->record.productId))
        return storeRoute(product, options.dontBlockInterface);
    creditRoute(product, options.offerIAP, options.offerMSG);
}

// Goes straight to the credit route: there is no ownership check as in buy, and the store is
// reached only if the player is short of credits and accepts the offer.
void VLShop::buyWithCredits(const ProductPtr& product, const std::optional<std::string>& offerIAP,
                            const std::optional<std::string>& offerMSG) {
    if (!product) return notAvailable(nullptr);
    creditRoute(product, offerIAP, offerMSG);
}

void VLShop::storeRoute(const ProductPtr& product, bool dontBlockInterface) {
    auto& store = transaction();
    if (!product->record.productId || !store.isIAPEnabled()) return notAvailable(product);
    const std::string id = *product->record.productId;
    post(kNotificationWillBuyIAP, product);
    auto& analytics = app().get<VLAnalytics>();
    analytics.sendEventHit("VL-In App Purchase", "Request", id);
    Value request = Value::record({{"product_id", id}});
    creditPairs(app(), request, product->record.purchaseCredits);
    creditPairs(app(), request, product->record.extraCredits);
    analytics.logEvent("vl_iap_request", request);
    app().get<VLCredits>().disableLogCreditsChanged();

    const auto& list = store.getOnlineProductsList();
    const bool bypass = VLStore(app()).bypassOnlineProducts;
    if (!list && !bypass) {
        // Parked for productsLoaded, which retries it when the list arrives. There is one place
        // and one loading timer, so a second request made during the wait replaces the first in
        // both.
        lastProduct_ = product;
        store.loadOnlineProducts(app().get<VLProducts>().getIAPProductsList());
        startWait(loadingTimer_, kLoadOnlineTimeoutTime, dontBlockInterface, [this, product] {
            // Cleared before the alert, so that a list arriving after the time-out does not start
            // a purchase the player has been told is not available.
            lastProduct_ = nullptr;
            transaction().productsWaitExpired();
            notAvailable(product);
        });
        return;
    }
    // Without the bypass, a missing list has already returned above, so `list` can be dereferenced
    // here. With the bypass it is never touched.
    if (!bypass && !list->count(id)) return notAvailable(product);
    // The store may refuse inside the call below. If the count is 2 before and
    // transactionCancelled raises it to 3, the request is already over; starting the wait then
    // would show the indicator again and post a second did-not-buy after 90000 ms.
    const int before = cancellations_;
    store.purchaseProductById(id, product->record.subscription);
    if (cancellations_ != before) return;  // refused at once: the cancellation ended it
    // The timer limits only the wait. transactionComplete does not ask whether it is still
    // running, so an answer that comes after the time-out is handled like any other.
    startWait(purchaseTimer_, kPurchaseTimeoutTime, dontBlockInterface, [this, product] {
        transaction().purchaseWaitExpired();
        didNotBuy(product);
    });
}

void VLShop::creditRoute(const ProductPtr& product, const std::optional<std::string>& offerIAP,
                         const std::optional<std::string>& offerMSG) {
    if (!product->hasEnoughChargedCredits()) {
        // An unknown offer name, an offer without a store id and a disabled store all fall through
        // to the no-credits alert. That path reports the product asked for, whereas a refused
        // offer reports the product that was offered.
        ProductPtr offered = offerIAP ? app().get<VLProducts>().getProduct(*offerIAP) : product;
        if (offered && offered->record.productId && transaction().isIAPEnabled())
            return displayIAPOffer(offered, offerMSG);
        simpleAlert("VLShop Alert Title", "VLShop No Credits Description");
        return didNotBuy(product);
    }
    auto& credits = app().get<VLCredits>();
    credits.disableLogCreditsChanged();
    app().get<VLProducts>().buyProduct(*product);
    credits.enableLogCreditsChanged();
    auto& analytics = app().get<VLAnalytics>();
    if (!product->record.disableAnalytics) {
        // The hit carries the first charge only: a price of 50 of one credit and 2 of another is
        // logged under the first name with the value 50. A charge without a quantity counts as 1.
        const auto& charges = product->charges();
        if (charges.empty())
            analytics.sendEventHit("VL-Product", "Free", product->name, 0);
        else
            analytics.sendEventHit("VL-Product", charges.front().name, product->name, charges.front().quantity.value_or(1));
    }
    // Posted before the event is built, so credits that a listener changes here show up in the
    // current_ figures logged below.
    post(kNotificationDidBuy, product);
    Value params = Value::record({{"product_name", product->name}});
    creditPairs(app(), params, product->record.purchaseCredits);
    creditPairs(app(), params, product->record.extraCredits);
    creditPairs(app(), params, product->charges());
    analytics.logEvent("vl_virtual_purchase", params);
}

// ---- offers ----

void VLShop::offerAlert(const std::string& title, const std::string& message, std::function<void()> refuse,
                        std::function<void()> accept) {
    // The indexes follow the order of the button labels below, counted from 1: 1 is the later
    // button and 2 the confirm button. Reordering the labels means changing these tests too.
    auto answer = [refuse = std::move(refuse), accept = std::move(accept)](const engine::AlertAnswer& a) {
        if (!a.clicked) return;  // closed without a button: nothing
        if (a.index == 1) refuse();
        if (a.index == 2) accept();
    };
    // The answer holds a bare this through its two callbacks, so the shop's weak pointer goes with
    // it as a way to tell whether the shop still exists.
    app().get<engine::NativeUi>().showAlert(title, message, {t("VLShop Offer Later"), t("VLShop Offer Confirm")},
                                            {weak_from_this(), answer});
}

void VLShop::displayIAPOffer(const ProductPtr& product, const std::optional<std::string>& message,
                             const std::optional<std::string>& title) {
    if (!product) return;
    // offerAlert takes the title first, while this method's own parameters put the message first.
    // Both are plain text, so swapping them would still compile.
    offerAlert(
        title ? *title : t("VLShop Alert Title"), message ? *message : t("VLShop Offer iAP Description"),
        [this, product] {
            app().get<VLAnalytics>().sendEventHit("VL-IAP Offer", "Refused", std::string());
            didNotBuy(product);
        },
        [this, product] {
            app().get<VLAnalytics>().sendEventHit("VL-IAP Offer", "Accepted", std::string());
            storeRoute(product, false);
        });
}

void VLShop::displayCreditsOffer(const ProductPtr& product, const std::optional<std::string>& message,
                                 const std::optional<std::string>& title, const std::optional<std::string>& offerIAP,
                                 const std::optional<std::string>& offerMSG) {
    if (!product) return;
    // Accepting goes directly to creditRoute with the store offer passed along, so a player short
    // of credits can be shown a second alert, this time for the store purchase.
    offerAlert(
        title ? *title : t("VLShop Offer Credits Title"), message ? *message : t("VLShop Offer Credits Description"),
        [this, product] {
            app().get<VLAnalytics>().sendEventHit("VL-Credits Offer", "Refuse", product->name);
            didNotBuy(product);
        },
        [this, product, offerIAP, offerMSG] {
            app().get<VLAnalytics>().sendEventHit("VL-Credits Offer", "Accept", product->name);
            creditRoute(product, offerIAP, offerMSG);
        });
}

// ---- the store's answers ----

void VLShop::transactionComplete(const std::string& productId) {
    // Stopped first, or the time-out would still post did-not-buy for a purchase that was
    // answered. Completions can also come with no wait running, as restores do, and stopping an
    // empty slot does nothing.
    stopWait(purchaseTimer_);
    ProductPtr product = app().get<VLProducts>().getProductForId(productId);
    if (!product) {
        sendErrorHit(app(), "ERROR : VLShop : transactionComplete - product for id " + productId + " not found!");
        return didNotBuy(nullptr);
    }
    // For a non-consumable, a count of 0 is granted. A count of 1 is granted again only when
    // limitRestore is off and the store is not Microsoft's, which lets a restore give back an
    // owned item.
    const bool grant = product->record.consumable || product->getPurchaseCount() == 0 ||
                       (!product->record.limitRestore && !VLStore(app()).microsoft);
    if (!grant) {
        app().console().print("VLShop :: WARNING :: Purchasing non consumable item more than once");
        return didNotBuy(product);
    }
    auto& credits = app().get<VLCredits>();
    credits.disableLogCreditsChanged();
    app().get<VLProducts>().buyProduct(*product, true);
    credits.enableLogCreditsChanged();
    post(kNotificationDidBuy, product);
    // The store is told to consume the purchase only after the catalogue has granted it and
    // did-buy has gone out.
    if (product->record.consumable)
        transaction().consumePurchase(productId);
    else
        indicator(false);
}

void VLShop::transactionCancelled() {
    // Counted whether or not a wait is running, since storeRoute compares the count across its
    // purchase call before any timer exists. The listener passes on no product, so did-not-buy
    // goes out without a payload.
    ++cancellations_;
    stopWait(purchaseTimer_);
    didNotBuy(nullptr);
}

void VLShop::productsLoaded() {
    stopWait(loadingTimer_);
    // The list is also requested by init and by the price lookup, so it often arrives with no
    // purchase parked.
    if (!lastProduct_) return;
    // Emptied before the retry, because storeRoute may park the product again and clearing it
    // afterwards would lose that.
    ProductPtr product = std::exchange(lastProduct_, nullptr);
    storeRoute(product, false);
}

// ---- restore, sell, refund, grants ----

void VLShop::restore() {
    if (restoreMode_) return;
    auto& store = transaction();
    store.restorePurchases();
    restoreMode_ = true;
    indicator(true);
    store.setLogAsRestore(true);
    app().get<VLAnalytics>().logEvent("vl_restore_purchases");
    // Only this timer ends restore mode: completions do not shorten it, and calls to restore
    // during the 10000 ms return at once. Its id is not kept because nothing cancels it.
    deferred_.after(kRestoreTimeout, [this] {
        restoreMode_ = false;
        indicator(false);
        transaction().setLogAsRestore(false);
    });
}

void VLShop::unlockProduct(const ProductPtr& product) {
    if (product) app().get<VLProducts>().purchaseCreditsForProduct(*product);
}

void VLShop::sellWithCredits(const ProductPtr& product) {
    // A sale that cannot be made is dropped silently, with no alert or notification.
    // refundWithCredits does the same but also requires the product's extra credits.
    if (!product || !product->hasPurchasedCredits()) return;
    app().get<VLProducts>().sellProduct(*product);
    post(kNotificationDidSell, product);
}

void VLShop::refundWithCredits(const ProductPtr& product) {
    if (!product || !product->hasPurchasedCredits() || !product->hasExtraCredits()) return;
    app().get<VLProducts>().refundProduct(*product);
    post(kNotificationDidRefund, product);
}

// Runs from the transaction-logged notification, not from transactionComplete. One call sends two
// hits with the store id as label, the first filed under "Restore" or "Purchase".
void VLShop::logIAPPurchase(const std::string& productId, bool isRestore) {
    const Value label = Value::record({{"label", productId}});
    app().get<VLAnalytics>().sendMultipleHits(Value::record({
        {"VL-In App Purchase", Value::record({{isRestore ? "Restore" : "Purchase", label}})},
        {"VL-Product", Value::record({{"IAP", label}})},
    }));
}

// ---- prices ----

std::optional<std::string> VLShop::getLocalizedIAPPrice(const std::string& productId) {
    if (productId.empty()) return std::nullopt;
    auto& store = transaction();
    const auto& list = store.getOnlineProductsList();
    if (!list) {
        // The answer does not come back to this caller, who has to ask again once the list is in.
        store.loadOnlineProducts(app().get<VLProducts>().getIAPProductsList());
        return std::nullopt;
    }
    auto it = list->find(productId);
    // An empty price text is treated as no price, so callers need not test for a blank string.
    if (it == list->end() || it->second.localizedPrice.empty()) return std::nullopt;
    return it->second.localizedPrice;
}

std::optional<std::string> VLShop::getLocalizedIAPPrice(const ProductPtr& product) {
    if (!product || !product->record.productId) return std::nullopt;
    return getLocalizedIAPPrice(*product->record.productId);
}

std::optional<double> VLShop::getLocalizedIAPPriceValue(const ProductPtr& product) const {
    if (!product || !product->record.productId) return std::nullopt;
    // Unlike the text lookup, this one never asks the store for a missing list.
    const auto& list = transaction().getOnlineProductsList();
    if (!list) return std::nullopt;
    auto it = list->find(*product->record.productId);
    if (it == list->end()) return std::nullopt;
    const StoreFlags& store = VLStore(app());
    if (store.apple) return it->second.price;
    // Micros are millionths of the currency unit: 1990000 becomes 1.99.
    if (store.google && it->second.priceAmountMicros.isNumber()) return it->second.priceAmountMicros.asNumber() / 1000000;
    return std::nullopt;
}

// ---- helpers ----

void VLShop::notAvailable(const ProductPtr& product) {
    indicator(false);
    // The notification waits until the alert closes, however it is closed. The lambda holds its
    // own reference to the product, which keeps it alive until then.
    auto closed = [this, product](const engine::AlertAnswer&) { post(kNotificationProductNotAvailable, product); };
    app().get<engine::NativeUi>().showAlert(t("VLShop Error"), t("VLShop Not Available"), {t("VLShop Confirm")},
                                            {weak_from_this(), closed});
}

void VLShop::didNotBuy(const ProductPtr& product) {
    indicator(false);
    post(kNotificationDidNotBuy, product);
}

void VLShop::simpleAlert(std::string_view title, std::string_view message) {
    // No answer callback is given, so a caller's did-not-buy does not depend on the player closing
    // the alert.
    app().get<engine::NativeUi>().showAlert(t(title), t(message), {t("VLShop Confirm")});
}

void VLShop::startWait(std::optional<engine::TimerId>& timer, double ms, bool dontBlockInterface,
                       std::function<void()> expiry) {
    // Each slot holds at most one running timer; a new wait cancels the old one without running
    // its expiry.
    stopWait(timer);
    // `timer` is captured by reference and used when the time is up, so it must be one of the
    // shop's members, never a local. It is emptied before expiry runs, so that an expiry which
    // starts a new wait keeps the new id.
    timer = deferred_.after(ms, [&timer, expiry = std::move(expiry)] {
        timer.reset();
        expiry();
    });
    if (!dontBlockInterface) indicator(true);
}

void VLShop::stopWait(std::optional<engine::TimerId>& timer) {
    // Leaves the indicator as it is; whoever ends the wait decides whether it goes off or another
    // wait follows.
    if (timer) deferred_.cancel(*timer);
    timer.reset();
}

void VLShop::post(std::string_view signal, const ProductPtr& product) {
    // Without a product the argument list is empty, not a list holding an empty value.
    defaultNotificationCentre(app())->notify(Signal(signal), product ? Args{productValue(product)} : Args{});
}

void VLShop::indicator(bool visible) { app().get<engine::NativeUi>().setActivityIndicator(visible); }

std::string VLShop::t(std::string_view key) const { return app().get<VLI18n>().t(std::string(key)); }

void VLShop::bind(Binder<VLShop>& b) {
    using M = VLShop;
    using Text = std::optional<std::string>;
    // A text argument, or nothing for anything else.
    auto text = [](const Value& v) -> Text { return v.isString() ? Text(v.asString()) : std::nullopt; };
    b.name("VLShop")
        .function("init", &M::init)
        .function("buy",
                  [text](M& m, const ProductPtr& p, const Value& isIAP, const Value& offerIAP, const Value& offerMSG,
                         const Value& dontBlock) {
                      // buy(p, false, nil, true) therefore turns the indicator off for the waits
                      // and offers the default message; the fifth argument is not read in that
                      // case.
                      BuyOptions o;
                      o.isIAP = isIAP.truthy();
                      o.offerIAP = text(offerIAP);
                      // A boolean in the message's place is the interface flag, with no message.
                      if (offerMSG.isBool())
                          o.dontBlockInterface = offerMSG.truthy();
                      else {
                          o.offerMSG = text(offerMSG);
                          o.dontBlockInterface = dontBlock.truthy();
                      }
                      m.buy(p, o);
                  })
        .function("buyWithCredits", [text](M& m, const ProductPtr& p, const Value& offerIAP,
                                           const Value& offerMSG) { m.buyWithCredits(p, text(offerIAP), text(offerMSG)); })
        .function("displayIAPOffer", [text](M& m, const ProductPtr& p, const Value& message, const Value& title) {
            m.displayIAPOffer(p, text(message), text(title));
        })
        .function("displayCreditsOffer",
                  [text](M& m, const ProductPtr& p, const Value& message, const Value& title, const Value& offerIAP,
                         const Value& offerMSG) {
                      m.displayCreditsOffer(p, text(message), text(title), text(offerIAP), text(offerMSG));
                  })
        .function("restore", &M::restore)
        .function("unlockProduct", &M::unlockProduct)
        .function("sellWithCredits", &M::sellWithCredits)
        .function("refundWithCredits", &M::refundWithCredits)
        .function("logIAPPurchase", [](M& m, const std::string& id, const Value& isRestore) { m.logIAPPurchase(id, isRestore.truthy()); })
        .function("getLocalizedIAPPrice",
                  [](M& m, const Value& p) -> Value {
                      // Text is taken as a store id; anything else is tried as a product object.
                      auto price = p.isString() ? m.getLocalizedIAPPrice(p.asString())
                                                : m.getLocalizedIAPPrice(objectOf<Product>(p));
                      return price ? Value(*price) : Value();
                  })
        .function("getLocalizedIAPPriceValue",
                  [](const M& m, const ProductPtr& p) -> Value {
                      auto price = m.getLocalizedIAPPriceValue(p);
                      return price ? Value(*price) : Value();
                  })
        .property("restoreMode", [](const M& m) { return m.restoreMode(); })
        .property("lastProduct", [](const M& m) { return productValue(m.lastProduct()); });
}

VL_REGISTER_MODULE(modules::VLShop, moduleValueAsGlobal<VLShop>("VLShop"));

}  // namespace vl
