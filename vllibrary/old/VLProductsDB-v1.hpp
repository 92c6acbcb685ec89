#pragma once
// VLProductsDB-v1 ("vllibrary.old.VLProductsDB-v1", reached only by that versioned name): the
// first form of the database product catalogue, the current one (vllibrary/VLProductsDB.hpp)
// over the earlier table. Loading it sets the global VLProducts to it. What it keeps: the rows
// of "product" in "data.db" through the object model (bound values only), the temporary
// products in memory shadowing rows of their name, the look-ups, the price checks, granting and
// charging, the connection closed on "applicationExit". Where it differs:
// - the table holds no purchase count: id, purchaseCredits, extraCredits, chargeCredits (JSON
//   text), productId, name (text), consumable, disableAnalytics, limitRestore ("true"/"false");
// - a consumable product is never bought; any other is bought once every purchase credit has a
//   non-zero balance (at once when it has none), however those credits were obtained;
// - the purchase count is 1 for a bought product and 0 otherwise; nothing is counted or saved
//   by a purchase;
// - the store id list holds the stored rows' ids only (temporary products are not listed).
// A purchase that is not from the store is refused, with a warning and nothing charged or
// granted, when the balances do not cover a product's charge credits (the first form charged
// whatever the balances held).
#include <memory>
#include <string>
#include <vector>

#include "vllibrary/VLProductsDB.hpp"

namespace vl {

class ProductsDBV1 : public ProductsDB {
public:
    explicit ProductsDBV1(engine::App& app);
    VL_BOUND(ProductsDBV1);

    std::vector<std::string> getIAPProductsList() override { return storedIAPIds(); }
    // Charges (unless `fromIAP`) and grants; false, with nothing moved, when funds are short.
    bool buyProduct(DBProduct& product, bool fromIAP = false) override;

protected:
    DBProductPtr makeTemporary(std::string name, ProductRecord record, double purchaseCount) const override;
    std::shared_ptr<StoredProduct> makeStored(engine::sql::RowObject row) override;
};

}  // namespace vl
