/*
 * Connects the app's purchase calls to one store adapter and turns what comes back into
 * notifications, alerts and log entries. A request goes out through adapter_, and its outcome
 * comes back through transactionArrived, not as a return value. Product details take a second
 * path, from loadOnlineProducts to productsArrived; the list kept there is what getPriceInfo and
 * then logRevenue read, so a purchase completed before a list has arrived brings no revenue entry.
 * init has to succeed before a request or a transaction is handled, since these use adapter_ and
 * currentStore_ directly; the constructor runs it and refused runs it again.
 */
#include "vllibrary/VLShopTransaction.hpp"

#include <cstdio>
#include <regex>

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStoreAdapter.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
constexpr std::string_view kTransactionModule = "VLShopTransaction";

std::string message(std::string_view text) { return "ERROR : VLShopTransaction - " + std::string(text); }

// "%s" filled in order.
std::string format(std::string pattern, std::initializer_list<std::string> values) {
    // Surplus values are dropped and surplus placeholders stay as they are: "a %s b %s" with the
    // one value "x" gives "a x b %s".
    for (const auto& v : values) {
        auto at = pattern.find("%s");
        if (at == std::string::npos) break;
        pattern.replace(at, 2, v);
    }
    return pattern;
}

// Reads a number that may come as text. The whole string has to parse: "1990000" gives 1990000,
// while "12abc" gives nothing because strtod stops at the "a".
std::optional<double> number(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (v.isString()) {
        const std::string& s = v.asString();
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // An empty string needs its own test: strtod consumes nothing there and end already points
        // at the terminator, so it would otherwise read as 0.
        if (!s.empty() && end && *end == '\0') return d;
    }
    return std::nullopt;
}
}  // namespace

VLShopTransaction::VLShopTransaction(engine::App& app) : ModuleObject(app), deferred_(app.runtime()) {
    app.get<VLCredits>();
    app.get<VLProducts>();
    // Each global is named after its constant but holds the signal text, which is a different
    // string for these three.
    for (std::string_view name : {kNotificationTransactionComplete, kNotificationTransactionCancelled,
                                  kNotificationLoadedOnlineProducts})
        setGlobal(app, name == kNotificationTransactionComplete    ? "kNotificationTransactionComplete"
                       : name == kNotificationTransactionCancelled ? "kNotificationTransactionCancelled"
                                                                   : "kNotificationLoadedOnlineProducts",
                  Value(name));
    setGlobal(app, "kNotificationTransactionLogged", Value(kNotificationTransactionLogged));
    // The analytics modules that register themselves for purchase logs, when the build has them.
    require(app, libModule(app, modules::VLOmniata));
    require(app, libModule(app, modules::VLNatives::VLFacebookAppEvents));
    // Comes last, as it can throw and needs the globals and modules above in place.
    init();
}

VLShopTransaction::~VLShopTransaction() = default;

void VLShopTransaction::init() {
    auto& selector = app().get<VLConfigSelectorByStore>();
    if (selector.getMultipleStoresDetected()) throw Error(message("Multiple stores enabled!"));
    if (!selector.getCurrentStore()) throw Error(message("No stores enabled!"));
    currentStore_ = selector.getCurrentStore();

    // The Google id is the fallback: a current store that none of the branches below names loads
    // this module too, but isIAPEnabled then keeps it from being started.
    engine::ModuleId id = modules::VLGoogleIAPv3;
    // Both flags are needed, so dummystore alone has no effect outside debug.
    const bool dummy = configVL(app()).debug && VLStore(app()).dummystore;
    std::shared_ptr<StoreAdapter> adapter;
    if (!dummy && *currentStore_ == "apple") {
        // The engine's adapter lives in an App slot, so this pointer shares ownership with the
        // slot; the other adapters are modules and come through require.
        adapter = std::static_pointer_cast<StoreAdapter>(app().get<EngineStoreAdapter>().shared_from_this());
    } else {
        if (dummy)
            id = modules::VLDummyStore;
        else if (*currentStore_ == "amazon")
            id = modules::VLAmazonIAP;
        else if (*currentStore_ == "microsoft")
            id = modules::VLWindowsPhoneIAP;
        adapter = objectOf<StoreAdapter>(require(app(), libModule(app(), id)));
    }
    if (!adapter) throw Error(message("Failed to load store module!"));
    adapter_ = adapter;
    // The adapter is set but not started for a store without purchases, so adapter_ is non-null
    // after each init that returns.
    if (!isIAPEnabled()) return;

    // A fresh listener: the one of an earlier init ends here, so no transaction is heard twice.
    engine::StoreTransactionListener listener([this](const engine::StoreTransaction& t) { transactionArrived(t); });
    // The connection is kept before the adapter starts, so transactions handed over during its
    // init are heard.
    transactions_ = listener.connection();
    safeCall(app(), [&] { (void)adapter_->init(*currentStore_, listener); }, "VLShopTransaction.init");
}

