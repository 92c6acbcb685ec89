// The game's shop over the booted game, headless: a hero bought for coins and a coin pack bought
// in the desktop store (its confirm alert answered as the player does), read back by a new App
// over the same data directory; and the upgradable items over the game's ladders, through the
// typed face and the dynamic one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "game/Constants.hpp"
#include "game/VLConfig/VLUpgradableItemsConfig.hpp"
#include "game/main.hpp"
#include "tests/game/StoreGame.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLUpgradableItems.hpp"

namespace {

using vl::Value;
namespace g = game;

// Inherits the constructor that takes the data directory, which is what lets the restart test open
// two games over the same files.
struct Game : store_game::StoreGame {
    using StoreGame::StoreGame;
    vl::ProductPtr product(std::string_view name) { return app->get<vl::VLProducts>().getProduct(std::string(name)); }
    double credits(std::string_view name) { return app->get<vl::VLCredits>().getCredits(std::string(name)); }
};

TEST(Shop, AHeroForCoinsAndACoinPackFromTheStoreOutliveARestart) {
    // Declared outside the inner block so that the directory outlives the first game. That game is
    // destroyed at the end of the block, before the second one opens the same path, so the second
    // can know only what was saved.
    testing_support::TempDir dir;
    {
        Game game(dir.file("data"));
        engine::App& app = *game.app;
        // Collects the products in the order their purchases complete. It is declared before the
        // connection, so it is still alive whenever the callback, which captures it by reference,
        // can run.
        std::vector<std::string> bought;
        engine::ScopedConnection heard = vl::defaultNotificationCentre(app)->registerCallback(
            vl::Signal(vl::kNotificationDidBuy), vl::Function([&](const vl::Args& a) {
                // The notification's arguments are indexed from 0, and the product bought is the
                // one at index 1.
                bought.push_back(vl::objectOf<vl::Product>(a.at(1))->name);
                return Value();
            }));
        auto& shop = app.get<vl::VLShop>();
        EXPECT_TRUE(vl::global(app, "VLShop").isObject()) << "the start-up's global";
        EXPECT_EQ(shop.getLocalizedIAPPrice(game.product(g::kProductCoinsPack1)), std::optional<std::string>("$0.99"));

        app.get<vl::VLCredits>().setCredits(std::string(g::kCreditCoins), 250);
        shop.buy(game.product(g::kProductHero2));
        // 250 - 200 = 50, checked straight after buy() with no frames run: a coin purchase
        // completes within the call, while the store purchase below needs frames and an answer.
        EXPECT_EQ(game.credits(g::kCreditCoins), 50);
        EXPECT_EQ(game.credits(g::kCreditHero2), 100);
        EXPECT_TRUE(game.ui->shownAlerts().empty()) << "a coin purchase asks nothing";

        shop.buy(game.product(g::kProductCoinsPack1));
        app.runtime().advanceFrames(2);
        ASSERT_NE(game.ui->currentAlert(), nullptr);
        EXPECT_EQ(game.ui->currentAlert()->title, engine::DesktopStore::kAlertTitle);
        // The activity indicator is up for as long as the store purchase is pending, and must be
        // gone again once it has been answered.
        EXPECT_TRUE(app.get<engine::NativeUi>().activityIndicatorVisible());
        ASSERT_TRUE(game.ui->clickAlertButton("Buy"));
        app.runtime().advanceFrames(4);
        // 50 left from the hero plus 1000 from the pack. The restarted game has to read back the
        // same 1050.
        EXPECT_EQ(game.credits(g::kCreditCoins), 1050);
        EXPECT_EQ(bought, (std::vector<std::string>{std::string(g::kProductHero2), std::string(g::kProductCoinsPack1)}));
        // The store knows the pack by the bundle's name plus a suffix, not by the game's product
        // name. If it still counted as owned, a second purchase of the pack could be refused.
        EXPECT_FALSE(game.store->owns(vl::configVL(app).androidBundle + ".coin.pack1")) << "consumed, so it can be bought again";
        EXPECT_FALSE(app.get<engine::NativeUi>().activityIndicatorVisible());
        EXPECT_FALSE(app.console().contains(app.options().storeKey)) << "the key is never printed";
    }
    Game again(dir.file("data"));
    EXPECT_EQ(again.credits(g::kCreditCoins), 1050);
    EXPECT_EQ(again.credits(g::kCreditHero2), 100);
    EXPECT_TRUE(again.product(g::kProductHero2)->alreadyBoughtProduct());
    const Value counts = again.app->get<vl::VLTableToDisk>().read(std::string(vl::VLProducts::kFileName));
    // The purchase counts are kept in a file of their own, apart from the credits, so they are
    // read from disk here: one purchase each, not counted twice by the restart.
    EXPECT_EQ(counts.get(std::string(g::kProductHero2)).get("purchaseCount"), Value(1));
    EXPECT_EQ(counts.get(std::string(g::kProductCoinsPack1)).get("purchaseCount"), Value(1));
}

TEST(Shop, UpgradeLevelsFollowTheStepsOwned) {
    testing_support::TestApp t;
    engine::App& app = *t;
    vl::VLStore(app).google = true;
    auto& items = app.get<vl::VLUpgradableItems>();
    auto& credits = app.get<vl::VLCredits>();
    auto magnet = items.item(g::kUpgradableItemMagnetic);
    ASSERT_TRUE(magnet);
    EXPECT_EQ(items.items().size(), 5u);

    // With no step owned an item is at level 1, not 0, and that first level names no product
    // because nothing was bought to reach it.
    auto first = items.getItem(magnet);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->currentLevel, 1);
    EXPECT_EQ(first->maxLevel, 5);
    EXPECT_EQ(first->entry.title, "Magnet");
    EXPECT_EQ(first->entry.description, "Upgrade to unlock the magnet item!");
    EXPECT_FALSE(first->entry.product);

