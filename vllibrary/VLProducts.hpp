#pragma once
// VLProducts: the product catalogue, also the globals VLProducts and (set by the library's
// start-up) VLProductManager. It turns the configuration module VLProductsConfig (product name
// to record) into products that know what they cost, what they give and whether the player owns
// them, and carries out the credit side of buying, selling back and refunding through the credit
// ledger. Purchases and sales are counted per product in the logical file "VLProductsFile.json"
// ({name: {purchaseCount, sellingCount}}), written on every count and on suspend and exit.
//
// A product is made once per name: every look-up of a name answers the same object, so callers
// compare products by identity. The catalogue shows nothing and talks to no store. Records read
// through the field schema of ProductRecord. A purchase that answers false lives in memory until
// the next save that works (suspend, exit, the next change). The dynamic face has the product
// methods on each product and the same functions on the module with the product first, where
// `quantityChargeCredit` answers false for the typed call's nothing.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// A credit and a quantity; the lists of a product move their credits in order. A quantity left
// out moves 1.
struct CreditAmount {
    std::string name;
    std::optional<double> quantity;
    static void schema(Schema<CreditAmount>& s);
};

// The configured fields of a product. An absent list means none; `chargeCredits` present but
// empty still makes the product one that credits can buy.
struct ProductRecord {
    std::vector<CreditAmount> purchaseCredits;
    std::vector<CreditAmount> extraCredits;
    std::optional<std::vector<CreditAmount>> chargeCredits;
    std::optional<std::string> productId;  // the store product id
    bool consumable = false;
    bool subscription = false;
    bool limitRestore = false;
    bool disableAnalytics = false;
    static void schema(Schema<ProductRecord>& s);
};

class Product : public Object {
public:
    Product(engine::App& app, std::string name, ProductRecord record);
    VL_BOUND(Product);
    std::string typeName() const override { return "product"; }

    // Every charge credit's balance reaches its quantity (false with no charge credits).
    bool hasEnoughChargedCredits() const;
    // Every purchase (extra) credit's balance reaches its quantity (true with none).
    bool hasPurchasedCredits() const;
    bool hasExtraCredits() const;
    // The quantity of the first charge credit of that name, 0 when there is none.
    double chargedCreditsOfType(const std::string& credit) const;
    // The quantity of the first purchase credit of that name, else of the first extra one, else 0.
    double purchasedCreditsOfType(const std::string& credit) const;
    // The quantity of the first charge credit of that name; nothing when there is none. Raises
    // when an earlier charge credit has no quantity.
    std::optional<double> quantityChargeCredit(const std::string& credit) const;
    // Owned: every purchase credit's balance is non-zero; with no purchase credits, bought once.
    virtual bool alreadyBoughtProduct() const;
    // A consumable: enough charge credits; otherwise also not owned yet.
    bool canBuyProductWithCredits() const;
    bool productIsIAP() const { return record.productId.has_value(); }
    bool productIsCreditPurchaseable() const { return record.chargeCredits.has_value(); }
    virtual double getPurchaseCount() const;
    void resetPurchaseCount();

    const std::vector<CreditAmount>& charges() const;
    // Every purchase credit's balance is non-zero (true with none).
    bool holdsEveryPurchaseCredit() const;

    std::string name;
    ProductRecord record;

protected:
    engine::App& app() const { return app_; }

private:
    engine::App& app_;
};
using ProductPtr = std::shared_ptr<Product>;

// What the dynamic face's quantityChargeCredit answers: the quantity, or false.
Value quantityChargeCreditValue(const Product& product, const std::string& credit);

// The record fields of a product, in the binding of every kind of product.
template <class P>
void bindProductFields(Binder<P>& b) {
    b.property("name", [](const P& p) { return p.name; })
        .property("productId", [](const P& p) { return p.record.productId; })
        .property("consumable", [](const P& p) { return p.record.consumable; })
        .property("subscription", [](const P& p) { return p.record.subscription; })
        .property("limitRestore", [](const P& p) { return p.record.limitRestore; })
        .property("disableAnalytics", [](const P& p) { return p.record.disableAnalytics; })
        .property("purchaseCredits", [](const P& p) { return toValue(p.record.purchaseCredits); })
        .property("extraCredits", [](const P& p) { return toValue(p.record.extraCredits); })
        .property("chargeCredits", [](const P& p) { return toValue(p.record.chargeCredits); });
}

class VLProducts : public ModuleObject {
public:
    static constexpr std::string_view kFileName = "VLProductsFile.json";

    // Makes the catalogue from the configuration, reads the counts and listens for suspend and exit.
    explicit VLProducts(engine::App& app);
    VL_BOUND(VLProducts);

    // The product of that name, or nothing (also for no name). Raises without a configuration.
    ProductPtr getProduct(const std::optional<std::string>& name) const;
    // The product whose store id is `productId`, or nothing.
    ProductPtr getProductForId(const std::string& productId) const;
    // The store ids of every product that has one, in catalogue order.
    std::vector<std::string> getIAPProductsList() const;
    bool hasNonConsumableIAP() const;
    // Puts the product into the catalogue under its name (in memory only), replacing one of that name.
    void addNewProduct(const ProductPtr& product);
    // A product made from a record that is no catalogue entry (its name from the record's `name`).
    ProductPtr addProductFunctions(const Value& record) const;

    // Charges (unless `fromIAP`), grants the purchase then the extra credits, counts the purchase
    // and writes the counts. True when every save of it landed; false tells the caller that the
    // purchase lives in memory only until the next save (reported by table persistence).
    bool buyProduct(const Product& product, bool fromIAP = false);
    // Gives the charge credits back and takes the purchase credits back; counts a sale. Same result.
    bool sellProduct(const Product& product);
    // As sellProduct, and also takes the extra credits back.
    bool refundProduct(const Product& product);
    void purchaseCreditsForProduct(const Product& product);
    void chargeCreditsForProduct(const Product& product);

    double getPurchaseCount(const std::string& product) const;
    double getSellingCount(const std::string& product) const;
    void resetPurchaseCount(const std::string& product);
    // Writes the counts now; false when they could not be saved.
    bool saveCounts();

private:
    void requireConfig(std::string_view operation) const;
    Value countRecord(const std::string& product);
    void bump(const std::string& product, std::string_view field);
    bool undo(const Product& product, bool extras);

    bool configured_ = false;
    std::vector<ProductPtr> catalogue_;  // configuration order, added products after
    Value counts_;                       // product name -> {purchaseCount, sellingCount}
    engine::ScopedConnection onSystem_;
};

}  // namespace vl
