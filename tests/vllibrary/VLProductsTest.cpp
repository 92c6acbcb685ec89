// The product catalogue over a configuration of its own: extra credits, refunds, ownership by
// count, added products, the charge quantities and a missing configuration.
#include <gtest/gtest.h>

#include "engine/Files.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using persistence_testing::Installation;
using vl::Value;
namespace lib = vl::modules;

// Builds one entry of a credit list for catalogue(). The tests hand that catalogue to the app as
// its configuration module through startWith, then buy, sell and refund its products and compare
// the balances, the counts and the saved count file with these quantities.
Value amount(const char* name, Value quantity) { return Value::record({{"name", name}, {"quantity", quantity}}); }

// gold is the currency; "bundle" grants a sword and extra gems for 30 gold; "badge" grants
// nothing and is owned once counted; "odd" has a charge entry without quantity before gold;
// "free" has an empty price list.
Value catalogue() {
    // "consumable" of "free" is a string on purpose, to show what a flag of the wrong type does,
    // and its empty chargeCredits table differs from having none at all.
    return Value::record({
        {"bundle", Value::record({{"purchaseCredits", Value::array({amount("sword", 1)})},
                                  {"extraCredits", Value::array({amount("gems", 5)})},
                                  {"chargeCredits", Value::array({amount("gold", 30)})}})},
        {"badge", Value::record({{"chargeCredits", Value::array({amount("gold", 1)})}, {"productId", "x.badge"}})},
        {"odd", Value::record({{"purchaseCredits", Value::array({amount("sword", 1)})},
                               {"chargeCredits", Value::array({Value::record({{"name", "silver"}}), amount("gold", 2)})}})},
        {"free", Value::record({{"purchaseCredits", Value::array({amount("sword", 1)})},
                                {"chargeCredits", Value::table()},
                                {"consumable", "yes"}})},
    });
}

// Starts a run on the given installation with `config` served as the products configuration.
// Calling it again with the same installation acts as a restart: the count file is kept, while the
// catalogue comes from the configuration anew.
std::unique_ptr<persistence_testing::Run> startWith(Installation& install, Value config, bool simulator = false) {
    auto run = install.start(simulator);
    // Capture begins before the test first asks for the catalogue, so that warnings given while
    // the configuration is read can be searched for later.
    run->app().console().capture();
    // A nil configuration installs no factory, which is how a test gets an app without the module.
    // The factory holds its own copy of the value, since it may run after this function has
    // returned.
    if (!config.isNil())
        run->app().modules().installFactory(lib::VLConfig::VLProductsConfig, [config](engine::App&) { return config; });
    return run;
}