bool VLShopTransaction::isIAPEnabled() const {
    if (!currentStore_) return false;
    const std::string& s = *currentStore_;
    return s == "apple" || s == "google" || s == "amazon" || s == "microsoft";
}

// ---- product details ----

void VLShopTransaction::loadOnlineProducts(const std::vector<std::string>& productIds) {
    // A call during a running load is dropped, not queued; its ids have to be asked for again.
    if (loadingOnlineProducts_) return;
    if (productIds.empty()) {
        app().console().print("Warning :: VLProducts :: Trying to load online IAP with empty list");
        return;
    }
    engine::StoreProductsListener listener([this](const engine::ProductList& list) { productsArrived(list); });
    products_ = adapter_->loadProducts(productIds, listener);
    // An adapter may return no live connection of its own; the listener's is then held, so that
    // productsWaitExpired has something to disconnect.
    if (!products_.connected()) products_ = listener.connection();
    loadingOnlineProducts_ = true;
}

void VLShopTransaction::productsArrived(const engine::ProductList& list) {
    // Cleared before the answer is looked at, so an empty answer also allows the next load.
    loadingOnlineProducts_ = false;
    std::map<std::string, engine::StoreProduct> byId;
    // emplace keeps the first record when an id comes twice.
    for (const auto& p : list.products)
        if (!p.productIdentifier.empty()) byId.emplace(p.productIdentifier, p);
    // An empty answer leaves the earlier list in place and posts nothing.
    if (byId.empty()) return;
    // The new list replaces the old one and is not merged with it: a later load of fewer ids
    // forgets the others, and their prices with them.
    onlineProductList_ = std::move(byId);
    post(kNotificationLoadedOnlineProducts);
}

void VLShopTransaction::productsWaitExpired() {
    // The unanswered request ends: a late answer cannot arrive in the middle of a later one.
    products_.disconnect();
    loadingOnlineProducts_ = false;
}

void VLShopTransaction::purchaseWaitExpired() { adapter_->purchaseWaitExpired(); }

// ---- requests ----

void VLShopTransaction::purchaseProductById(const std::string& productId, bool isSubscription) {
    if (!adapter_->canMakePurchases()) return refused("VLShopTransaction Unavailable Purchase Description");
    // A subscription goes out as an ordinary purchase when the adapter has no separate call for
    // it.
    if (isSubscription && adapter_->offersSubscriptions())
        adapter_->purchaseSubscription({productId});
    else
        adapter_->purchase({productId});
}

void VLShopTransaction::restorePurchases() {
    if (!adapter_->canMakePurchases()) return refused("VLShopTransaction Unavailable Restore Description");
    adapter_->restore();
}

// Answers a request the store cannot take now. The cancellation is posted before init, which can
// throw, so the front end gets its answer in either case; init then chooses and starts the adapter
// anew.
void VLShopTransaction::refused(std::string_view messageKey) {
    alert("VLShopTransaction Alert Title", t(messageKey));
    post(kNotificationTransactionCancelled);
    init();
}

void VLShopTransaction::consumePurchase(const std::string& productId) {
    if (adapter_->offersConsume())
        adapter_->consumePurchase(productId);
    else
        app().get<engine::NativeUi>().setActivityIndicator(false);
}

// ---- transactions ----

