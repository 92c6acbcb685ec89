/*
 * Gives the product catalogue an earlier table and an earlier rule of ownership. The constructor
 * hands the base class the table's schema, and the two make functions wrap temporary and stored
 * products in one template, which works out ownership from the credits held. A purchase tests the
 * funds, then charges, then grants.
 */
#include "vllibrary/old/VLProductsDB-v1.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

namespace {
engine::sql::ClassSchema firstFormSchema() {
    // An existing table is left as it is by IF NOT EXISTS, so a column added here would not reach
    // a database made earlier. The names in the list must match the columns of the statement.
    return {"Product",
            std::string(VLDB::fileName),
            "CREATE TABLE IF NOT EXISTS product (id INTEGER PRIMARY KEY, purchaseCredits CHAR, chargeCredits CHAR, "
            "extraCredits CHAR, consumable CHAR, disableAnalytics CHAR, productId CHAR, name CHAR, limitRestore CHAR)",
            {{"purchaseCredits", "serializable"},
             {"chargeCredits", "serializable"},
             {"extraCredits", "serializable"},
             {"consumable", "bool"},
             {"disableAnalytics", "bool"},
             {"productId", ""},
             {"name", ""},
             {"limitRestore", "bool"}}};
}

// The first form's ownership over a product of the current catalogue.
template <class Base>
class FirstFormProduct final : public Base {
public:
    using Base::Base;
    // Worked out afresh at each call, so a product can stop being bought when one of its purchase
    // credits is spent down to zero.
    bool alreadyBoughtProduct() const override { return !this->record.consumable && this->holdsEveryPurchaseCredit(); }
    double getPurchaseCount() const override { return alreadyBoughtProduct() ? 1 : 0; }
};
}  // namespace

ProductsDBV1::ProductsDBV1(engine::App& app) : ProductsDB(app, firstFormSchema()) {}

DBProductPtr ProductsDBV1::makeTemporary(std::string name, ProductRecord record, double purchaseCount) const {
    return std::make_shared<FirstFormProduct<DBProduct>>(app(), std::move(name), std::move(record), purchaseCount);
}

std::shared_ptr<StoredProduct> ProductsDBV1::makeStored(engine::sql::RowObject row) {
    return std::make_shared<FirstFormProduct<StoredProduct>>(*this, std::move(row));
}

bool ProductsDBV1::buyProduct(DBProduct& product, bool fromIAP) {
    // The refusal comes before any credit moves, so a false answer leaves the balances as they
    // were. A store purchase skips both this test and the charge.
    if (!fromIAP && product.productIsCreditPurchaseable() && !product.hasEnoughChargedCredits()) {
        app().console().print("WARNING : VLProductsDB-v1 : buyProduct - not enough credits to buy the product '" +
                              product.name + "'");
        return false;
    }
    if (!fromIAP) chargeCreditsForProduct(product);
    purchaseCreditsForProduct(product);
    return true;
}

void ProductsDBV1::bind(Binder<ProductsDBV1>& b) {
    b.name("VLProductsDB-v1").include<ProductsDB>();
}

VL_REGISTER_MODULE(modules::old::VLProductsDB_v1, moduleValueAsGlobal<ProductsDBV1>("VLProducts"));

}  // namespace vl