    struct Case {
        std::string_view item;
        std::vector<std::string_view> owned;
        int level, levels;
    };
    // Each case gives the steps owned, then the expected level and number of levels. The stop item
    // owns only its second step and is still at level 3, so the level follows the highest step
    // owned; counting the steps would give 2.
    const std::vector<Case> cases = {
        {g::kUpgradableItemMagnetic,
         {g::kCreditUpgradeMagnet1, g::kCreditUpgradeMagnet2, g::kCreditUpgradeMagnet3, g::kCreditUpgradeMagnet4}, 5, 5},
        {g::kUpgradableItemShield, {g::kCreditUpgradeShield1, g::kCreditUpgradeShield2, g::kCreditUpgradeShield3}, 4, 4},
        {g::kUpgradableItemStop, {g::kCreditUpgradeStop2}, 3, 5},
        {g::kUpgradableItemCoinRain, {}, 1, 5},
    };
    for (const auto& c : cases) {
        // The credits are kept from case to case, and the magnet's four steps are still owned when
        // the checks after the loop read its top level.
        for (auto credit : c.owned) credits.setCredits(std::string(credit), 100);
        EXPECT_EQ(items.getCurrentLevelForItem(items.item(c.item)), (std::pair{c.level, c.levels})) << c.item;
    }
    auto top = items.getItem(magnet);
    EXPECT_EQ(top->entry.description, "You have upgraded this item to the max level!");
    // A level's entry names the product that led to it, so level 5 names the fourth step and level
    // 3, asked for below, names the second.
    EXPECT_EQ(top->entry.product, std::optional<std::string>(g::kProductUpgradeMagnet4));
    credits.setCredits(std::string(g::kCreditUpgradeMagnet4), 0);  // sold back: the level falls at once
    // Steps 1 to 3 are still owned, so the level is 3 + 1 = 4. It is worked out from the credits
    // on each call, with nothing to refresh.
    EXPECT_EQ(items.getItem(magnet)->currentLevel, 4);

    // The dynamic face: items by their records, entries as fresh copies naming the record.
    const Value record = vl::global(app, g::kUpgradableItemMagnetic);
    ASSERT_TRUE(record.isTable());
    const Value module = vl::require(app, vl::libModule(app, vl::modules::VLUpgradableItems));
    Value entry = module.get("getItemLevel").call({record, Value(3)});
    EXPECT_EQ(entry.get("name"), record);
    EXPECT_EQ(entry.get("currentLevel"), Value(3));
    EXPECT_EQ(entry.get("product"), Value(g::kProductUpgradeMagnet2));
    // Writes into the nested image table of the returned entry. Asking for the same level again
    // must give the original name, so the copy has to reach nested tables too and not just the top
    // one.
    entry.get("image").set("name", "changed");
    EXPECT_EQ(module.get("getItemLevel").call({record, Value(3)}).get("image").get("name"), Value("icon_magnet"));
    // Items are found by their record, so a string gives nil even when it spells the name of the
    // global that holds the record.
    EXPECT_TRUE(module.get("getItem").call({Value("kUpgradableItemMagnetic")}).isNil()) << "a name is no item";
}

}  // namespace
