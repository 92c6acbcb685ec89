/*
 * Turns a configuration table into Product objects and moves credits when one is bought, sold back
 * or refunded. Products store no balance or count: they answer from the credit ledger and from a
 * count table that the catalogue keeps by product name. A purchase runs from buyProduct through
 * the charge and grant lists to the ledger, then bump raises the count and saveCounts writes the
 * table to disk. buyProduct does not ask whether the product is affordable or owned, so that
 * question belongs to the caller, through canBuyProductWithCredits. Selling and refunding share
 * undo, which runs the credit moves the other way.
 */
#include "vllibrary/VLProducts.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
// The pointer refers into the list itself, so it holds only while that list is alive and
// unchanged. With duplicate names the earliest entry wins.
const CreditAmount* firstOf(const std::vector<CreditAmount>& list, const std::string& credit) {
    auto it = std::find_if(list.begin(), list.end(), [&](const CreditAmount& c) { return c.name == credit; });
    return it == list.end() ? nullptr : &*it;
}

// Every credit of the list holds at least its quantity.
bool allHeld(VLCredits& credits, const std::vector<CreditAmount>& list) {
    // An entry without a quantity needs a balance of 1, and an empty list passes. Callers for whom
    // an empty list must fail have to test for that themselves, as hasEnoughChargedCredits does.
    return std::all_of(list.begin(), list.end(),
                       [&](const CreditAmount& c) { return credits.getCredits(c.name) >= c.quantity.value_or(1); });
}

// A missing quantity is handed on as missing, so the ledger applies its own default. Each entry is
// a separate ledger call, in list order.
void addAll(VLCredits& credits, const std::vector<CreditAmount>& list) {
    for (const auto& c : list) credits.addCredits(c.name, c.quantity);
}

void removeAll(VLCredits& credits, const std::vector<CreditAmount>& list) {
    for (const auto& c : list) credits.removeCredits(c.name, c.quantity);
}
}  // namespace

// A quantity of 0 stays the number 0, so a script can tell it from false, which stands for no
// quantity.
Value quantityChargeCreditValue(const Product& p, const std::string& credit) {
    auto q = p.quantityChargeCredit(credit);
    return q ? Value(*q) : Value(false);
}

void CreditAmount::schema(Schema<CreditAmount>& s) {
    s.field("name", &CreditAmount::name).field("quantity", &CreditAmount::quantity);
}

// StoredProduct in VLProductsDB.cpp reads its database rows through this same schema, so these
// keys have to agree with the column names there as well as with the configuration.
void ProductRecord::schema(Schema<ProductRecord>& s) {
    using R = ProductRecord;
    s.field("purchaseCredits", &R::purchaseCredits)
        .field("extraCredits", &R::extraCredits)
        .field("chargeCredits", &R::chargeCredits)
        .field("productId", &R::productId)
        .field("consumable", &R::consumable)
        .field("subscription", &R::subscription)
        .field("limitRestore", &R::limitRestore)
        .field("disableAnalytics", &R::disableAnalytics);
}

// ---- products ----

Product::Product(engine::App& app, std::string name, ProductRecord record)
    : name(std::move(name)), record(std::move(record)), app_(app) {}

// The shared empty list lets this return a reference even when the record has no charge list, so
// callers can loop without testing the optional. Absent and empty look alike here;
// productIsCreditPurchaseable tells them apart by looking at the optional itself.
const std::vector<CreditAmount>& Product::charges() const {
    static const std::vector<CreditAmount> none;
    return record.chargeCredits ? *record.chargeCredits : none;
}

bool Product::hasEnoughChargedCredits() const {
    // The emptiness test has to stand beside allHeld, which is true for an empty list; without it
    // a product with no charge credits would pass as affordable.
    return !charges().empty() && allHeld(app_.get<VLCredits>(), charges());
}

bool Product::hasPurchasedCredits() const { return allHeld(app_.get<VLCredits>(), record.purchaseCredits); }

bool Product::hasExtraCredits() const { return allHeld(app_.get<VLCredits>(), record.extraCredits); }

double Product::chargedCreditsOfType(const std::string& credit) const {
    const CreditAmount* c = firstOf(charges(), credit);
    return c ? c->quantity.value_or(0) : 0;
}

