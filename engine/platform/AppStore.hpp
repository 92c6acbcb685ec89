#pragma once
// engine::AppStore: the app-store purchase service, the contract every store adapter of the
// library fulfils:
//   canMakePurchases()                      read at every purchase and restore request
//   init(storeName, transactionListener)    the listener hears every store event, always on a
//                                           later frame than the request that caused it
//   loadProducts(ids, listener)             one later answer: products and invalid ids
//   purchase({id}) / purchaseSubscription({id})   exactly one id
//   restore()                               each restorable purchase arrives as "restored"
//   finishTransaction(transaction)          for every transaction received
//   consumePurchase(id)                     the store later reports "consumed"
// A malformed request (not exactly one id, say) is answered by a failed transaction with
// isError set, never by an exception.
//
// Both listeners may end with their owner, and the product answer with its connection
// (engine/Listener.hpp): a store never calls a listener whose owner is gone.
//
// A store that signs its transactions (signsTransactions()) puts the hex HMAC-SHA1 of the
// transaction's fields (storeSignature) under `signature`, with the App's store key; whoever
// grants a purchase checks it with the same key first.
//
// AppStore itself is the store of a headless run: it cannot make purchases, knows no product
// and answers a purchase with an error. DesktopStore (DesktopStore.hpp) asks the player with
// an alert; StoreDouble (StoreDouble.hpp) is scripted by tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Listener.hpp"
#include "engine/Value.hpp"
#include "engine/platform/Deferred.hpp"

namespace engine {

class App;

// Error types the library tells apart (the Google billing codes).
inline constexpr double kStoreErrorItemUnavailable = 4;
inline constexpr double kStoreErrorFailed = 6;
inline constexpr double kStoreErrorAlreadyOwned = 7;
inline constexpr double kStoreErrorNotOwned = 8;
inline constexpr double kStoreErrorUserCancelled = -1005;

struct StoreProduct {
    std::string productIdentifier;
    std::string title, description;
    std::optional<double> price;
    std::string localizedPrice;
    vl::Value priceAmountMicros;   // a number or a numeric text, as stores give it
    std::string priceCurrencyCode;
    std::string priceLocale;       // "en_US@currency=USD"
    // The product record; fields left empty are absent.
    vl::Value toValue() const;
    static void schema(vl::Schema<StoreProduct>& s);
    // A product priced at the stand-in stores' placeholder of 0.99 USD.
    static StoreProduct placeholder(std::string id, std::string title, std::string description);
};

struct StoreTransaction {
    std::string state;               // "purchased", "restored", "failed", "cancelled", "consumed"
    std::string productIdentifier;   // empty: the transaction carries no id
    bool isError = false;
    std::optional<double> errorType;
    std::string errorString;
    std::string identifier;          // the store's transaction id
    std::string signature;           // stores that sign: storeSignature(key, *this)
    vl::Value extra;                 // further fields of the store's own
    // {state, productIdentifier, isError, errorType, errorString, identifier, signature, ...extra}.
    vl::Value toValue() const;
    // {name="storeTransaction", transaction=toValue()}.
    vl::Value toEvent() const;
    // Reads a transaction record (what a caller hands back to finishTransaction): anything but
    // a record is an empty transaction; a field of the wrong kind is one warning at `where` and
    // keeps its default.
    static StoreTransaction fromValue(const vl::Value& record, const vl::Where& where);
    static void schema(vl::Schema<StoreTransaction>& s);
};

// The signature of a transaction under `key`: the lower-case hex HMAC-SHA1 of its state, store
// id and transaction id, each followed by a line feed.
std::string storeSignature(std::string_view key, const StoreTransaction& t);

struct ProductList {
    std::vector<StoreProduct> products;
    std::vector<std::string> unknownProducts;  // asked for, not known to the store
    // {name="products", products={...}, unknownProducts={...}}.
    vl::Value toEvent() const;
    static void schema(vl::Schema<ProductList>& s);
};

using StoreTransactionListener = Listener<void(const StoreTransaction&)>;
using StoreProductsListener = Listener<void(const ProductList&)>;

// Held by a shared pointer (its App slot): a store that waits for another service's answer
// (DesktopStore's alert) gives itself as that answer's owner.
class AppStore : public std::enable_shared_from_this<AppStore> {
public:
    explicit AppStore(App& app);
    virtual ~AppStore() = default;
    AppStore(const AppStore&) = delete;
    AppStore& operator=(const AppStore&) = delete;

    virtual bool canMakePurchases() const { return false; }
    // Remembers the listener (a second init replaces it); true when the store started.
    virtual bool init(const std::string& storeName, StoreTransactionListener listener);
    // The connection ends the request: its listener is not called.
    [[nodiscard]] virtual Connection loadProducts(const std::vector<std::string>& productIds,
                                                  StoreProductsListener listener);
    virtual void purchase(const std::vector<std::string>& productIds);
    virtual bool offersSubscriptions() const { return false; }
    virtual void purchaseSubscription(const std::vector<std::string>& productIds) { purchase(productIds); }
    virtual void restore();
    virtual void finishTransaction(const StoreTransaction& transaction);
    virtual bool offersConsume() const { return true; }
    virtual void consumePurchase(const std::string& productId);
    // Whether every transaction this store hands out carries its signature.
    virtual bool signsTransactions() const { return false; }

    const std::string& storeName() const { return storeName_; }

protected:
    // Hands `t` to the transaction listener after `delayMs` (0 = the next frame).
    void deliver(StoreTransaction t, double delayMs = 0);
    // The listener's connection: what loadProducts answers.
    Connection deliverProducts(StoreProductsListener listener, ProductList list, double delayMs = 0);
    // The failed transaction that answers a malformed request, or nothing when `ids` holds
    // exactly one id.
    static std::optional<StoreTransaction> refuseIds(const std::vector<std::string>& ids);
    static StoreTransaction failed(std::string productId, double errorType, std::string errorString);
    // Puts the signature under `key` on `t` (nothing for an empty key).
    static void sign(StoreTransaction& t, std::string_view key);

    App& app_;
    Deferred deferred_;
    std::string storeName_;
    StoreTransactionListener listener_;
};

}  // namespace engine
