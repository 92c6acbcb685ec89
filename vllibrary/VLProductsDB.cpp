/*
 * Keeps a product catalogue in an SQLite table, with a second list of temporary products that
 * exist in memory alone. A look-up tries the temporaries first and then queries the table; fromRow
 * turns a found row into one StoredProduct per row id and hands out that object from then on. Each
 * product carries its own purchase count, which buyProduct raises after moving the credits and,
 * for a stored product, writes back to its row. Database errors are reported through report and
 * show up as empty or false results. The connection is opened in the constructor and closed on
 * application exit, so the table is usable between those two points.
 */
#include "vllibrary/VLProductsDB.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Sqlite.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDiskCommon.hpp"

namespace vl {

namespace {
// The column names have to agree between the SQL text and the list below it, and with the keys
// that ProductRecord's schema reads. Because of IF NOT EXISTS, a table already on disk is left as
// it is: a column added here does not appear in an existing database.
engine::sql::ClassSchema productSchema() {
    return {"Product",
            std::string(VLDB::fileName),
            "CREATE TABLE IF NOT EXISTS product (id INTEGER PRIMARY KEY, purchaseCredits CHAR, extraCredits CHAR, "
            "chargeCredits CHAR, productId CHAR, consumable CHAR, disableAnalytics CHAR, name CHAR, purchaseCount INTEGER)",
            {{"purchaseCredits", "serializable"},
             {"extraCredits", "serializable"},
             {"chargeCredits", "serializable"},
             {"productId", ""},
             {"consumable", "bool"},
             {"disableAnalytics", "bool"},
             {"name", ""},
             {"purchaseCount", ""}}};
}

// The product record a row holds.
Value recordOf(const engine::sql::RowObject& row) {
    // Copies every column under its own name, which gives the row the shape of a configuration
    // record, so the same ProductRecord schema can read both.
    Value record = Value::table();
    for (const auto& [column, value] : row.values) record.set(Value(column), value);
    return record;
}
}  // namespace

// ---- products ----

DBProduct::DBProduct(engine::App& app, std::string name, ProductRecord record, double count)
    : Product(app, std::move(name), std::move(record)), purchaseCount(count) {}

void DBProduct::bind(Binder<DBProduct>& b) {
    using P = DBProduct;
    // The record fields come from the helper shared with Product, so both kinds of product show
    // the same ones; purchaseCount is added because here the count is a member of the product.
    b.name("VLProductDB");
    bindProductFields(b);
    b.property("purchaseCount", &P::purchaseCount)
        .method("alreadyBoughtProduct", &P::alreadyBoughtProduct)
        .method("purchasedCreditsOfType", &P::purchasedCreditsOfType)
        .method("chargedCreditsOfType", &P::chargedCreditsOfType)
        .method("hasEnoughChargedCredits", &P::hasEnoughChargedCredits)
        .method("canBuyProductWithCredits", &P::canBuyProductWithCredits)
        .method("productIsCreditPurchaseable", &P::productIsCreditPurchaseable)
        .method("productIsIAP", &P::productIsIAP)
        .method("quantityChargeCredit", &quantityChargeCreditValue);
}

// The base class is initialised before the members, so the row is read in full before it is moved
// into row_. The product keeps a reference to the catalogue and uses it in save, so the catalogue
// has to outlive it.
StoredProduct::StoredProduct(ProductsDB& catalogue, engine::sql::RowObject row)
    : DBProduct(catalogue.app(), row.get("name").stringOr(""),
                fromValue<ProductRecord>(recordOf(row), Where{&catalogue.app().console(), "VLProductsDB", "getProduct"}),
                row.get("purchaseCount").numberOr(0)),
      catalogue_(catalogue),
      row_(std::move(row)) {}

bool StoredProduct::save() {
    // row_ is what gets written, so the count must be copied into it first. Nothing else is copied
    // back: changes made to the record in memory do not reach the table.
    row_.set("purchaseCount", purchaseCount);
    std::string error;
    if (catalogue_.class_.save(row_, &error)) return true;
    catalogue_.report("could not save the product '" + name + "'", error);
    return false;
}

void StoredProduct::bind(Binder<StoredProduct>& b) {
    b.include<DBProduct>()
        .property("id", [](const StoredProduct& p) { return p.row_.key; })
        .method("save", &StoredProduct::save);
}

// ---- the catalogue ----

ProductsDB::ProductsDB(engine::App& app) : ProductsDB(app, productSchema()) {}

// The schema is a parameter, so a catalogue can be built on a different table; the queries and
// saves below all go through class_.
ProductsDB::ProductsDB(engine::App& app, engine::sql::ClassSchema schema)
    : ModuleObject(app), class_(objectModel(app), std::move(schema)) {
    app.get<VLCredits>();
    app.get<VLTableToDiskCommon>().openConnectionWithDirectory(class_, engine::Directory::Documents);
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        // Only exit closes the connection; suspend needs no work because buyProduct saves the row
        // at once. The call is written this->app() since plain app would name the constructor's
        // parameter, which the lambda does not capture.
        if (event.type == "applicationExit") this->app().get<VLTableToDiskCommon>().closeConnectionWithLog(class_);
        return false;
    });
}

