/*
 * Expands a compact table of products into the nested catalogue records that the shop side reads.
 * Each Row becomes one record: its grants go through entry(), and a coin price or store id is
 * added only where the row has one. The bundle is a parameter, so the catalogue can be built
 * without an app; the registered loader takes it from the configuration.
 */
#include "game/VLConfig/VLProductsConfig.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

namespace {
using vl::Value;

// One product: what it grants (each credit 100 unless told), its coin price (0: none), its
// store suffix (empty: no store sells it) and whether it is consumable.
struct Row {
    std::string_view name;
    // A view of an array that lives only as long as the table in productsConfig, so a Row must not
    // be kept after that function returns.
    std::initializer_list<std::string_view> grants;
    // Applies to each credit in `grants`, not to their sum: kProductAllHeros grants 100 of each of
    // its five hero credits.
    double quantity;
    double coins;
    std::string_view suffix;
    bool consumable;
};

// Grants and charges share this shape, so a price is simply an amount of kCreditCoins.
Value entry(std::string_view credit, double quantity) {
    return Value::record({{"name", credit}, {"quantity", quantity}});
}
}  // namespace

Value productsConfig(std::string_view bundle) {
    // Names for the last column, so that a row does not end in a bare true or false.
    constexpr bool Consumable = true, Once = false;
    // Coins and suffix are independent. kProductHero2 has both, so it costs 200 coins or is bought
    // in the store; kProductContinue has only a price, 50 coins for one continue;
    // kProductFacebookCoinsPack has neither, so its 500 coins must be granted by some other route.
    const std::initializer_list<Row> rows = {
        {kProductRemoveAds, {kCreditNoAds}, 100, 0, ".removeads", Once},
        {kProductCoinsPack1, {kCreditCoins}, 1000, 0, ".coin.pack1", Consumable},
        {kProductCoinsPack2, {kCreditCoins}, 2300, 0, ".coin.pack2", Consumable},
        {kProductCoinsPack3, {kCreditCoins}, 5000, 0, ".coin.pack3", Consumable},
        {kProductCoinsPack4, {kCreditCoins}, 12000, 0, ".coin.pack4", Consumable},
        {kProductCoinsPack5, {kCreditCoins}, 30000, 0, ".coin.pack5", Consumable},
        {kProductFacebookCoinsPack, {kCreditCoins}, 500, 0, "", Once},
        {kProductContinue, {kCreditContinue}, 1, 50, "", Consumable},
        {kProductContinueIAp, {kCreditContinue}, 20, 0, ".continue.pack1", Consumable},
        {kProductHero2, {kCreditHero2}, 100, 200, ".character.hero2", Once},
        {kProductHero3, {kCreditHero3}, 100, 1200, ".character.hero3", Once},
        {kProductHero4, {kCreditHero4}, 100, 2000, ".character.hero4", Once},
        {kProductHero5, {kCreditHero5}, 100, 3000, ".character.hero5", Once},
        {kProductHero6, {kCreditHero6}, 100, 4000, ".character.hero6", Once},
        {kProductAllHeros, {kCreditHero2, kCreditHero3, kCreditHero4, kCreditHero5, kCreditHero6}, 100, 0,
         ".character.all", Once},
        {kProductUpgradeMagnet1, {kCreditUpgradeMagnet1}, 100, 50, "", Once},
        {kProductUpgradeMagnet2, {kCreditUpgradeMagnet2}, 100, 300, "", Once},
        {kProductUpgradeMagnet3, {kCreditUpgradeMagnet3}, 100, 1000, "", Once},
        {kProductUpgradeMagnet4, {kCreditUpgradeMagnet4}, 100, 2000, "", Once},
        {kProductUpgradeSmasher1, {kCreditUpgradeSmasher1}, 100, 50, "", Once},
        {kProductUpgradeSmasher2, {kCreditUpgradeSmasher2}, 100, 300, "", Once},
        {kProductUpgradeSmasher3, {kCreditUpgradeSmasher3}, 100, 1000, "", Once},
        {kProductUpgradeSmasher4, {kCreditUpgradeSmasher4}, 100, 2000, "", Once},
        {kProductUpgradeStop1, {kCreditUpgradeStop1}, 100, 50, "", Once},
        {kProductUpgradeStop2, {kCreditUpgradeStop2}, 100, 300, "", Once},
        {kProductUpgradeStop3, {kCreditUpgradeStop3}, 100, 1000, "", Once},
        {kProductUpgradeStop4, {kCreditUpgradeStop4}, 100, 2000, "", Once},
        {kProductUpgradeCoinRain1, {kCreditUpgradeCoinRain1}, 100, 50, "", Once},
        {kProductUpgradeCoinRain2, {kCreditUpgradeCoinRain2}, 100, 300, "", Once},
        {kProductUpgradeCoinRain3, {kCreditUpgradeCoinRain3}, 100, 1000, "", Once},
        {kProductUpgradeCoinRain4, {kCreditUpgradeCoinRain4}, 100, 2000, "", Once},
        {kProductUpgradeShield1, {kCreditUpgradeShield1}, 100, 50, "", Once},
        {kProductUpgradeShield2, {kCreditUpgradeShield2}, 100, 300, "", Once},
        {kProductUpgradeShield3, {kCreditUpgradeShield3}, 100, 1000, "", Once},
    };
    Value catalogue = Value::table();
    for (const auto& row : rows) {
        Value grants = Value::table();
        for (auto credit : row.grants) grants.asTable()->push(entry(credit, row.quantity));
        Value product = Value::record({{"purchaseCredits", grants}, {"consumable", row.consumable}});
        // The key is left out for a price of 0, so a reader must test for its presence and not
        // expect an empty charge list.
        if (row.coins > 0) product.set("chargeCredits", Value::array({entry(kCreditCoins, row.coins)}));
        // With the bundle "com.example.game", kProductHero2 gets
        // "com.example.game.character.hero2". The suffix brings its own leading dot.
        if (!row.suffix.empty()) product.set("productId", std::string(bundle) + std::string(row.suffix));
        catalogue.set(row.name, product);
    }
    return catalogue;
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLProductsConfig,
                   [](engine::App& app) { return productsConfig(vl::configVL(app).androidBundle); });

}  // namespace game