void VLShopTransaction::transactionArrived(const engine::StoreTransaction& tr) {
    const std::string& state = tr.state;
    const bool completes = state == "purchased" || state == "restored";
    const bool google = *currentStore_ == "google";
    if (completes) {
        // Verification comes before the id is recorded in handled_, so a rejected transaction is
        // checked again when it comes back under the same id.
        if (!adapter_->verify(tr)) {
            sendErrorHit(app(), "VLShopTransaction : the store transaction for '" + tr.productIdentifier +
                                    "' failed its verification and is not granted");
            post(kNotificationTransactionCancelled);
            return;  // not finished: a genuine one comes back from the store
        }
        // insert returns false in second for an id already in the set. Transactions without an id
        // skip this test, as they would all look like one.
        if (!tr.identifier.empty() && !handled_.insert(tr.identifier).second) return;  // handed twice
        // Taken before the posting below, whose listeners could change logAsRestore_.
        const bool isRestore = state == "restored" || logAsRestore_;
        const bool known = app().get<VLProducts>().getProductForId(tr.productIdentifier) != nullptr;
        // Listeners are told first, so the transaction is still open with the store while they
        // run.
        post(kNotificationTransactionComplete, {Value(tr.productIdentifier)});
        if (!known) return;  // reported by the front end; left with the store for a catalogue that knows it
        adapter_->finishTransaction(tr);
        logCompleted(tr.productIdentifier, isRestore);
        return;
    }
    // On other platforms and stores a "failed" transaction goes to the next branch, where it
    // cancels at once and without an alert if isError is set.
    if (state == "failed" && (global(app(), "platform").get("ios").truthy() || google)) {
        // Only the notification waits; the alert below is shown right away. A user's own cancel on
        // Google shows no alert but still posts this.
        deferred_.after(kFailureDelayMs, [this] { post(kNotificationTransactionCancelled); });
        // The code has this meaning for Google alone: the same number from another store shows
        // that store's errorString.
        if (google && tr.errorType == kGoogleErrorAlreadyOwned)
            alert("VLShopTransaction AlreadyOwned Title", t("VLShopTransaction AlreadyOwned Description"));
        else if (!(google && tr.errorType == kGoogleErrorUserCancelled))
            alert("VLShopTransaction Failed", tr.errorString);
    } else if (state == "cancelled" || tr.isError) {
        post(kNotificationTransactionCancelled);
    } else if (state == "consumed") {
        app().get<engine::NativeUi>().setActivityIndicator(false);
    }
    // Reached by every state but the completed ones. A state no branch takes, without isError, is
    // finished silently.
    adapter_->finishTransaction(tr);
}

void VLShopTransaction::logCompleted(const std::string& productId, bool isRestore) {
    if (!isRestore) logRevenue(productId);
    safeCall(app(), [&] {
        Value params = Value::record({{"product_id", productId}, {"vl_purchase_restore", isRestore}});
        // For a product granting 100 "coins" with a balance of 350, the event carries
        // current_coins 350 and delta_coins 100. The balance is read after the completion was
        // posted, so it includes what listeners had credited by then. A credit without a quantity
        // counts as 0.
        if (ProductPtr p = app().get<VLProducts>().getProductForId(productId)) {
            auto& credits = app().get<VLCredits>();
            for (const auto& c : p->record.purchaseCredits) {
                params.set("current_" + c.name, credits.getCredits(c.name));
                params.set("delta_" + c.name, c.quantity.value_or(0));
            }
        }
        app().get<VLAnalytics>().logEvent("vl_iap_purchase", params);
    }, "VLShopTransaction.logCompleted");
    // Posted after the revenue and event logging, for restores too; the flag tells the two apart.
    post(kNotificationTransactionLogged, {Value(productId), Value(isRestore)});
}

// Gives nothing when the list, the product or its price is missing, and for stores other than
// Google and Apple, so logRevenue records nothing for those.
std::optional<PriceInfo> VLShopTransaction::getPriceInfo(const std::string& productId) const {
    if (!onlineProductList_) return std::nullopt;
    auto it = onlineProductList_->find(productId);
    if (it == onlineProductList_->end()) return std::nullopt;
    const engine::StoreProduct& p = it->second;
    if (*currentStore_ == "google") {
        auto micros = number(p.priceAmountMicros);
        if (!micros) return std::nullopt;
        // Google states prices in millionths: 1990000 becomes 1.99.
        return PriceInfo{*micros / 1000000, p.priceCurrencyCode};
    }
    if (*currentStore_ == "apple") {
        if (!p.price) return std::nullopt;
        std::smatch m;
        static const std::regex currency("currency=([A-Za-z]+)");
        PriceInfo info{*p.price, ""};
        // The currency is cut out of the locale text: "en_US@currency=USD" gives "USD". Without a
        // match the code stays empty and the price is still returned, which logRevenue reports.
        if (std::regex_search(p.priceLocale, m, currency)) info.currencyCode = m[1];
        return info;
    }
    return std::nullopt;
}