double Product::purchasedCreditsOfType(const std::string& credit) const {
    const CreditAmount* c = firstOf(record.purchaseCredits, credit);
    // The extra credits are consulted only when no purchase credit has the name, and the two are
    // not added up: 100 gold as purchase credit and 20 gold as extra give 100.
    if (!c) c = firstOf(record.extraCredits, credit);
    return c ? c->quantity.value_or(0) : 0;
}

std::optional<double> Product::quantityChargeCredit(const std::string& credit) const {
    for (const auto& c : charges()) {
        // The name is compared before the check for a missing quantity, so the entry asked for may
        // itself lack one and yields nothing. With the list {gold without quantity, gem 5}, asking
        // for gold returns nothing, while asking for gem raises at the gold entry. Entries with an
        // empty name do not raise.
        if (c.name == credit) return c.quantity;
        if (!c.name.empty() && !c.quantity)
            throw Error("ERROR : VLProduct : quantityChargeCredits - no quantity found for a chargeCredit already defined");
    }
    return std::nullopt;
}

bool Product::holdsEveryPurchaseCredit() const {
    auto& credits = app_.get<VLCredits>();
    // Tests for a balance other than 0, not for the full quantity as hasPurchasedCredits does. A
    // player who was granted 100 coins and has spent 60 still counts as holding them.
    return std::all_of(record.purchaseCredits.begin(), record.purchaseCredits.end(),
                       [&](const CreditAmount& c) { return credits.getCredits(c.name) != 0; });
}

bool Product::alreadyBoughtProduct() const {
    // Without purchase credits holdsEveryPurchaseCredit would be true for everyone, so the
    // purchase count decides instead. getPurchaseCount is virtual, which lets a product kind with
    // its own counter answer here.
    if (record.purchaseCredits.empty()) return getPurchaseCount() > 0;
    return holdsEveryPurchaseCredit();
}

bool Product::canBuyProductWithCredits() const {
    // Consumables skip the ownership test so that they can be bought again while an earlier
    // purchase is still in the ledger.
    if (record.consumable) return hasEnoughChargedCredits();
    return !alreadyBoughtProduct() && hasEnoughChargedCredits();
}

// The count lives in the catalogue under the product's name, not in the object, so two Product
// objects of one name share it.
double Product::getPurchaseCount() const { return app_.get<VLProducts>().getPurchaseCount(name); }

void Product::resetPurchaseCount() { app_.get<VLProducts>().resetPurchaseCount(name); }

void Product::bind(Binder<Product>& b) {
    using P = Product;
    b.name("VLProduct");
    bindProductFields(b);
    b.method("hasEnoughChargedCredits", &P::hasEnoughChargedCredits)
        .method("hasPurchasedCredits", &P::hasPurchasedCredits)
        .method("hasExtraCredits", &P::hasExtraCredits)
        .method("chargedCreditsOfType", &P::chargedCreditsOfType)
        .method("purchasedCreditsOfType", &P::purchasedCreditsOfType)
        .method("quantityChargeCredit", &quantityChargeCreditValue)
        .method("alreadyBoughtProduct", &P::alreadyBoughtProduct)
        .method("canBuyProductWithCredits", &P::canBuyProductWithCredits)
        .method("productIsIAP", &P::productIsIAP)
        .method("productIsCreditPurchaseable", &P::productIsCreditPurchaseable)
        .method("getPurchaseCount", &P::getPurchaseCount)
        .method("resetPurchaseCount", &P::resetPurchaseCount);
}

// ---- the catalogue ----

VLProducts::VLProducts(engine::App& app) : ModuleObject(app) {
    app.get<VLCredits>();
    Value config = require(app, configModule(app, modules::VLConfig::VLProductsConfig));
    // A missing configuration does not stop construction. The flag makes the three look-ups raise
    // later through requireConfig, while the counts and the credit operations work without it.
    configured_ = config.isTable();
    if (configured_) {
        Where where{&app.console(), "VLProduct", "VLProductsConfig"};
        // Entries whose key is not a string have no product name and are skipped. Each product is
        // created here once, and look-ups hand out this same pointer.
        for (const auto& [name, entry] : config.asTable()->entries())
            if (name.isString())
                catalogue_.push_back(std::make_shared<Product>(app, name.asString(),
                                                               fromValue<ProductRecord>(entry, where)));
    }
    counts_ = app.get<VLTableToDisk>().read(std::string(kFileName));
    // A missing or unusable file leaves an empty table, so the count methods can read and write
    // counts_ without checking it. This comes before the event handler is connected, so a suspend
    // cannot save an unset value.
    if (!counts_.isTable()) counts_ = Value::table();
    // The handler captures this, so the connection is kept in a member and lives no longer than
    // the catalogue. Saving here also gives counts whose earlier write failed another chance to
    // reach the disk.
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationSuspend" || event.type == "applicationExit") saveCounts();
        return false;
    });
}

