#pragma once
// engine::StoreDouble: the scripted app store of tests. It keeps a catalogue (products, each
// consumable or not), remembers entitlements, records every call, and answers each request
// the way the test says: at once (the next frame), late, never, empty, without a given id,
// purchased, cancelled, failed with an error type, twice, or unsolicited.
//
// Unscripted answers behave as a store does: a purchase of a catalogue product is
// "purchased" (and owned afterwards); of a product already owned (a non-consumable, or a
// consumable not yet consumed) "failed" with kStoreErrorAlreadyOwned; of an unknown id
// "failed" with kStoreErrorItemUnavailable. restore() reports every owned non-consumable as
// "restored"; consumePurchase() of an owned product reports "consumed" and frees it, of one
// not owned "failed" with kStoreErrorNotOwned.
//
// Given a signing key (setSigningKey), the double signs every transaction it makes, as a store
// that signs does; an outcome made forgedSignature() carries a signature that does not match. An
// unsolicited transaction arrives exactly as given.
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AppStore.hpp"

namespace engine {

class StoreDouble : public AppStore {
public:
    // The scripted answer to one purchase or consume request.
    struct Outcome {
        enum class Kind { Success, Cancelled, Failed, Never };
        Kind kind = Kind::Success;
        double delayMs = 0;            // virtual clock; 0 = the next frame
        int deliveries = 1;            // 2: the same transaction arrives twice
        std::optional<double> errorType;
        std::string errorString;
        bool isError = false;
        std::optional<std::string> productIdentifier;  // replaces the id; "" = without an id
        bool forged = false;           // signed, but not with the store's key

        // "purchased" (or "consumed" for a consume request).
        static Outcome success() { return {}; }
        static Outcome cancelled() { return with(Kind::Cancelled); }
        static Outcome failed(double errorType, std::string errorString = "", bool isError = true) {
            Outcome o = with(Kind::Failed);
            o.errorType = errorType;
            o.errorString = std::move(errorString);
            o.isError = isError;
            return o;
        }
        static Outcome never() { return with(Kind::Never); }
        Outcome after(double ms) const { return copy([&](Outcome& o) { o.delayMs = ms; }); }
        Outcome twice() const { return copy([](Outcome& o) { o.deliveries = 2; }); }
        Outcome withId(std::string id) const { return copy([&](Outcome& o) { o.productIdentifier = id; }); }
        Outcome withoutId() const { return withId(""); }
        Outcome forgedSignature() const { return copy([](Outcome& o) { o.forged = true; }); }

    private:
        static Outcome with(Kind k) {
            Outcome o;
            o.kind = k;
            return o;
        }
        template <class F>
        Outcome copy(F f) const {
            Outcome o = *this;
            f(o);
            return o;
        }
    };

    // How loadProducts answers.
    enum class ProductsAnswer { Catalogue, Empty, Never };

    struct Call {
        std::string name;  // "init", "loadProducts", "purchase", "purchaseSubscription",
                           // "restore", "finishTransaction", "consumePurchase"
        vl::Value args;    // the call's arguments as a record
    };

    explicit StoreDouble(App& app);

    bool canMakePurchases() const override { return canMakePurchases_; }
    bool init(const std::string& storeName, StoreTransactionListener listener) override;
    Connection loadProducts(const std::vector<std::string>& productIds, StoreProductsListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    bool offersSubscriptions() const override { return subscriptions_; }
    void purchaseSubscription(const std::vector<std::string>& productIds) override;
    void restore() override;
    void finishTransaction(const StoreTransaction& transaction) override;
    bool offersConsume() const override { return consume_; }
    void consumePurchase(const std::string& productId) override;
    bool signsTransactions() const override { return !signingKey_.empty(); }

    // ---- scripting ----
    // Signs every transaction made from now on with `key` (empty: signs none).
    void setSigningKey(std::string key) { signingKey_ = std::move(key); }
    void setCanMakePurchases(bool can) { canMakePurchases_ = can; }
    void setOffersSubscriptions(bool offers) { subscriptions_ = offers; }
    void setOffersConsume(bool offers) { consume_ = offers; }
    void addProduct(StoreProduct product, bool consumable = false);
    // A product with plain fields: title "Product <id>", price 0.99, "USD".
    void addProduct(const std::string& id, bool consumable = false);
    void setProductsAnswer(ProductsAnswer answer, double delayMs = 0);
    // Leaves `id` out of product answers (it comes back as invalid).
    void omitProduct(const std::string& id) { omitted_.insert(id); }
    // The answer to the next purchase request (of any id), in order of scripting.
    void scriptPurchase(Outcome o) { purchases_.push_back(std::move(o)); }
    // The answer to the next purchase request of `id`; taken before the general ones.
    void scriptPurchase(const std::string& id, Outcome o) { purchasesById_[id].push_back(std::move(o)); }
    void scriptConsume(Outcome o) { consumes_.push_back(std::move(o)); }
    // restore() answers after `delayMs`, or never.
    void setRestoreAnswer(bool answers, double delayMs = 0) {
        restoreAnswers_ = answers;
        restoreDelay_ = delayMs;
    }
    // A transaction nobody asked for (a pending purchase completing), after `delayMs`.
    void deliverUnsolicited(StoreTransaction t, double delayMs = 0);
    void grant(const std::string& id) { owned_.insert(id); }
    void revoke(const std::string& id) { owned_.erase(id); }

    // ---- inspection ----
    bool owns(const std::string& id) const { return owned_.count(id) > 0; }
    std::vector<std::string> entitlements() const { return {owned_.begin(), owned_.end()}; }
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(const std::string& name) const;
    // Requests whose scripted answer was never.
    int unanswered() const { return unanswered_; }

private:
    void record(std::string name, vl::Value args) { calls_.push_back({std::move(name), std::move(args)}); }
    void buy(const std::string& call, const std::vector<std::string>& ids);
    std::optional<Outcome> take(const std::string& id);
    bool consumable(const std::string& id) const;
    StoreTransaction transaction(std::string state, const std::string& id, const Outcome& o);
    void send(StoreTransaction t, const Outcome& o, bool grantOnArrival);

    std::string signingKey_;
    bool canMakePurchases_ = true;
    bool subscriptions_ = true;
    bool consume_ = true;
    std::map<std::string, std::pair<StoreProduct, bool>> catalogue_;
    std::vector<std::string> catalogueOrder_;
    ProductsAnswer productsAnswer_ = ProductsAnswer::Catalogue;
    double productsDelay_ = 0;
    std::set<std::string> omitted_;
    std::deque<Outcome> purchases_;
    std::map<std::string, std::deque<Outcome>> purchasesById_;
    std::deque<Outcome> consumes_;
    bool restoreAnswers_ = true;
    double restoreDelay_ = 0;
    std::set<std::string> owned_;
    std::vector<Call> calls_;
    int unanswered_ = 0;
    int nextTransaction_ = 1;
};

}  // namespace engine