void VLShopTransaction::logRevenue(const std::string& productId) {
    auto info = getPriceInfo(productId);
    if (!info) return;
    if (*currentStore_ == "apple" && info->currencyCode.empty()) {
        // The lookup cannot miss, because getPriceInfo has just found this product in the same
        // list.
        auto it = onlineProductList_->find(productId);
        sendErrorHit(app(), format("Failed to find currencyCode in '%s' for product '%s'", {it->second.priceLocale, productId}));
    }
    // An amount without a currency is not logged, whichever store it came from.
    if (info->currencyCode.empty()) return;
    auto& analytics = app().get<VLAnalytics>();
    // The install tracker (a sub-folder's module, so reached by name).
    const Value tracker = require(app(), libModule(app(), modules::VLNatives::VLAppTracker));
    // A tracker without logPurchase is passed over. The calls from here on are guarded one by one,
    // so an error in one is reported and the next still runs.
    if (tracker.get("logPurchase").isFunction())
        if (auto error = protectedCall([&] {
                (void)tracker.get("logPurchase").call({Value(productId), Value(info->price), Value(info->currencyCode)});
            }))
            sendErrorHit(app(), format("Could't log purchase on AppsFlyer: %s", {*error}));
    if (auto error = protectedCall([&] { analytics.sendPurchaseHit(productId, info->price, info->currencyCode); }))
        sendErrorHit(app(), format("Could't log purchase on GA: %s", {*error}));
    safeCall(app(), [&] { analytics.logPurchase(productId, info->price, info->currencyCode); }, "VLShopTransaction.logPurchase");
}

// ---- helpers ----

std::string VLShopTransaction::t(std::string_view key) const { return app().get<VLI18n>().t(std::string(key)); }

// The title is a translation key, but the text is shown as given, since it can be the store's own
// message.
void VLShopTransaction::alert(std::string_view title, std::string text) {
    app().get<engine::NativeUi>().showAlert(t(title), std::move(text), {t("VLShopTransaction Confirm")});
}

void VLShopTransaction::post(std::string_view signal, const Args& payload) {
    defaultNotificationCentre(app())->notify(Signal(signal), payload);
}

void VLShopTransaction::bind(Binder<VLShopTransaction>& b) {
    using M = VLShopTransaction;
    b.name(std::string(kTransactionModule))
        .function("init", &M::init)
        .function("loadOnlineProducts", &M::loadOnlineProducts)
        .function("getOnlineProductsList",
                  [](const M& m) -> Value {
                      // Scripts get nil until a list has arrived, which differs from an empty
                      // table.
                      if (!m.getOnlineProductsList()) return {};
                      Value list = Value::table();
                      for (const auto& [id, p] : *m.getOnlineProductsList()) list.set(id, p.toValue());
                      return list;
                  })
        .function("purchaseProductById", [](M& m, const std::string& id, std::optional<bool> sub) {
            m.purchaseProductById(id, sub.value_or(false));
        })
        .function("restorePurchases", &M::restorePurchases)
        .function("isIAPEnabled", &M::isIAPEnabled)
        .function("consumePurchase", &M::consumePurchase)
        .function("setLogAsRestore", &M::setLogAsRestore)
        .function("getPriceInfo",
                  [](const M& m, const std::string& id) -> Value {
                      auto info = m.getPriceInfo(id);
                      if (!info) return {};
                      // Scripts receive a pair, price first and currency code second; the code can
                      // be an empty string.
                      return Value::array({Value(info->price), Value(info->currencyCode)});
                  })
        .property("loadingOnlineProducts", [](const M& m) { return m.loadingOnlineProducts(); })
        .property("logAsRestore", [](const M& m) { return m.logAsRestore(); });
}

VL_REGISTER_MODULE(modules::VLShopTransaction, moduleValue<VLShopTransaction>);

}  // namespace vl
