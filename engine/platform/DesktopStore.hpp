#pragma once
// engine::DesktopStore: the app store of the desktop game. Every purchase asks the player with
// an alert titled "Desktop store" and the buttons "Buy", "Cancel" and "Fail"; a bought product
// is owned from then on, kept in the documents directory ("DesktopStore.json", written
// atomically; a damaged file is moved aside with a warning, what could be read of it stays
// owned). Buying an owned product fails with kStoreErrorAlreadyOwned; consuming one frees it
// ("consumed"); restore() reports every owned product as "restored". Product details are
// placeholders: title and id alike, 0.99 USD. Every transaction is signed with the App's store
// key (AppOptions::storeKey; without one the store signs nothing). The confirm alert's answer is the store's own
// (its owner): a store replaced in its slot meanwhile hears nothing of it.
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AppStore.hpp"

namespace engine {

class DesktopStore : public AppStore {
public:
    static constexpr const char* kFileName = "DesktopStore.json";
    static constexpr const char* kAlertTitle = "Desktop store";

    explicit DesktopStore(App& app);

    bool canMakePurchases() const override { return true; }
    bool init(const std::string& storeName, StoreTransactionListener listener) override;
    Connection loadProducts(const std::vector<std::string>& productIds, StoreProductsListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    bool offersSubscriptions() const override { return true; }
    void restore() override;
    void consumePurchase(const std::string& productId) override;
    bool signsTransactions() const override;

    bool owns(const std::string& id) const { return owned_.count(id) > 0; }

private:
    void load();
    void save();
    StoreTransaction made(std::string state, const std::string& id);
    std::set<std::string> owned_;
    int next_ = 1;
};

}  // namespace engine
