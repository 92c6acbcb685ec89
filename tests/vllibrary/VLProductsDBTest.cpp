// The product database catalogue over "data.db": rows made by createDB and read back across a
// restart, buying with and without coins, ownership without purchase credits, temporary
// products shadowing rows, the store id list, createDB run twice, names that are no SQL, the
// connection closed at exit, and the module's face (the global VLProducts).
#include <gtest/gtest.h>

#include "engine/Events.hpp"
#include "engine/Runtime.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProductsDB.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using persistence_testing::Installation;
using testing_support::errorOf;
using vl::Value;
using Ids = std::vector<std::string>;

// Builds one entry of a credit list, the record of a name and a quantity that catalogue() places
// under purchaseCredits and chargeCredits. The tests load that catalogue into the database with
// createDB, and the balances, counts and look-ups they expect follow from the quantities given
// here.
Value amount(const char* name, Value quantity) { return Value::record({{"name", name}, {"quantity", quantity}}); }
// Keeps a credit list an array even when it holds one entry, which is the shape the products are
// given throughout.
Value list(std::initializer_list<Value> items) { return Value::array(items); }

// A hero for coins or from the store, a coin pack and the no-ads product from the store only,
// a continue for coins, and a badge that grants nothing.
Value catalogue() {
    // What a product lacks matters as much as what it has: without chargeCredits "coins" and
    // "noAds" cannot be had for credits, without a productId "continue" and "badge" are not store
    // products, and without purchaseCredits "badge" has nothing to be checked against for
    // ownership.
    return Value::record({
        {"hero", Value::record({{"purchaseCredits", list({amount("kCreditHero2", 100)})},
                                {"chargeCredits", list({amount("kCreditCoins", 200)})},
                                {"productId", "game.character.hero2"}})},
        {"coins", Value::record({{"purchaseCredits", list({amount("kCreditCoins", 1000)})},
                                 {"productId", "game.coin.pack1"},
                                 {"consumable", true}})},
        {"noAds", Value::record({{"purchaseCredits", list({amount("kCreditNoAds", 100)})}, {"productId", "game.removeads"}})},
        {"continue", Value::record({{"purchaseCredits", list({amount("kCreditContinue", 1)})},
                                    {"chargeCredits", list({amount("kCreditCoins", 50)})},
                                    {"consumable", true},
                                    {"disableAnalytics", true}})},
        {"badge", Value::record({{"chargeCredits", list({amount("kCreditCoins", 1)})}})},
    });
}

// The first run lives in an inner block so that it is gone before the second starts on the same
// installation. The second run never calls createDB, so what it finds can only come from the
// stored rows.
TEST(VLProductsDB, RowsOfTheCatalogueAreBoughtAndReadBackAfterARestart) {
    // Declared outside the block because both runs need the same stored data; a new installation
    // for the second run would start with an empty table.
    Installation install;
    {
        auto run = install.start();
        auto& db = run->app().get<vl::ProductsDB>();
        EXPECT_FALSE(db.getProduct("hero")) << "an empty table";
        ASSERT_TRUE(db.createDB(catalogue()));
        auto hero = db.getProduct("hero");
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero, db.getProduct("hero")) << "one object per row";
        EXPECT_EQ(hero->chargedCreditsOfType("kCreditCoins"), 200);
        EXPECT_EQ(hero->getPurchaseCount(), 0);
        EXPECT_TRUE(hero->productIsIAP());
        EXPECT_TRUE(hero->productIsCreditPurchaseable());
        auto& credits = run->app().get<vl::VLCredits>();
        // Exactly the hero's price, which tests the boundary: 200 coins are enough, and the
        // purchase leaves 200 - 200 = 0.
        credits.setCredits("kCreditCoins", 200);
        EXPECT_TRUE(hero->canBuyProductWithCredits());
        EXPECT_TRUE(db.buyProduct(*hero));
        EXPECT_EQ(credits.getCredits("kCreditCoins"), 0);
        EXPECT_EQ(credits.getCredits("kCreditHero2"), 100);
        EXPECT_TRUE(hero->alreadyBoughtProduct());
        // Two reasons hold here at once: the hero is owned and not consumable, and the balance is
        // down to 0.
        EXPECT_FALSE(hero->canBuyProductWithCredits());

        auto coins = db.getProductForId("game.coin.pack1");
        ASSERT_TRUE(coins);
        EXPECT_EQ(coins->name, "coins");
        EXPECT_FALSE(coins->productIsCreditPurchaseable()) << "store only";
        // With true as the second argument the purchase counts as made in the store: credits are
        // granted and no coins are asked for. Bought twice, the pack takes the balance from 0 to 2
        // x 1000 = 2000, since a consumable can be bought again.
        EXPECT_TRUE(db.buyProduct(*coins, true));
        EXPECT_TRUE(db.buyProduct(*coins, true));
        EXPECT_EQ(credits.getCredits("kCreditCoins"), 2000);
        // Failures of the database are reported as hits, so an empty list shows that the purchases
        // above were written without an error.
        EXPECT_TRUE(run->takeHits().empty());
    }
    auto run = install.start();
    auto& db = run->app().get<vl::ProductsDB>();
    auto hero = db.getProduct("hero");
    ASSERT_TRUE(hero);
    // One purchase for coins before the restart gives 1 here, and the two store purchases of the
    // pack give 2 below; both ways of buying are counted in the same place.
    EXPECT_EQ(hero->getPurchaseCount(), 1) << "the purchase count lives in the row";
    EXPECT_EQ(db.getProduct("coins")->getPurchaseCount(), 2);
    auto continues = db.getProduct("continue");
    EXPECT_TRUE(continues->record.consumable);
    EXPECT_TRUE(continues->record.disableAnalytics);
    EXPECT_FALSE(db.getProduct("hero")->record.disableAnalytics) << "false when absent";
    EXPECT_FALSE(continues->productIsIAP());
}

