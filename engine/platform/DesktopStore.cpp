/*
 * Plays the store with a set of owned ids, read from a file at construction and written back after
 * each change. A purchase passes the id checks, waits for the player's answer to an alert, and
 * ends as a transaction handed to deliver(). Restoring and consuming work on the same set.
 */
#include "engine/platform/DesktopStore.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/StandInFile.hpp"

namespace engine {

DesktopStore::DesktopStore(App& app) : AppStore(app) { load(); }

void DesktopStore::load() {
    auto doc = readStandInFile(app_, "DesktopStore", kFileName);
    if (!doc) return;
    vl::Value list = doc->get("entitlements");
    // Named keys beside the list also count as damage. With "a", 5, "b" in the list, a and b
    // become owned and the file is reported as damaged.
    bool whole = list.isTable() && list.asTable()->hashSize() == 0;
    if (list.isTable())
        for (const auto& v : list.asTable()->array()) {
            if (v.isString() && !v.asString().empty())
                owned_.insert(v.asString());
            else
                whole = false;
        }
    // What could be read is owned; the file itself is kept for whoever wants the rest.
    if (!whole) keepDamagedStandInFile(app_, "DesktopStore", kFileName, "not a list of entitlements");
}

// Writes the whole set each time. A failure is only printed, so the change still holds in memory
// for this run.
void DesktopStore::save() {
    vl::Value list = vl::Value::table();
    for (const auto& id : owned_) list.asTable()->push(id);
    vl::Value doc = vl::Value::table();
    doc.set("entitlements", list);
    std::string why;
    if (!writeStandInFile(app_, kFileName, doc, &why))
        app_.console().print("WARNING : DesktopStore : could not save the entitlements: " + why);
}

StoreTransaction DesktopStore::made(std::string state, const std::string& id) {
    StoreTransaction t;
    t.state = std::move(state);
    t.productIdentifier = id;
    t.identifier = "desktop-" + std::to_string(next_++);
    // Signing comes last because the signature covers the state, product id and transaction id set
    // above.
    sign(t, app_.options().storeKey);
    return t;
}

bool DesktopStore::signsTransactions() const { return !app_.options().storeKey.empty(); }

bool DesktopStore::init(const std::string& storeName, StoreTransactionListener listener) {
    AppStore::init(storeName, std::move(listener));
    return true;
}

Connection DesktopStore::loadProducts(const std::vector<std::string>& productIds, StoreProductsListener listener) {
    ProductList list;
    for (const auto& id : productIds) {
        // Every id that is not empty counts as a known product, so unknownProducts stays empty.
        if (id.empty()) continue;
        list.products.push_back(StoreProduct::placeholder(id, id, "Desktop store product"));
    }
    return deliverProducts(std::move(listener), std::move(list));
}

void DesktopStore::purchase(const std::vector<std::string>& productIds) {
    if (auto refused = refuseIds(productIds)) return deliver(*refused);
    const std::string id = productIds[0];
    if (owned_.count(id)) return deliver(failed(id, kStoreErrorAlreadyOwned, "Item already owned"));
    auto answer = [this, id](const AlertAnswer& a) {
        // Buttons count from 1 in the order given to showAlert: 1 buys and 3 fails. Button 2, or
        // an alert closed without a click, cancels.
        if (a.clicked && a.index == 1) {
            // Checked again because the id may have become owned while the alert was open, for
            // example through a second alert for the same id.
            if (owned_.count(id)) return deliver(failed(id, kStoreErrorAlreadyOwned, "Item already owned"));
            owned_.insert(id);
            save();
            deliver(made("purchased", id));
        } else if (a.clicked && a.index == 3) {
            deliver(failed(id, kStoreErrorFailed, "The desktop store failed the purchase."));
        } else {
            deliver(made("cancelled", id));
        }
    };
    // The weak pointer makes the store the owner of the answer, so an alert that outlives the
    // store does not call into it.
    app_.get<NativeUi>().showAlert(kAlertTitle, "Buy '" + id + "' for $0.99?", {"Buy", "Cancel", "Fail"},
                                   {weak_from_this(), answer});
}

void DesktopStore::restore() {
    // With nothing owned, no transaction is delivered at all.
    for (const auto& id : owned_) deliver(made("restored", id));
}

void DesktopStore::consumePurchase(const std::string& productId) {
    // erase returns 0 for an id that is not owned, and the file is then left alone. A consumed id
    // can be bought again.
    if (!owned_.erase(productId)) return deliver(failed(productId, kStoreErrorNotOwned, "Item not owned"));
    save();
    deliver(made("consumed", productId));
}

}  // namespace engine
