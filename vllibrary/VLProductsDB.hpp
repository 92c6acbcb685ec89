#pragma once
// VLProductsDB: the product catalogue kept as rows of the table `product` of the library
// database "data.db" (VLDB), each product's purchase count in its own row. Loading the module
// sets the global VLProducts to it, in place of the file-backed catalogue (VLProducts.hpp), so a
// game uses one or the other. It offers the look-ups, the ownership and price checks and the
// purchase of that catalogue, but no selling, refunding or count reset. Beside the stored
// products stand temporary ones, kept in memory under their names.
//
// The table (made when missing): id INTEGER PRIMARY KEY; purchaseCredits, extraCredits,
// chargeCredits CHAR (JSON text of the credit lists, VLDB's "serializable"); productId, name CHAR;
// consumable, disableAnalytics CHAR ("true" / "false", VLDB's "bool"); purchaseCount INTEGER. An
// absent value is not written, so its column stays empty. Rows are read and written through the
// object model (engine/SqlObjects.hpp): bound values only.
//
// A product of this catalogue is owned exactly when every purchase credit's balance is non-zero,
// so one without purchase credits always is, bought or not (and so a non-consumable one can
// never be bought with credits). A look-up answers the temporary product of the name (or store
// id) first, else the stored row with the lowest id; every look-up of one row answers the same
// object. Where the rules leave it open: buying a temporary product counts the purchase on the
// product in memory only, like the product itself; when createDB ran more than once, the oldest
// of the rows sharing a name or store id answers.
//
// Every purchase is saved at once (suspend does nothing); on "applicationExit" the connection is
// closed. Failures of the database are error hits: a look-up then finds nothing, and a purchase
// lives in memory only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/SqlObjects.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLProducts.hpp"

namespace engine {
class App;
}

namespace vl {

class ProductsDB;

// A product of the database catalogue: a temporary product, or (StoredProduct) a stored row.
class DBProduct : public Product {
public:
    DBProduct(engine::App& app, std::string name, ProductRecord record, double purchaseCount = 0);
    VL_BOUND(DBProduct);
    std::string typeName() const override { return "VLProductDB"; }
    bool alreadyBoughtProduct() const override { return holdsEveryPurchaseCredit(); }
    double getPurchaseCount() const override { return purchaseCount; }

    double purchaseCount = 0;
};
using DBProductPtr = std::shared_ptr<DBProduct>;

class StoredProduct : public DBProduct {
public:
    StoredProduct(ProductsDB& catalogue, engine::sql::RowObject row);
    VL_BOUND(StoredProduct);
    // Writes the product's row (an update of the row it was read from); false when that failed.
    bool save();
    const engine::sql::RowObject& row() const { return row_; }

private:
    ProductsDB& catalogue_;
    engine::sql::RowObject row_;
};

class ProductsDB : public ModuleObject {
public:
    static constexpr std::string_view kTable = "product";

    // Declares the class, opens "data.db", makes the table when missing, sets the global
    // VLProducts and listens for exit.
    explicit ProductsDB(engine::App& app);
    VL_BOUND(ProductsDB);

    // The temporary product of that name, else the oldest row of that name; nothing for no name.
    DBProductPtr getProduct(const std::optional<std::string>& name);
    DBProductPtr getProductForId(const std::optional<std::string>& productId);
    // The store ids of the temporary products that have one, then those of the stored rows.
    virtual std::vector<std::string> getIAPProductsList();
    // Keeps a copy of the record (a product record, or a product) as the temporary product of
    // its `name`, replacing one of that name.
    void addNewProduct(const Value& product);
    // A product made from the record now (its methods see the record as it is at this call).
    DBProductPtr addProductFunctions(const Value& product) const;
    // A row for each entry of a catalogue map (name -> product record), count 0, in one
    // transaction; rows already there are not looked for. False when it failed (reported).
    bool createDB(const Value& productsTable);
    double getPurchaseCount(const Product& product) const { return product.getPurchaseCount(); }
    // Charges (unless `fromIAP`), grants the purchase then the extra credits, and counts the
    // purchase on the product, saving a stored product's row. False when the row was not saved.
    virtual bool buyProduct(DBProduct& product, bool fromIAP = false);
    void purchaseCreditsForProduct(const Product& product);
    void chargeCreditsForProduct(const Product& product);

    engine::sql::PersistentClass& productClass() { return class_; }

protected:
    // A catalogue over its own table (the earlier catalogue's columns).
    ProductsDB(engine::App& app, engine::sql::ClassSchema schema);
    // The store ids of the stored rows that have one, in the database's order.
    std::vector<std::string> storedIAPIds();
    // The objects of a temporary product and of a stored row (an earlier catalogue's own kinds).
    virtual DBProductPtr makeTemporary(std::string name, ProductRecord record, double purchaseCount) const;
    virtual std::shared_ptr<StoredProduct> makeStored(engine::sql::RowObject row);

private:
    friend class StoredProduct;
    DBProductPtr fromRow(std::optional<engine::sql::RowObject> row);
    DBProductPtr temporary(const std::function<bool(const DBProduct&)>& matches) const;
    void report(const std::string& what, const std::string& error);

    engine::sql::PersistentClass class_;
    std::vector<DBProductPtr> temporaries_;
    std::map<std::int64_t, std::shared_ptr<StoredProduct>> stored_;  // by row id: one object per row
    engine::ScopedConnection onSystem_;
};

}  // namespace vl