void ProductsDB::report(const std::string& what, const std::string& error) {
    // Reporting does not raise, so each caller goes on to return its own empty or false result.
    sendErrorHit(app(), "VLProductsDB: " + what + ": " + error);
}

DBProductPtr ProductsDB::fromRow(std::optional<engine::sql::RowObject> row) {
    if (!row || !row->id) return nullptr;
    // known is a reference into the map, so the assignment below also stores the new product. When
    // the id is known already, the freshly read row is dropped and the object in memory wins,
    // including a count whose save failed. Looking a product up by name and by store id therefore
    // gives the same object.
    auto& known = stored_[*row->id];
    if (!known) known = makeStored(std::move(*row));
    return known;
}

DBProductPtr ProductsDB::makeTemporary(std::string name, ProductRecord record, double purchaseCount) const {
    return std::make_shared<DBProduct>(app(), std::move(name), std::move(record), purchaseCount);
}

std::shared_ptr<StoredProduct> ProductsDB::makeStored(engine::sql::RowObject row) {
    return std::make_shared<StoredProduct>(*this, std::move(row));
}

DBProductPtr ProductsDB::temporary(const std::function<bool(const DBProduct&)>& matches) const {
    auto it = std::find_if(temporaries_.begin(), temporaries_.end(), [&](const DBProductPtr& p) { return matches(*p); });
    return it == temporaries_.end() ? nullptr : *it;
}

DBProductPtr ProductsDB::getProduct(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    // A temporary product hides a stored one of the same name. Otherwise the table is queried on
    // each call, even for a product that is already in memory, because stored_ is keyed by row id
    // and not by name.
    if (auto p = temporary([&](const DBProduct& t) { return t.name == *name; })) return p;
    std::string error;
    auto row = class_.findFirst("name", Value(*name), &error);
    if (!error.empty()) report("could not look up the product '" + *name + "'", error);
    return fromRow(std::move(row));
}

DBProductPtr ProductsDB::getProductForId(const std::optional<std::string>& productId) {
    if (!productId) return nullptr;
    // Both sides are optionals, but productId is known to be set here, so a temporary without a
    // store id cannot match.
    if (auto p = temporary([&](const DBProduct& t) { return t.record.productId == productId; })) return p;
    std::string error;
    auto row = class_.findFirst("productId", Value(*productId), &error);
    if (!error.empty()) report("could not look up the store id '" + *productId + "'", error);
    return fromRow(std::move(row));
}

std::vector<std::string> ProductsDB::getIAPProductsList() {
    std::vector<std::string> ids;
    // Temporaries come first, then the stored rows. The lists are joined as they are, so an id
    // present in both appears twice.
    for (const auto& p : temporaries_)
        if (p->record.productId) ids.push_back(*p->record.productId);
    for (auto& id : storedIAPIds()) ids.push_back(std::move(id));
    return ids;
}

std::vector<std::string> ProductsDB::storedIAPIds() {
    std::vector<std::string> ids;
    std::string error;
    // Rows whose id is missing or an empty text are left out. The rows are read directly and not
    // passed through fromRow, so listing creates no product objects.
    for (const auto& row : class_.findAll(&error))
        if (Value id = row.get("productId"); id.isString() && !id.asString().empty()) ids.push_back(id.asString());
    if (!error.empty()) report("could not list the store ids", error);
    return ids;
}

DBProductPtr ProductsDB::addProductFunctions(const Value& product) const {
    // A product object is copied with its present count; anything else is read as a plain record.
    // The result is a separate temporary product even when a stored one is passed in, so purchases
    // made on the copy do not reach the original or its row.
    if (auto p = objectOf<Product>(product)) return makeTemporary(p->name, p->record, p->getPurchaseCount());
    Where where{&app().console(), "VLProductsDB", "addProductFunctions"};
    return makeTemporary(product.get("name").stringOr(""), fromValue<ProductRecord>(product, where),
                         product.get("purchaseCount").numberOr(0));
}

void ProductsDB::addNewProduct(const Value& product) {
    // What enters the list is a copy, so the caller's own object is not the one that getProduct
    // returns later. A temporary of the same name is replaced in its place.
    DBProductPtr copy = addProductFunctions(product);
    auto it = std::find_if(temporaries_.begin(), temporaries_.end(), [&](const DBProductPtr& p) { return p->name == copy->name; });
    if (it != temporaries_.end())
        *it = copy;
    else
        temporaries_.push_back(copy);
}

