#pragma once
// The configuration module "VLConfig.VLUpgradableItemsConfig": the upgrade ladders of the five
// power-ups (magnet, pie, hourglass, coin rain, shield), read by VLUpgradableItems. Loading it
// sets each of the five globals below to its item record ({levels, initialLevel = 1}; every level
// {title, description, image = a frame of the shop sheet, product}, level n bought by step n - 1)
// and answers {items = {name = record}}. Start-up step 9 loads it, before any screen.
#include <array>
#include <string_view>

#include "engine/Value.hpp"

namespace game {

inline constexpr std::string_view kUpgradableItemMagnetic = "kUpgradableItemMagnetic";
inline constexpr std::string_view kUpgradableItemSmasher = "kUpgradableItemSmasher";
inline constexpr std::string_view kUpgradableItemStop = "kUpgradableItemStop";
inline constexpr std::string_view kUpgradableItemCoinRain = "kUpgradableItemCoinRain";
inline constexpr std::string_view kUpgradableItemShield = "kUpgradableItemShield";
// In configuration order.
inline constexpr std::array<std::string_view, 5> kUpgradableItems{
    kUpgradableItemMagnetic, kUpgradableItemSmasher, kUpgradableItemStop, kUpgradableItemCoinRain, kUpgradableItemShield};

// The configuration's record {items = {...}} (sets no global).
vl::Value upgradableItemsConfig();

}  // namespace game