void VLProducts::requireConfig(std::string_view operation) const {
    if (!configured_)
        throw Error("ERROR : VLProduct : " + std::string(operation) + " - VLProductsConfig not found!");
}

ProductPtr VLProducts::getProduct(const std::optional<std::string>& name) const {
    // The configuration is checked before the name, so even a call without a name raises when
    // there is no configuration.
    requireConfig("getProduct");
    if (!name) return nullptr;
    for (const auto& p : catalogue_)
        if (p->name == *name) return p;
    return nullptr;
}

ProductPtr VLProducts::getProductForId(const std::string& productId) const {
    requireConfig("getProductForId");
    for (const auto& p : catalogue_)
        if (p->record.productId == productId) return p;
    return nullptr;
}

std::vector<std::string> VLProducts::getIAPProductsList() const {
    requireConfig("getIAPProductsList");
    std::vector<std::string> ids;
    for (const auto& p : catalogue_)
        if (p->record.productId) ids.push_back(*p->record.productId);
    return ids;
}

bool VLProducts::hasNonConsumableIAP() const {
    // Unlike the look-ups this does not raise without a configuration; it then looks at whatever
    // addNewProduct has put in.
    return std::any_of(catalogue_.begin(), catalogue_.end(),
                       [](const ProductPtr& p) { return p->record.productId && !p->record.consumable; });
}

void VLProducts::addNewProduct(const ProductPtr& product) {
    if (!product) return;
    // A replacement takes the slot of the old product, so the catalogue order is kept. Callers
    // that hold the old object keep it, and since counts go by name the new product takes over the
    // existing ones.
    auto it = std::find_if(catalogue_.begin(), catalogue_.end(),
                           [&](const ProductPtr& p) { return p->name == product->name; });
    if (it != catalogue_.end())
        *it = product;
    else
        catalogue_.push_back(product);
}

ProductPtr VLProducts::addProductFunctions(const Value& record) const {
    Where where{&app().console(), "VLProduct", "addProductFunctions"};
    // Each call makes a new object, so its results cannot be compared by identity with catalogue
    // products. A record without a name gets the empty name.
    return std::make_shared<Product>(app(), record.get("name").stringOr(""), fromValue<ProductRecord>(record, where));
}

Value VLProducts::countRecord(const std::string& product) {
    // Creates the record on first use. bump and resetPurchaseCount write into the returned Value
    // without storing it back, so they rely on it sharing its table with counts_ instead of being
    // a copy.
    Value entry = counts_.get(Value(product));
    if (!entry.isTable()) {
        entry = Value::table();
        counts_.set(Value(product), entry);
    }
    return entry;
}

void VLProducts::bump(const std::string& product, std::string_view field) {
    Value entry = countRecord(product);
    // A missing or non-numeric field counts as 0, so the first purchase of a product stores 1.
    entry.set(Value(field), entry.get(Value(field)).numberOr(0) + 1);
}

double VLProducts::getPurchaseCount(const std::string& product) const {
    // Reads past countRecord on purpose of effect: asking for a count adds no record to the table.
    return counts_.get(Value(product)).get("purchaseCount").numberOr(0);
}

double VLProducts::getSellingCount(const std::string& product) const {
    return counts_.get(Value(product)).get("sellingCount").numberOr(0);
}

void VLProducts::resetPurchaseCount(const std::string& product) {
    // The selling count stays as it is. For a product without purchase credits this also makes
    // alreadyBoughtProduct false again.
    countRecord(product).set("purchaseCount", 0);
    saveCounts();
}

bool VLProducts::saveCounts() { return app().get<VLTableToDisk>().write(counts_, std::string(kFileName)); }

void VLProducts::purchaseCreditsForProduct(const Product& product) {
    auto& credits = app().get<VLCredits>();
    addAll(credits, product.record.purchaseCredits);
    addAll(credits, product.record.extraCredits);
}

