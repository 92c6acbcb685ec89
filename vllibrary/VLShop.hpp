#pragma once
// VLShop: the purchase front end, also the global VLShop; the one way screens and modules buy,
// sell, refund and restore products. Loading it loads the ledger, the catalogue and
// VLShopTransaction, registers for the four transaction notifications and asks the store for
// the details of every store id of the catalogue. Outcomes arrive only as shop notifications on
// the default centre, each with the product (an object reference) as its payload:
//   kNotificationDidBuy              "ShopNotificationDidBuy"              bought with credits, or granted from the store
//   kNotificationDidNotBuy           "ShopNotificationDidNotBuy"           owned, short of credits, offer refused, time-out,
//                                                                          store failure (no payload after a store failure)
//   kNotificationProductNotAvailable "ShopNotificationProductNotAvailable" the not-available alert was closed
//   kNotificationWillBuyIAP          "ShopNotificationWillBuyIAP"          a store purchase request starts
//   kNotificationDidSell / kNotificationDidRefund                          sold back / refunded for credits
// The activity indicator goes off right before every did-not-buy and every not-available alert.
//
// buy: an owned non-consumable gets the already-owned alert and did-not-buy (also a forced store
// purchase); the store route when forced or when the product has no price list but a store id;
// else the credit route. Credit route: short of credits, the store offer alert for the product
// (or the product named by `offerIAP`) when it has a store id and the store is enabled, else the
// no-credits alert and did-not-buy; otherwise the catalogue charges and grants (ledger logging
// off around it), then did-buy and "vl_virtual_purchase". Store route: will-buy, the "Request" hit
// and "vl_iap_request", logging off; without the store's product list it waits up to 15000 ms
// for it (then not available) and retries once it arrives; with the id listed (or the flag
// bypassOnlineProducts) it asks for the purchase and waits up to 90000 ms (then did-not-buy; a
// later completion is still granted). Each wait shows the indicator unless told not to. A
// completion grants a consumable, a product never counted, or (unless it has limitRestore or
// the store is Microsoft's) a counted one again; a refused repeat prints "VLShop :: WARNING ::
// Purchasing non consumable item more than once" and posts did-not-buy. A consumable is then
// consumed with the store. restore runs at most once per 10000 ms of restore mode, with the
// indicator on and completions logged as restores.
//
// Alerts are native alerts with "VLShop ..." translation keys. Mended here: a completion whose
// store id no product carries sends the error hit "ERROR : VLShop : transactionComplete - product
// for id <id> not found!", turns the indicator off and posts did-not-buy, granting nothing (the
// store keeps the transaction); the waits' expiry also tells VLShopTransaction, so a store that
// never answers cannot lock product loading or purchases; a store that refuses a purchase at once
// starts no wait.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/platform/Deferred.hpp"
#include "vllibrary/VLProducts.hpp"

namespace engine {
class App;
}

namespace vl {

class VLShopTransaction;

inline constexpr std::string_view kNotificationDidBuy = "ShopNotificationDidBuy";
inline constexpr std::string_view kNotificationDidNotBuy = "ShopNotificationDidNotBuy";
inline constexpr std::string_view kNotificationProductNotAvailable = "ShopNotificationProductNotAvailable";
inline constexpr std::string_view kNotificationWillBuyIAP = "ShopNotificationWillBuyIAP";
inline constexpr std::string_view kNotificationDidSell = "ShopNotificationDidSell";
inline constexpr std::string_view kNotificationDidRefund = "ShopNotificationDidRefund";

class VLShop : public ModuleObject {
public:
    static constexpr double kLoadOnlineTimeoutTime = 15000;
    static constexpr double kPurchaseTimeoutTime = 90000;
    static constexpr double kRestoreTimeout = 10000;

    struct BuyOptions {
        bool isIAP = false;                   // the store route, whatever the price list
        std::optional<std::string> offerIAP{};  // the product offered from the store when short of credits
        std::optional<std::string> offerMSG{};  // the store offer alert's message
        bool dontBlockInterface = false;      // the store waits show no activity indicator
    };

    explicit VLShop(engine::App& app);
    VL_BOUND(VLShop);

    // Registers the transaction listeners (again, on a second call) and asks for the store's
    // product details.
    void init();
    // The product is held by the call (taken by value): a did-buy listener may replace whatever
    // the caller's product came from (a shop cell its next level's) before the call is done.
    void buy(ProductPtr product, const BuyOptions& options);
    void buy(ProductPtr product) { buy(std::move(product), BuyOptions{}); }
    void buyWithCredits(const ProductPtr& product, const std::optional<std::string>& offerIAP = std::nullopt,
                        const std::optional<std::string>& offerMSG = std::nullopt);
    void displayIAPOffer(const ProductPtr& product, const std::optional<std::string>& message = std::nullopt,
                         const std::optional<std::string>& title = std::nullopt);
    void displayCreditsOffer(const ProductPtr& product, const std::optional<std::string>& message = std::nullopt,
                             const std::optional<std::string>& title = std::nullopt,
                             const std::optional<std::string>& offerIAP = std::nullopt,
                             const std::optional<std::string>& offerMSG = std::nullopt);
    void restore();
    void unlockProduct(const ProductPtr& product);
    void sellWithCredits(const ProductPtr& product);
    void refundWithCredits(const ProductPtr& product);
    void logIAPPurchase(const std::string& productId, bool isRestore);
    // The store's localised price text of a store id; nothing before the product list (which is
    // then asked for), or when the list lacks the id or its price.
    std::optional<std::string> getLocalizedIAPPrice(const std::string& productId);
    std::optional<std::string> getLocalizedIAPPrice(const ProductPtr& product);
    // The store's price as a number (Apple: price; Google: micros / 1000000); nothing otherwise.
    std::optional<double> getLocalizedIAPPriceValue(const ProductPtr& product) const;

    bool restoreMode() const { return restoreMode_; }
    const ProductPtr& lastProduct() const { return lastProduct_; }
    bool waitingForProducts() const { return loadingTimer_.has_value(); }
    bool waitingForPurchase() const { return purchaseTimer_.has_value(); }

private:
    void storeRoute(const ProductPtr& product, bool dontBlockInterface);
    void creditRoute(const ProductPtr& product, const std::optional<std::string>& offerIAP,
                     const std::optional<std::string>& offerMSG);
    void transactionComplete(const std::string& productId);
    void transactionCancelled();
    void productsLoaded();
    void notAvailable(const ProductPtr& product);
    void didNotBuy(const ProductPtr& product);
    void simpleAlert(std::string_view title, std::string_view message);
    void offerAlert(const std::string& title, const std::string& message, std::function<void()> refuse,
                    std::function<void()> accept);
    void startWait(std::optional<engine::TimerId>& timer, double ms, bool dontBlockInterface, std::function<void()> expiry);
    void stopWait(std::optional<engine::TimerId>& timer);
    void post(std::string_view signal, const ProductPtr& product);
    void indicator(bool visible);
    std::string t(std::string_view key) const;
    VLShopTransaction& transaction() const;

    bool restoreMode_ = false;
    ProductPtr lastProduct_;
    std::optional<engine::TimerId> loadingTimer_;
    std::optional<engine::TimerId> purchaseTimer_;
    int cancellations_ = 0;  // cancellations heard, to tell one that answered a request at once
    std::vector<engine::ScopedConnection> listeners_;
    engine::Deferred deferred_;
};

}  // namespace vl