// Selling and refunding both return the 30 gold and take the sword back; they differ only in the
// extra gems. The steps run on one product and one set of balances, so their order cannot be
// changed without changing the expected numbers.
TEST(VLProducts, ExtraCreditsStayOnASaleAndGoBackOnARefund) {
    Installation install;
    auto run = startWith(install, catalogue());
    auto& credits = run->app().get<vl::VLCredits>();
    auto& products = run->app().get<vl::VLProducts>();
    auto bundle = products.getProduct(std::string("bundle"));
    credits.setCredits("gold", 100);
    EXPECT_TRUE(bundle->hasEnoughChargedCredits());
    EXPECT_FALSE(bundle->hasPurchasedCredits());
    EXPECT_FALSE(bundle->hasExtraCredits());
    EXPECT_EQ(bundle->purchasedCreditsOfType("gems"), 5) << "found among the extra credits";
    EXPECT_EQ(bundle->chargedCreditsOfType("gold"), 30);
    EXPECT_EQ(bundle->chargedCreditsOfType("gems"), 0);

    // One action and the state expected after it: three balances, then the totals of purchases and
    // of sales. These are running totals, not differences from the step before.
    struct Step {
        const char* what;
        std::function<bool()> act;
        double gold, sword, gems, bought, sold;
    };
    // Gold starts at 100 and the price is 30, hence 70 after a purchase. Gems go 5, 5, 10, 5: the
    // sale keeps them, the second purchase adds five and the refund removes five. A refund raises
    // the selling count as a sale does, and no step lowers the purchase count. The last two steps
    // move credits without touching either count.
    const std::vector<Step> steps = {
        {"buy", [&] { return products.buyProduct(*bundle); }, 70, 1, 5, 1, 0},
        {"sell: the extra gems stay", [&] { return products.sellProduct(*bundle); }, 100, 0, 5, 1, 1},
        {"buy again", [&] { return products.buyProduct(*bundle); }, 70, 1, 10, 2, 1},
        {"refund: the extra gems go back too", [&] { return products.refundProduct(*bundle); }, 100, 0, 5, 2, 2},
        {"grant only", [&] { products.purchaseCreditsForProduct(*bundle); return true; }, 100, 1, 10, 2, 2},
        {"charge only", [&] { products.chargeCreditsForProduct(*bundle); return true; }, 70, 1, 10, 2, 2},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(s.act()) << s.what;
        EXPECT_EQ(credits.getCredits("gold"), s.gold) << s.what;
        EXPECT_EQ(credits.getCredits("sword"), s.sword) << s.what;
        EXPECT_EQ(credits.getCredits("gems"), s.gems) << s.what;
        EXPECT_EQ(products.getPurchaseCount("bundle"), s.bought) << s.what;
        EXPECT_EQ(products.getSellingCount("bundle"), s.sold) << s.what;
    }
    // Read from the file rather than from the catalogue, to show that the counts were saved along
    // with the steps and not only kept in memory.
    Value file = run->app().get<vl::VLTableToDisk>().read("VLProductsFile.json");
    EXPECT_EQ(file["bundle"]["purchaseCount"], Value(2));
    EXPECT_EQ(file["bundle"]["sellingCount"], Value(2));
    // The reset is written at once: the file read on the next line already has 0.
    bundle->resetPurchaseCount();
    EXPECT_EQ(run->app().get<vl::VLTableToDisk>().read("VLProductsFile.json")["bundle"]["purchaseCount"], Value(0));
}

// Ownership here follows the balances of the purchase credits, or the purchase count when a
// product has none. All parts of the test share one app, so the gold spent and the counts made
// early on still hold at the end.
TEST(VLProducts, OwnershipChargesAndTheCatalogueEdges) {
    Installation install;
    auto run = startWith(install, catalogue());
    auto& credits = run->app().get<vl::VLCredits>();
    auto& products = run->app().get<vl::VLProducts>();
    // A product without purchase credits is owned once its purchase is counted.
    auto badge = products.getProduct(std::string("badge"));
    EXPECT_FALSE(badge->alreadyBoughtProduct());
    // With nothing to look for the check holds trivially, so it says nothing about ownership:
    // alreadyBoughtProduct is still false at this point.
    EXPECT_TRUE(badge->hasPurchasedCredits()) << "true with no purchase credits";
    // Exactly the badge's price, so the purchase is allowed before it is counted and refused
    // after, when the badge is owned and the gold is gone.
    credits.setCredits("gold", 1);
    EXPECT_TRUE(badge->canBuyProductWithCredits());
    products.buyProduct(*badge);
    EXPECT_TRUE(badge->alreadyBoughtProduct());
    EXPECT_FALSE(badge->canBuyProductWithCredits());
    // A negative balance counts as owned.
    auto bundle = products.getProduct(std::string("bundle"));
    credits.setCredits("sword", -1);
    EXPECT_TRUE(bundle->alreadyBoughtProduct());
    // An empty price list still makes a product for credits, but never an affordable one.
    auto free = products.getProduct(std::string("free"));
    EXPECT_TRUE(free->productIsCreditPurchaseable());
    // An empty price list does not mean that the product costs nothing: the check for enough
    // credits fails when there is no entry to check.
    EXPECT_FALSE(free->hasEnoughChargedCredits());
    EXPECT_FALSE(free->record.consumable) << "a flag of the wrong kind keeps its default";
    EXPECT_TRUE(run->app().console().contains("field 'consumable' expected boolean, got string"));
    // A charge entry without a quantity before the one asked for stops the look-up.
    auto odd = products.getProduct(std::string("odd"));
    // The silver entry comes first and has no quantity, so the look-up throws there and never
    // reaches gold with its 2.
    EXPECT_EQ(testing_support::errorOf([&] { odd->quantityChargeCredit("gold"); }),
              "ERROR : VLProduct : quantityChargeCredits - no quantity found for a chargeCredit already defined");
    // Asking for silver itself matches the name before the missing quantity matters, so the result
    // is empty instead of an error.
    EXPECT_EQ(odd->quantityChargeCredit("silver"), std::nullopt);
    EXPECT_EQ(products.getIAPProductsList(), std::vector<std::string>{"x.badge"});
    EXPECT_EQ(products.getProductForId("x.badge"), badge);
    // The badge is what makes this true: it has a store id and is not marked consumable.
    EXPECT_TRUE(products.hasNonConsumableIAP());

    // An added product replaces the entry of its name in memory; its counts are saved.
    auto made = products.addProductFunctions(
        Value::record({{"name", "bundle"}, {"purchaseCredits", Value::array({amount("shield", 2)})}}));
    products.addNewProduct(made);
    EXPECT_EQ(products.getProduct(std::string("bundle")), made);
    // The added product has no price and grants 2 shields, so the purchase leaves the gold alone.
    // It is counted under the name "bundle", which it shares with the configured entry it
    // replaces.
    products.buyProduct(*made);
    EXPECT_EQ(credits.getCredits("shield"), 2);
    // The first run is still alive here, so the counts found by the second must have been saved
    // during the purchases and not at exit.
    auto next = startWith(install, catalogue());
    EXPECT_NE(next->app().get<vl::VLProducts>().getProduct(std::string("bundle")), nullptr);
    // Counts belong to the name. The configured bundle was never bought in this test, yet it takes
    // over the 1 from the added product it shares its name with.
    EXPECT_EQ(next->app().get<vl::VLProducts>().getPurchaseCount("bundle"), 1);
    EXPECT_EQ(next->app().get<vl::VLProducts>().getPurchaseCount("badge"), 1);
}

