/*
 * Expands five short ladder descriptions into full level records and publishes them. ladder()
 * turns one description into its levels, and upgradableItemsConfig() collects the results by item
 * name without touching the app. The registered loader then sets one global per item before it
 * returns the whole record, so code that reads the globals needs the module loaded first.
 */
#include "game/VLConfig/VLUpgradableItemsConfig.hpp"

#include <initializer_list>
#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

namespace {
using vl::Value;

constexpr std::string_view kTopText = "You have upgraded this item to the max level!";

struct Ladder {
    std::string_view item, title, frame, firstText, middleText;
    // Level 1 is the starting state and has no product, so a ladder has one level more than it has
    // steps.
    std::initializer_list<std::string_view> steps;  // the products of levels 2 to the top
};

Value ladder(const Ladder& l) {
    auto image = [&l] {
        return Value::record({{"name", l.frame},
                              {"imageSheet", std::string(shopResourcesFolder) + "Shop-sheet.png"},
                              {"sheetInfo", std::string(shopResourcesPath) + "Shop-sheet"}});
    };
    Value levels = Value::table();
    // Four steps give five levels; the shield's three steps give four.
    const std::size_t top = l.steps.size() + 1;
    for (std::size_t level = 1; level <= top; ++level) {
        // Level 1 is tested first, so a ladder without steps would still get its first text. For
        // the magnet, level 1 tells how to unlock it, levels 2 to 4 use the middle text and level
        // 5 says the maximum is reached.
        const std::string_view text = level == 1 ? l.firstText : level == top ? kTopText : l.middleText;
        // Each level has an image record of its own, so that no two levels share a table.
        Value entry = Value::record({{"title", l.title}, {"description", text}, {"image", image()}});
        // Level 2 takes step 0, level 5 takes step 3. The product on a level is the one that leads
        // to it, so the price of the next upgrade is found on the next level's record.
        if (level > 1) entry.set("product", *(l.steps.begin() + static_cast<std::ptrdiff_t>(level - 2)));
        levels.asTable()->push(entry);
    }
    return Value::record({{"levels", levels}, {"initialLevel", 1}});
}
}  // namespace

Value upgradableItemsConfig() {
    const std::initializer_list<Ladder> ladders = {
        {kUpgradableItemMagnetic, "Magnet", "icon_magnet", "Upgrade to unlock the magnet item!",
         "Upgrade to make the magnet last longer!",
         {kProductUpgradeMagnet1, kProductUpgradeMagnet2, kProductUpgradeMagnet3, kProductUpgradeMagnet4}},
        {kUpgradableItemSmasher, "Pie", "icon_pie", "Upgrade to unlock the pie item!",
         "Upgrade to make the chubbiness last longer!",
         {kProductUpgradeSmasher1, kProductUpgradeSmasher2, kProductUpgradeSmasher3, kProductUpgradeSmasher4}},
        {kUpgradableItemStop, "Hourglass", "icon_hourglass", "Upgrade to unlock the time freeze item!",
         "Upgrade to make the time freeze last longer!",
         {kProductUpgradeStop1, kProductUpgradeStop2, kProductUpgradeStop3, kProductUpgradeStop4}},
        {kUpgradableItemCoinRain, "Coin Rain", "icon_cornucopia", "Upgrade to unlock the coin rain item!",
         "Upgrade to make the coin rain last longer!",
         {kProductUpgradeCoinRain1, kProductUpgradeCoinRain2, kProductUpgradeCoinRain3, kProductUpgradeCoinRain4}},
        {kUpgradableItemShield, "Shield", "icon_shield", "Upgrade to unlock the shield item!",
         "Upgrade to make it withstand one more hit!",
         {kProductUpgradeShield1, kProductUpgradeShield2, kProductUpgradeShield3}},
    };
    Value items = Value::table();
    for (const auto& l : ladders) items.set(l.item, ladder(l));
    return Value::record({{"items", items}});
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLUpgradableItemsConfig, [](engine::App& app) {
    Value config = upgradableItemsConfig();
    // The globals are set here and not in the builder, so that calling upgradableItemsConfig()
    // directly has no side effect.
    for (const auto& [name, record] : config.get("items").asTable()->entries()) vl::setGlobal(app, name.asString(), record);
    return config;
});

}  // namespace game
