#pragma once
// VLDummyStore: the simulated store of debug builds. It can make purchases only when configVL's
// `debug` and the store flag `dummystore` were both set at load; in a release build it can make
// none and every member does nothing, and VLShopTransaction never chooses it there.
//
// Every answer comes from a one-shot timer of its extra delay plus a random 250 to 750 ms (the
// App's random source). init prints "WARNING: using VLDummyStore", forgets the products asked
// about and keeps the listener. loadProducts answers after 2000 ms more with a fake record for
// every id asked about since init ("Product '<id>'", "N/A", 12.34, "currency=BRL", "BRL",
// 12340000 micros, "R$ 12,34"), noting whether each id's catalogue product is consumable.
// purchase (exactly one id) sends the system event "applicationSuspend", asks with the alert
// "VLDummyStore" / "Confirm purchase for '<id>'" / "Buy", "Cancel", and on its close sends
// "applicationResume" and a "purchased" (Buy) or "cancelled" transaction with `date` and
// `originalJson` "{}". restore reports every non-consumable asked about as "restored".
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Deferred.hpp"
#include "vllibrary/VLStoreAdapter.hpp"

namespace vl {

class VLDummyStore : public StoreAdapter {
public:
    static constexpr double kProductsDelayMs = 2000;

    explicit VLDummyStore(engine::App& app);
    VL_BOUND(VLDummyStore);

    bool canMakePurchases() const override { return enabled_; }
    Value init(const std::string& storeName, engine::StoreTransactionListener listener) override;
    engine::Connection loadProducts(const std::vector<std::string>& productIds,
                                    engine::StoreProductsListener listener) override;
    void purchase(const std::vector<std::string>& productIds) override;
    void restore() override;

private:
    void later(double extraMs, std::function<void()> work);
    engine::StoreTransaction made(std::string state, const std::string& id) const;

    bool enabled_ = false;
    std::map<std::string, bool> asked_;  // store id -> its product is consumable
    engine::Deferred deferred_;
};

}  // namespace vl
