/*
 * Plays a store without any real payment, answering through the same listeners a real one would
 * use. loadProducts fills the map of known ids when its timer fires, and restore later reads that
 * map; purchase does not consult it. Transactions go to the listener handed to init, so init has
 * to come before purchase and restore.
 */
#include "vllibrary/VLDummyStore.hpp"

#include <ctime>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProducts.hpp"

namespace vl {

// The switch is read once here, so changing the configuration later does not turn an existing
// store on or off.
VLDummyStore::VLDummyStore(engine::App& app)
    : StoreAdapter(app), enabled_(configVL(app).debug && VLStore(app).dummystore), deferred_(app.runtime()) {}

void VLDummyStore::later(double extraMs, std::function<void()> work) {
    const double delay = extraMs + static_cast<double>(app().random().integer(250, 750));
    deferred_.after(delay, std::move(work));
}

engine::StoreTransaction VLDummyStore::made(std::string state, const std::string& id) const {
    engine::StoreTransaction t;
    t.state = std::move(state);
    t.productIdentifier = id;
    const std::time_t now = static_cast<std::time_t>(app().get<engine::WallClock>().now());
    char date[64] = {};
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(date, sizeof date, "%c", &parts);
    // The date is UTC text from the App's wall clock, formatted by the C library in the current
    // locale.
    t.extra = Value::record({{"date", std::string(date)}, {"originalJson", "{}"}});
    return t;
}

Value VLDummyStore::init(const std::string& storeName, engine::StoreTransactionListener listener) {
    if (!enabled_) return {};
    app().console().print("WARNING: using VLDummyStore");
    asked_.clear();
    StoreAdapter::init(storeName, std::move(listener));
    return {};
}

engine::Connection VLDummyStore::loadProducts(const std::vector<std::string>& productIds,
                                              engine::StoreProductsListener listener) {
    if (!enabled_) return {};
    // The ids and the listener are captured by value because the caller's arguments may be gone
    // when the timer fires.
    later(kProductsDelayMs, [this, productIds, listener] {
        auto& products = app().get<VLProducts>();
        for (const auto& id : productIds) {
            ProductPtr p = products.getProductForId(id);
            // An id missing from the catalogue counts as not consumable, so restore will report
            // it.
            asked_[id] = p && p->record.consumable;
        }
        engine::ProductList list;
        // Walks the whole map, not just this call's ids: after loading "b" and then "a", the
        // second answer lists both, in id order.
        for (const auto& [id, consumable] : asked_) {
            engine::StoreProduct p;
            p.productIdentifier = id;
            p.title = "Product '" + id + "'";
            p.description = "N/A";
            p.price = 12.34;
            p.priceLocale = "currency=BRL";
            p.priceCurrencyCode = "BRL";
            // The price in millionths: 12.34 * 1000000. Change it together with the price and the
            // localized text.
            p.priceAmountMicros = 12340000;
            p.localizedPrice = "R$ 12,34";
            list.products.push_back(std::move(p));
        }
        listener(list);
    });
    return listener.connection();
}

void VLDummyStore::purchase(const std::vector<std::string>& productIds) {
    if (!enabled_) return;
    // Thrown at once to the caller, before any timer is started or event sent.
    if (productIds.size() != 1)
        throw Error("ERROR : VLDummyStore : purchase - exactly one product id expected, got " +
                    std::to_string(productIds.size()));
    const std::string id = productIds[0];
    later(0, [this, id] {
        app().runtime().dispatchEvent(engine::SystemEvent{"applicationSuspend"});
        auto closed = [this, id](const engine::AlertAnswer& a) {
            app().runtime().dispatchEvent(engine::SystemEvent{"applicationResume"});
            // Button indexes start at 1, so 1 is "Buy"; closing the alert without a click ends as
            // "cancelled".
            listener_(made(a.clicked && a.index == 1 ? "purchased" : "cancelled", id));
        };
        app().get<engine::NativeUi>().showAlert("VLDummyStore", "Confirm purchase for '" + id + "'", {"Buy", "Cancel"},
                                                {weak_from_this(), closed});
    });
}

void VLDummyStore::restore() {
    if (!enabled_) return;
    later(0, [this] {
        // The map is read when the timer fires. A restore issued right after the first
        // loadProducts finds it empty, since it waits at most 750 ms and the products at least
        // 2250 ms.
        for (const auto& [id, consumable] : asked_)
            if (!consumable) listener_(made("restored", id));
    });
}

void VLDummyStore::bind(Binder<VLDummyStore>& b) { b.name("VLDummyStore").include<StoreAdapter>(); }

VL_REGISTER_MODULE(modules::VLDummyStore, moduleValue<VLDummyStore>);

}  // namespace vl