// The look-ups throw instead of returning nothing, and the message names the function called, so a
// missing configuration cannot be mistaken for an unknown product.
TEST(VLProducts, WithoutAConfigurationTheLookUpsStop) {
    Installation install;
    auto run = startWith(install, {});
    auto& products = run->app().get<vl::VLProducts>();
    EXPECT_EQ(testing_support::errorOf([&] { products.getProduct(std::string("a")); }),
              "ERROR : VLProduct : getProduct - VLProductsConfig not found!");
    EXPECT_EQ(testing_support::errorOf([&] { products.getIAPProductsList(); }),
              "ERROR : VLProduct : getIAPProductsList - VLProductsConfig not found!");
    EXPECT_EQ(testing_support::errorOf([&] { products.getProductForId("a"); }),
              "ERROR : VLProduct : getProductForId - VLProductsConfig not found!");
}

TEST(VLProducts, ADamagedCountFileIsKeptAsideAndCountingStartsAgain) {
    Installation install;
    // Cut off before its two closing braces, so it does not parse although the count of 4 can
    // still be read by eye.
    const std::string bytes = "{\"bundle\": {\"purchaseCount\": 4";
    // The directory and the file must exist before the app starts, so that the catalogue meets the
    // damaged file when it first reads its counts.
    engine::Files::makeDirectories(install.data());
    ASSERT_TRUE(engine::Files::writeAtomic(install.data() + "/VLProductsFile.json", bytes));
    auto run = startWith(install, catalogue(), true);
    auto& products = run->app().get<vl::VLProducts>();
    // The 4 is not rescued from the damaged text; the count starts from 0.
    EXPECT_EQ(products.getPurchaseCount("bundle"), 0);
    // The old content is kept byte for byte under a second name, so the new count file does not
    // overwrite it.
    EXPECT_EQ(engine::Files::read(install.data() + "/VLProductsFile.json.damaged").value_or(""), bytes);
    EXPECT_FALSE(run->hits.empty());
    products.buyProduct(*products.getProduct(std::string("bundle")));
    // A new run reads 0 + 1 = 1, which shows that a readable count file has taken the damaged
    // one's place.
    EXPECT_EQ(startWith(install, catalogue(), true)->app().get<vl::VLProducts>().getPurchaseCount("bundle"), 1);
}

}  // namespace