// Ownership is judged from the balances of the credits a product grants, not from its purchase
// count. The badge grants none and so is owned at once, while a consumable can be bought again
// whatever is owned.
TEST(VLProductsDB, OwnershipLooksOnlyAtThePurchaseCredits) {
    testing_support::TestApp t;
    auto& db = t->get<vl::ProductsDB>();
    ASSERT_TRUE(db.createDB(catalogue()));
    auto badge = db.getProduct("badge");
    EXPECT_TRUE(badge->alreadyBoughtProduct()) << "no purchase credits: always owned, bought or not";
    // Ten coins cover the badge's price of 1, so the refusal that follows comes from ownership and
    // not from the balance. The same ten are too few for "continue", which costs 50.
    t->get<vl::VLCredits>().setCredits("kCreditCoins", 10);
    EXPECT_FALSE(badge->canBuyProductWithCredits()) << "a non-consumable owned from the start";
    auto continues = db.getProduct("continue");
    EXPECT_FALSE(continues->canBuyProductWithCredits());
    t->get<vl::VLCredits>().setCredits("kCreditCoins", 50);
    EXPECT_TRUE(continues->canBuyProductWithCredits()) << "a consumable needs only its price";
    EXPECT_EQ(continues->quantityChargeCredit("kCreditCoins"), 50);
    // A credit that is not in the price list gives an empty result here, whereas
    // chargedCreditsOfType below gives 0 for it. Callers have to test the first before using it as
    // a number.
    EXPECT_FALSE(continues->quantityChargeCredit("kCreditGems"));
    EXPECT_EQ(continues->purchasedCreditsOfType("kCreditContinue"), 1);
    EXPECT_EQ(continues->chargedCreditsOfType("kCreditGems"), 0);
    // A charge entry without a quantity before the one asked for.
    db.addNewProduct(Value::record({{"name", "odd"},
                                    {"chargeCredits", list({Value::record({{"name", "kCreditSilver"}}), amount("kCreditCoins", 2)})}}));
    // The look-up goes through the entries in order and throws at kCreditSilver, which has no
    // quantity, before it reaches kCreditCoins with its 2. The order of the entries therefore
    // decides the outcome.
    EXPECT_EQ(errorOf([&] { (void)db.getProduct("odd")->quantityChargeCredit("kCreditCoins"); }),
              "ERROR : VLProduct : quantityChargeCredits - no quantity found for a chargeCredit already defined");
}