bool ProductsDB::createDB(const Value& productsTable) {
    // Anything but a table is turned down without a report, while a missing connection and a
    // failed save or commit are reported.
    if (!productsTable.isTable()) return false;
    engine::sql::Database* db = class_.connection();
    if (!db) {
        report("could not create the products", "not connected");
        return false;
    }
    Where where{&app().console(), "VLProductsDB", "createDB"};
    // Puts all the inserts under one commit, which is reached only if every save succeeded. If the
    // third of five products fails, the loop ends there and commit is not called.
    engine::sql::Transaction transaction(*db);
    std::string error;
    for (const auto& [name, entry] : productsTable.asTable()->entries()) {
        if (!name.isString()) continue;
        const ProductRecord p = fromValue<ProductRecord>(entry, where);
        engine::sql::RowObject row;
        row.set("name", name);
        row.set("purchaseCredits", toValue(p.purchaseCredits));
        row.set("extraCredits", toValue(p.extraCredits));
        row.set("chargeCredits", toValue(p.chargeCredits));
        row.set("productId", toValue(p.productId));
        row.set("consumable", p.consumable);
        row.set("disableAnalytics", p.disableAnalytics);
        row.set("limitRestore", p.limitRestore);  // each table stores the columns it has
        row.set("purchaseCount", 0);
        if (!class_.save(row, &error)) break;
    }
    // An empty error means each save worked, so a failure after that comes from commit itself, and
    // its text is then taken from the database for the report.
    if (error.empty() && transaction.commit()) return true;
    report("could not create the products", error.empty() ? db->errorMessage() : error);
    return false;
}

void ProductsDB::purchaseCreditsForProduct(const Product& product) {
    auto& credits = app().get<VLCredits>();
    // The loop runs over pointers because a braced list of the vectors themselves would copy both.
    // Purchase credits are granted before extra credits.
    for (const auto* list : {&product.record.purchaseCredits, &product.record.extraCredits})
        for (const auto& c : *list) credits.addCredits(c.name, c.quantity);
}

void ProductsDB::chargeCreditsForProduct(const Product& product) {
    auto& credits = app().get<VLCredits>();
    for (const auto& c : product.charges()) credits.removeCredits(c.name, c.quantity);
}

bool ProductsDB::buyProduct(DBProduct& product, bool fromIAP) {
    if (!fromIAP) chargeCreditsForProduct(product);
    purchaseCreditsForProduct(product);
    // The count rises before the save so that the row receives the new number, for example 3 after
    // 2. If the save fails the raised count stays in memory and goes out with the product's next
    // save.
    product.purchaseCount += 1;
    auto* stored = dynamic_cast<StoredProduct*>(&product);
    // A temporary product has no row, so its purchase answers true without a write. For a stored
    // one the answer tells whether the row was saved and says nothing about the ledger's own
    // saves.
    return !stored || stored->save();
}

void ProductsDB::bind(Binder<ProductsDB>& b) {
    using M = ProductsDB;
    using P = const DBProductPtr&;
    // The scripted buyProduct drops the result of the typed call, so a script does not learn of a
    // failed save from it. A missing fromIAP means false, and the charge credits are taken.
    b.name("VLProductsDB")
        .function("getProduct", &M::getProduct)
        .function("getProductForId", &M::getProductForId)
        .function("getIAPProductsList", &M::getIAPProductsList)
        .function("addNewProduct", &M::addNewProduct)
        .function("addProductFunctions", &M::addProductFunctions)
        .function("createDB", &M::createDB)
        .function("getPurchaseCount", [](P p) { return p ? p->getPurchaseCount() : 0.0; })
        .function("buyProduct", [](M& m, P p, std::optional<bool> fromIAP) { m.buyProduct(*p, fromIAP.value_or(false)); })
        .function("purchaseCreditsForProduct", [](M& m, P p) { m.purchaseCreditsForProduct(*p); })
        .function("chargeCreditsForProduct", [](M& m, P p) { m.chargeCreditsForProduct(*p); })
        .function("productIsIAP", [](P p) { return p->productIsIAP(); })
        .function("productIsCreditPurchaseable", [](P p) { return p->productIsCreditPurchaseable(); })
        .function("canBuyProductWithCredits", [](P p) { return p->canBuyProductWithCredits(); })
        .function("alreadyBoughtProduct", [](P p) { return p->alreadyBoughtProduct(); })
        .function("hasEnoughChargedCredits", [](P p) { return p->hasEnoughChargedCredits(); })
        .function("quantityChargeCredit", [](P p, const std::string& credit) { return quantityChargeCreditValue(*p, credit); })
        .function("purchasedCreditsOfType", [](P p, const std::string& credit) { return p->purchasedCreditsOfType(credit); });
}

// Registered with the same global name, VLProducts, as the module in VLProducts.cpp, so scripts
// that use the global can work with either catalogue through the functions both of them bind.
VL_REGISTER_MODULE(modules::VLProductsDB, moduleValueAsGlobal<ProductsDB>("VLProducts"));

}  // namespace vl
