// The first database catalogue, reached by its versioned name: its own table (no purchase
// count, a limitRestore column) read back across a restart, ownership where a consumable is
// never bought and the count is 1 or 0, the store id list without temporary products, a
// purchase refused when funds are short, and the plain name keeping the current catalogue.
#include <gtest/gtest.h>

#include "engine/Sqlite.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/old/VLProductsDB-v1.hpp"

namespace {

using persistence_testing::Installation;
using vl::Value;
using Ids = std::vector<std::string>;

// One line of a credit list: which credit and how much of it. The same shape serves what a product
// grants, what it costs and its extras.
Value amount(const char* name, double quantity) { return Value::record({{"name", name}, {"quantity", quantity}}); }
Value list(std::initializer_list<Value> items) { return Value::array(items); }

// A hero for coins or from the store, a coin pack from the store, a continue for coins, a
// badge that grants nothing and costs nothing.
Value catalogue() {
    // Each key becomes the product's name in the table. Fields left out take defaults: "hero"
    // gives no consumable flag and is stored as "false".
    return Value::record({
        {"hero", Value::record({{"purchaseCredits", list({amount("kCreditHero2", 1)})},
                                {"chargeCredits", list({amount("kCreditCoins", 200)})},
                                {"productId", "game.character.hero2"},
                                {"limitRestore", true}})},
        {"coins", Value::record({{"purchaseCredits", list({amount("kCreditCoins", 1000)})},
                                 {"extraCredits", list({amount("kCreditGems", 5)})},
                                 {"productId", "game.coin.pack1"},
                                 {"consumable", true}})},
        {"continue", Value::record({{"purchaseCredits", list({amount("kCreditContinue", 1)})},
                                    {"chargeCredits", list({amount("kCreditCoins", 50)})},
                                    {"productId", ""},
                                    {"consumable", true}})},
        {"badge", Value::record({})},
    });
}

TEST(VLProductsDBV1, OnlyTheVersionedNameLoadsItAndItBecomesTheGlobal) {
    testing_support::TestApp t;
    const Value legacy = vl::require(*t, "VLProductsDB-v1");
    ASSERT_TRUE(vl::objectOf<vl::ProductsDBV1>(legacy));
    // Requiring the module is enough to publish it as the global "VLProducts"; no further call is
    // needed.
    EXPECT_EQ(vl::global(*t, "VLProducts"), legacy);
    EXPECT_EQ(vl::objectOf<vl::ProductsDBV1>(vl::require(*t, vl::modules::old::VLProductsDB_v1)),
              vl::objectOf<vl::ProductsDBV1>(legacy));
    // A second app, so that nothing loaded or published by the first can decide what the plain
    // names give here.
    testing_support::TestApp other;
    EXPECT_FALSE(vl::objectOf<vl::ProductsDBV1>(vl::require(*other, vl::libModule(*other, vl::modules::VLProductsDB))));
    EXPECT_FALSE(vl::objectOf<vl::ProductsDBV1>(vl::require(*other, "VLProductsDB")));
}

TEST(VLProductsDBV1, ItsOwnTableIsReadBackAfterARestart) {
    Installation install;
    {
        // The run lives only in this block. It has to end before the file is opened directly
        // below, and the installation keeps the file for the second run.
        auto run = install.start();
        ASSERT_TRUE(run->app().get<vl::ProductsDBV1>().createDB(catalogue()));
    }
    auto db = engine::sql::Database::open(install.data() + "/data.db");
    ASSERT_TRUE(db);
    std::vector<std::string> columns;
    auto info = db->prepare("PRAGMA table_info(product)");
    for (const Value& c : info.rows()) columns.push_back(c.get("name").asString());
    EXPECT_EQ(columns, (Ids{"id", "purchaseCredits", "chargeCredits", "extraCredits", "consumable", "disableAnalytics",
                            "productId", "name", "limitRestore"}));
    auto hero = db->prepare("SELECT consumable, limitRestore, chargeCredits FROM product WHERE name = 'hero'");
    ASSERT_TRUE(hero.step());
    // Flags are stored as the words "true" and "false", not as numbers, so reading them back needs
    // a conversion, which the second run below checks.
    EXPECT_EQ(hero.columnText(0), "false");
    EXPECT_EQ(hero.columnText(1), "true");
    EXPECT_EQ(hero.column(2).type(), Value(std::string()).type()) << "lists are stored as JSON text";
    // The statements are let go before the database they were prepared on, and all of it before
    // the second run opens the same file.
    hero = {};
    info = {};
    db.reset();

    auto run = install.start();
    // createDB is not called in this run, so whatever is found here was read from the file.
    auto& catalogue = run->app().get<vl::ProductsDBV1>();
    auto coins = catalogue.getProduct("coins");
    ASSERT_TRUE(coins);
    EXPECT_TRUE(coins->record.consumable) << "flags read back as booleans";
    EXPECT_EQ(coins->purchasedCreditsOfType("kCreditGems"), 5) << "and credit lists as lists";
    EXPECT_TRUE(catalogue.getProduct("hero")->record.limitRestore);
}

TEST(VLProductsDBV1, AConsumableIsNeverBoughtAndTheCountFollowsOwnership) {
    testing_support::TestApp t;
    auto& db = t->get<vl::ProductsDBV1>();
    auto& credits = t->get<vl::VLCredits>();
    ASSERT_TRUE(db.createDB(catalogue()));
    auto coins = db.getProduct("coins");
    // The true marks a purchase from the store, which grants without charging. Both lists are paid
    // out: 1000 coins from purchaseCredits and 5 gems from extraCredits.
    EXPECT_TRUE(db.buyProduct(*coins, true));
    EXPECT_EQ(credits.getCredits("kCreditCoins"), 1000);
    EXPECT_EQ(credits.getCredits("kCreditGems"), 5) << "the extra credits too";
    // The player now holds the very 1000 coins the pack grants, which would count as owned for a
    // product that is not consumable.
    EXPECT_FALSE(coins->alreadyBoughtProduct()) << "a consumable, whatever the balances";
    EXPECT_EQ(coins->getPurchaseCount(), 0);

    auto hero = db.getProduct("hero");
    EXPECT_FALSE(hero->alreadyBoughtProduct());
    EXPECT_EQ(hero->getPurchaseCount(), 0);
    // Ownership is worked out from the balance and not from a record of purchases, so setting the
    // credit directly makes the hero bought, with a count of 1.
    credits.setCredits("kCreditHero2", 1);  // however it was obtained
    EXPECT_TRUE(hero->alreadyBoughtProduct());
    EXPECT_EQ(hero->getPurchaseCount(), 1);
    // The player has 1000 coins and the hero costs 200, so the refusal comes from owning it
    // already and not from a lack of funds.
    EXPECT_FALSE(hero->canBuyProductWithCredits());
    EXPECT_TRUE(db.getProduct("badge")->alreadyBoughtProduct()) << "nothing to hold: bought";

    // A temporary product of the same rules; its methods see the record as it was added.
    Value record = Value::record({{"name", "hero"}, {"purchaseCredits", list({amount("kCreditVip", 1)})}});
    db.addNewProduct(record);
    auto temporary = db.getProduct("hero");
    // The stored hero is owned at this point, but the temporary one grants "kCreditVip", of which
    // there is none. The false therefore shows which of the two was found.
    EXPECT_FALSE(temporary->alreadyBoughtProduct()) << "the temporary product shadows the row";
    EXPECT_EQ(temporary->getPurchaseCount(), 0);
}

TEST(VLProductsDBV1, TheStoreIdListHoldsOnlyStoredRowsWithAnId) {
    testing_support::TestApp t;
    auto& db = t->get<vl::ProductsDBV1>();
    ASSERT_TRUE(db.createDB(catalogue()));
    db.addNewProduct(Value::record({{"name", "gift"}, {"productId", "game.gift"}}));
    // The temporary gift has an id too and is still left out, so this list can be shorter than the
    // set of ids that getProductForId knows.
    EXPECT_EQ(db.getIAPProductsList(), (Ids{"game.character.hero2", "game.coin.pack1"}));
    EXPECT_EQ(db.getProductForId("game.gift")->name, "gift") << "a temporary product is still found by its id";
}

TEST(VLProductsDBV1, APurchaseForCreditsChecksTheFunds) {
    testing_support::TestApp t;
    Value module = vl::require(*t, "VLProductsDB-v1");
    auto& credits = t->get<vl::VLCredits>();
    module.get("createDB").call({catalogue()});
    const Value hero = module.get("getProduct").call({"hero"});
    // 50 short of the hero's price of 200. The purchase must change neither balance, so a refused
    // call leaves nothing half done.
    credits.setCredits("kCreditCoins", 150);
    (void)t->console().take();
    module.get("buyProduct").call({hero});
    EXPECT_EQ(credits.getCredits("kCreditCoins"), 150) << "nothing charged";
    EXPECT_EQ(credits.getCredits("kCreditHero2"), 0) << "nothing granted";
    // Compared as a whole list, so the warning must be the only line; that is why the console is
    // emptied just before the purchase.
    EXPECT_EQ(t->console().take(), std::vector<std::string>{"WARNING : VLProductsDB-v1 : buyProduct - not enough credits to buy the product 'hero'"});
    // 250 less the price of 200 leaves the 50 expected below.
    credits.setCredits("kCreditCoins", 250);
    module.get("buyProduct").call({hero});
    EXPECT_EQ(credits.getCredits("kCreditCoins"), 50);
    EXPECT_EQ(credits.getCredits("kCreditHero2"), 1);
    EXPECT_EQ(module.get("getPurchaseCount").call({hero}), Value(1));
    // Takes the hero away again so that the next purchase has something to grant. The remaining 50
    // coins would not cover the price, so its success shows that a store purchase skips the check
    // of funds.
    credits.setCredits("kCreditHero2", 0);
    module.get("buyProduct").call({hero, true});
    EXPECT_EQ(credits.getCredits("kCreditCoins"), 50) << "from the store: granted without charging";
    EXPECT_EQ(credits.getCredits("kCreditHero2"), 1);
}

}  // namespace
