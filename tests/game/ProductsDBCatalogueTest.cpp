// The product database catalogue filled with the game's own 34 products (createDB of the
// configuration module VLProductsConfig, as loaded in a start of the game's configuration): a
// hero bought with coins, its count in its row across a restart, and the store ids.
#include <gtest/gtest.h>

#include "game/Constants.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProductsDB.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using persistence_testing::Installation;
using vl::Value;
namespace g = game;

TEST(ProductsDBCatalogue, TheGamesCatalogueInRowsBuysAHeroForCoins) {
    Installation install;
    {
        auto run = install.start();
        engine::App& app = run->app();
        const Value config = vl::require(app, vl::configModule(app, vl::modules::VLConfig::VLProductsConfig));
        ASSERT_TRUE(config.isTable());
        auto& db = app.get<vl::ProductsDB>();
        ASSERT_TRUE(db.createDB(config));
        EXPECT_EQ(db.getIAPProductsList().size(), 13u) << "the store products of the game";
        auto hero = db.getProduct(std::string(g::kProductHero2));
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->chargedCreditsOfType(std::string(g::kCreditCoins)), 200);
        EXPECT_EQ(hero->getPurchaseCount(), 0);
        app.get<vl::VLCredits>().setCredits(std::string(g::kCreditCoins), 200);
        ASSERT_TRUE(db.buyProduct(*hero));
        EXPECT_EQ(app.get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)), 0);
        EXPECT_TRUE(hero->alreadyBoughtProduct());
        EXPECT_FALSE(db.getProduct(std::string(g::kProductFacebookCoinsPack))->alreadyBoughtProduct())
            << "a coin pack is owned while coins are non-zero, here none";
    }
    auto run = install.start();
    auto& db = run->app().get<vl::ProductsDB>();
    EXPECT_EQ(db.getProduct(std::string(g::kProductHero2))->getPurchaseCount(), 1);
    EXPECT_EQ(db.getProductForId(*db.getProduct(std::string(g::kProductCoinsPack3))->record.productId)->name,
              std::string(g::kProductCoinsPack3));
}

}  // namespace