void VLProducts::chargeCreditsForProduct(const Product& product) {
    removeAll(app().get<VLCredits>(), product.charges());
}

bool VLProducts::buyProduct(const Product& product, bool fromIAP) {
    auto& credits = app().get<VLCredits>();
    // Must be read before the first ledger call, because success is judged by whether this number
    // has moved. If it is 2 here and 3 at the end, one ledger save failed and the answer is false,
    // although credits and count have changed in memory; nothing is rolled back.
    std::size_t failed = credits.failedSaves();
    if (!fromIAP) chargeCreditsForProduct(product);
    purchaseCreditsForProduct(product);
    bump(product.name, "purchaseCount");
    bool counted = saveCounts();
    return counted && credits.failedSaves() == failed;
}

bool VLProducts::undo(const Product& product, bool extras) {
    auto& credits = app().get<VLCredits>();
    std::size_t failed = credits.failedSaves();
    // For a product that costs 50 gold and gives 1 sword plus 5 gems as extras, selling returns 50
    // gold and takes the sword; refunding takes the 5 gems too. The purchase count is not lowered:
    // one purchase and one sale leave both counts at 1.
    addAll(credits, product.charges());
    removeAll(credits, product.record.purchaseCredits);
    if (extras) removeAll(credits, product.record.extraCredits);
    bump(product.name, "sellingCount");
    bool counted = saveCounts();
    return counted && credits.failedSaves() == failed;
}

bool VLProducts::sellProduct(const Product& product) { return undo(product, false); }

bool VLProducts::refundProduct(const Product& product) { return undo(product, true); }

void VLProducts::bind(Binder<VLProducts>& b) {
    using M = VLProducts;
    // The entries that take a product first forward to the product's own methods, so overrides in
    // derived products apply. When fromIAP is left out it is false, and the charge credits are
    // taken.
    b.name("VLProduct")
        .function("getProduct", &M::getProduct)
        .function("getProductForId", &M::getProductForId)
        .function("getIAPProductsList", &M::getIAPProductsList)
        .function("hasNonConsumableIAP", &M::hasNonConsumableIAP)
        .function("addNewProduct", &M::addNewProduct)
        .function("addProductFunctions", &M::addProductFunctions)
        .function("buyProduct", withDefaults([](M& m, const ProductPtr& p, bool fromIAP) { return m.buyProduct(*p, fromIAP); },
                                             false))
        .function("sellProduct", [](M& m, const ProductPtr& p) { return m.sellProduct(*p); })
        .function("refundProduct", [](M& m, const ProductPtr& p) { return m.refundProduct(*p); })
        .function("purchaseCreditsForProduct", [](M& m, const ProductPtr& p) { m.purchaseCreditsForProduct(*p); })
        .function("chargeCreditsForProduct", [](M& m, const ProductPtr& p) { m.chargeCreditsForProduct(*p); })
        .function("getPurchaseCount", [](const ProductPtr& p) { return p->getPurchaseCount(); })
        .function("resetPurchaseCount", [](const ProductPtr& p) { p->resetPurchaseCount(); })
        .function("productIsIAP", [](const ProductPtr& p) { return p->productIsIAP(); })
        .function("productIsCreditPurchaseable", [](const ProductPtr& p) { return p->productIsCreditPurchaseable(); })
        .function("canBuyProductWithCredits", [](const ProductPtr& p) { return p->canBuyProductWithCredits(); })
        .function("alreadyBoughtProduct", [](const ProductPtr& p) { return p->alreadyBoughtProduct(); })
        .function("hasEnoughChargedCredits", [](const ProductPtr& p) { return p->hasEnoughChargedCredits(); })
        .function("hasPurchasedCredits", [](const ProductPtr& p) { return p->hasPurchasedCredits(); })
        .function("hasExtraCredits", [](const ProductPtr& p) { return p->hasExtraCredits(); })
        .function("quantityChargeCredit",
                  [](const ProductPtr& p, const std::string& credit) { return quantityChargeCreditValue(*p, credit); })
        .function("purchasedCreditsOfType",
                  [](const ProductPtr& p, const std::string& credit) { return p->purchasedCreditsOfType(credit); });
}

VL_REGISTER_MODULE(modules::VLProducts, moduleValueAsGlobal<VLProducts>("VLProducts"));

}  // namespace vl
