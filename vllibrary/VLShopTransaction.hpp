#pragma once
// VLShopTransaction: the one store adapter between the purchase front end (VLShop) and the app
// store of the build. It chooses the adapter from the store flags VLStore (the current store of
// VLConfigSelectorByStore: "apple" the engine's app-store service, "google" VLGoogleIAPv3,
// "amazon" VLAmazonIAP, "microsoft" VLWindowsPhoneIAP; in a debug build with the flag
// `dummystore`, VLDummyStore in their place, never in a release build), starts it under safeCall,
// loads the store's product details, forwards purchase, subscription, restore and consume
// requests, turns the adapter's transactions into four notifications on the default centre,
// finishes every transaction with the store once, and logs revenue and "vl_iap_purchase" for
// every completed one. Loading the module loads the ledger and the catalogue and runs `init`;
// it stops with "ERROR : VLShopTransaction - VLStore not found!", "... - Multiple stores
// enabled!", "... - No stores enabled!" or "... - Failed to load store module!".
//
// Notifications (globals holding their signal names):
//   kNotificationTransactionComplete  "NotificationTransactionComplete"   store id
//   kNotificationTransactionCancelled "NotificationTransactionCancelled"  nothing
//   kNotificationLoadedOnlineProducts "NotificationLoadedOnlineProducts"  nothing
//   kNotificationTransactionLogged    "kNotificationTransactionLogged"    store id, restore flag
//
// A transaction by state: "purchased" and "restored" are announced as complete (a restore, or a
// purchase while `logAsRestore`, is logged as a restore: no revenue); "failed" on iOS or the
// Google store posts the cancellation 100 ms later and shows an alert (Google's error 7 the
// already-owned one, -1005 none, else the store's own text); "cancelled" or `isError` posts the
// cancellation at once; "consumed" turns the activity indicator off. Alert texts are the
// "VLShopTransaction ..." translation keys.
//
// Guards of this build: a completed transaction must pass the adapter's verification (a forged
// or unsigned one where the store signs is reported as an error hit, cancelled and not
// finished, so nothing is granted); one whose store id no catalogue product carries is
// announced (the front end reports it) but neither finished nor logged, so that a catalogue that
// learns the id can still grant it when the store hands it again; a transaction the store hands
// twice (same transaction id) is handled once. Product records without `productIdentifier` are
// skipped. A product load that is never answered holds `loadingOnlineProducts` only until the
// front end's wait for it expires (productsWaitExpired), and a purchase wait that expires tells
// the adapter (purchaseWaitExpired), so a silent store cannot lock the session.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/platform/AppStore.hpp"
#include "engine/platform/Deferred.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class StoreAdapter;

inline constexpr std::string_view kNotificationTransactionComplete = "NotificationTransactionComplete";
inline constexpr std::string_view kNotificationTransactionCancelled = "NotificationTransactionCancelled";
inline constexpr std::string_view kNotificationLoadedOnlineProducts = "NotificationLoadedOnlineProducts";
inline constexpr std::string_view kNotificationTransactionLogged = "kNotificationTransactionLogged";

// Google billing's error codes.
inline constexpr double kGoogleErrorAlreadyOwned = 7;
inline constexpr double kGoogleErrorUserCancelled = -1005;

// A store's price of one product.
struct PriceInfo {
    double price = 0;
    std::string currencyCode;
};

class VLShopTransaction : public ModuleObject {
public:
    static constexpr double kFailureDelayMs = 100;

    explicit VLShopTransaction(engine::App& app);
    ~VLShopTransaction() override;
    VL_BOUND(VLShopTransaction);

    // Chooses and starts the adapter (again after a refused request).
    void init();
    void loadOnlineProducts(const std::vector<std::string>& productIds);
    // Store id -> store product info; nothing before the first non-empty answer.
    const std::optional<std::map<std::string, engine::StoreProduct>>& getOnlineProductsList() const {
        return onlineProductList_;
    }
    void purchaseProductById(const std::string& productId, bool isSubscription = false);
    void restorePurchases();
    bool isIAPEnabled() const;
    void consumePurchase(const std::string& productId);
    void setLogAsRestore(bool isRestore) { logAsRestore_ = isRestore; }
    bool logAsRestore() const { return logAsRestore_; }
    std::optional<PriceInfo> getPriceInfo(const std::string& productId) const;

    // The front end's waits ran out.
    void productsWaitExpired();
    void purchaseWaitExpired();

    bool loadingOnlineProducts() const { return loadingOnlineProducts_; }
    const std::optional<std::string>& currentStore() const { return currentStore_; }
    StoreAdapter& adapter() const { return *adapter_; }

private:
    void transactionArrived(const engine::StoreTransaction& t);
    void productsArrived(const engine::ProductList& list);
    void completed(const engine::StoreTransaction& t, bool isRestore);
    void logCompleted(const std::string& productId, bool isRestore);
    void logRevenue(const std::string& productId);
    void refused(std::string_view messageKey);
    void alert(std::string_view title, std::string message);
    void post(std::string_view signal, const Args& payload = {});
    std::string t(std::string_view key) const;

    std::shared_ptr<StoreAdapter> adapter_;
    std::optional<std::string> currentStore_;
    bool loadingOnlineProducts_ = false;
    bool logAsRestore_ = false;
    std::optional<std::map<std::string, engine::StoreProduct>> onlineProductList_;
    std::set<std::string> handled_;  // transaction ids already handled this session
    engine::ScopedConnection transactions_;
    engine::ScopedConnection products_;
    engine::Deferred deferred_;
};

}  // namespace vl