// Products added with addNewProduct are looked up before the rows, by name and by store id alike.
// The rows stay in the table underneath, which is why their ids still show up in the store id
// list.
TEST(VLProductsDB, TemporaryProductsShadowRowsAndTheStoreIdsList) {
    testing_support::TestApp t;
    auto& db = t->get<vl::ProductsDB>();
    ASSERT_TRUE(db.createDB(catalogue()));
    EXPECT_EQ(db.getIAPProductsList(), (Ids{"game.character.hero2", "game.coin.pack1", "game.removeads"}))
        << "rows without a store id are left out";
    // Takes its name from the hero row and its store id from the coins row, so this one product
    // can shadow two different rows, depending on which look-up is used.
    Value record = Value::record({{"name", "hero"},
                                  {"purchaseCredits", list({amount("kCreditHero2", 1)})},
                                  {"productId", "game.coin.pack1"}});
    db.addNewProduct(record);
    // Changed only after the product was added: if the catalogue kept a reference to this record,
    // the product would now answer to the new name.
    record.set("name", "changed later");
    auto temporary = db.getProduct("hero");
    EXPECT_EQ(temporary->purchasedCreditsOfType("kCreditHero2"), 1) << "the temporary product shadows the row";
    EXPECT_FALSE(std::dynamic_pointer_cast<vl::StoredProduct>(temporary));
    EXPECT_EQ(db.getProductForId("game.coin.pack1"), temporary) << "and a row of the same store id";
    EXPECT_FALSE(db.getProduct("changed later")) << "the record was copied";
    // The list gives the temporary products first and then the rows, and does not merge equal ids.
    // So game.coin.pack1 appears twice, once from the temporary hero and once from the coins row,
    // and the shadowed hero row still contributes game.character.hero2.
    db.addNewProduct(Value::record({{"name", "gift"}, {"productId", "game.gift"}}));
    EXPECT_EQ(db.getIAPProductsList(), (Ids{"game.coin.pack1", "game.gift", "game.character.hero2", "game.coin.pack1",
                                            "game.removeads"}));
    // Buying a temporary product counts in memory only.
    EXPECT_TRUE(db.buyProduct(*temporary, true));
    EXPECT_EQ(temporary->getPurchaseCount(), 1);
    // An absent name or id finds nothing, rather than matching products that have no store id.
    EXPECT_FALSE(db.getProduct(std::nullopt));
    EXPECT_FALSE(db.getProductForId(std::nullopt));
    EXPECT_FALSE(db.getProduct("nothing"));

    // A second createDB: the oldest of the rows sharing a name answers; a name is data, never SQL.
    Value again = catalogue();
    // The price differs from the first catalogue's 50, so the look-up below shows which of the two
    // rows named "continue" answered.
    again.get("continue").set("chargeCredits", list({amount("kCreditCoins", 75)}));
    // The quote in this name would end a string literal if the name were pasted into a statement.
    // Finding the row by its full name afterwards shows that the name was stored unchanged and the
    // table still exists.
    again.set("x'); DROP TABLE product; --", Value::record({{"productId", "game.sql"}}));
    ASSERT_TRUE(db.createDB(again));
    EXPECT_EQ(db.getProduct("continue")->chargedCreditsOfType("kCreditCoins"), 50);
    EXPECT_TRUE(db.getProduct("x'); DROP TABLE product; --"));
    EXPECT_EQ(db.getProductForId("game.sql")->name, "x'); DROP TABLE product; --");
}

TEST(VLProductsDB, ExitClosesTheConnection) {
    Installation install;
    auto run = install.start();
    auto& db = run->app().get<vl::ProductsDB>();
    ASSERT_TRUE(db.createDB(catalogue()));
    // Fetched before the exit, because look-ups find nothing afterwards; the object itself stays
    // usable while this pointer holds it.
    auto hero = db.getProduct("hero");
    // The event is only queued here. The connection is closed when the next frame delivers it, so
    // the checks have to come after advanceFrames.
    run->app().runtime().queueSystemEvent("applicationExit");
    run->app().runtime().advanceFrames(1);
    EXPECT_FALSE(db.getProduct("coins")) << "closed: nothing is found";
    // False reports that the row could not be written, not that nothing happened: the count in the
    // object still goes from 0 to 1.
    EXPECT_FALSE(db.buyProduct(*hero, true)) << "and a purchase lives in memory only";
    EXPECT_EQ(hero->getPurchaseCount(), 1);
    // One hit comes from the failed look-up and one from the failed purchase.
    EXPECT_EQ(run->takeHits().size(), 2u) << "each failure is an error hit";
}

// Uses the catalogue through script values: the module's functions take the product as an
// argument, and the product's own functions take the product itself as their first argument.
TEST(VLProductsDB, LoadingMakesItTheGlobalVLProducts) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLProductsDB));
    EXPECT_EQ(vl::global(*t, "VLProducts"), module);
    module.get("createDB").call({catalogue()});
    // The price of "continue" is 50, so 60 coins allow the purchase and leave the 10 checked
    // below.
    t->get<vl::VLCredits>().setCredits("kCreditCoins", 60);
    Value continues = module.get("getProduct").call({"continue"});
    EXPECT_EQ(continues["name"], Value("continue"));
    EXPECT_EQ(continues["purchaseCount"], Value(0));
    EXPECT_TRUE(continues["id"].isNumber());
    EXPECT_EQ(module.get("canBuyProductWithCredits").call({continues}), Value(true));
    module.get("buyProduct").call({continues});
    EXPECT_EQ(module.get("getPurchaseCount").call({continues}), Value(1));
    EXPECT_EQ(t->get<vl::VLCredits>().getCredits("kCreditCoins"), 10);
    // Script callers get false for a credit that is not in the price list, where the C++ method
    // gives an empty optional.
    EXPECT_EQ(module.get("quantityChargeCredit").call({continues, "kCreditGems"}), Value(false));
    EXPECT_EQ(continues.get("quantityChargeCredit").call({continues, "kCreditCoins"}), Value(50));
    EXPECT_TRUE(continues.get("save").isFunction()) << "a stored product saves";
    // The product is built from the record without being added to the catalogue. It has no
    // purchase credits, so it counts as owned from the start.
    Value gift = module.get("addProductFunctions").call({Value::record({{"name", "gift"}})});
    EXPECT_EQ(gift.get("alreadyBoughtProduct").call({gift}), Value(true));
    EXPECT_TRUE(gift.get("save").isNil()) << "a temporary one does not";
    EXPECT_TRUE(module.get("getIAPProductsList").call({}).isTable());
}

}  // namespace
