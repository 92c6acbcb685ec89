/*
 * Returns the starting ledger as a record whose keys are the values of the credit constants, not
 * their identifiers, so changing a constant's value changes the key here too.
 */
#include "game/VLConfig/VLCreditsConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value creditsConfig() {
    // Credits that start with nothing are still listed with 0, which keeps them present in the
    // record. Only kCreditContinue starts above zero, with 3. The shield has three upgrade steps
    // where the magnet, smasher, stop and coin rain have four.
    return vl::Value::record({
        {kCreditNoAds, 0},
        {kCreditCoins, 0},
        {kCreditContinue, 3},
        {kCreditHero2, 0},
        {kCreditHero3, 0},
        {kCreditHero4, 0},
        {kCreditHero5, 0},
        {kCreditHero6, 0},
        {kCreditUpgradeMagnet1, 0},
        {kCreditUpgradeMagnet2, 0},
        {kCreditUpgradeMagnet3, 0},
        {kCreditUpgradeMagnet4, 0},
        {kCreditUpgradeSmasher1, 0},
        {kCreditUpgradeSmasher2, 0},
        {kCreditUpgradeSmasher3, 0},
        {kCreditUpgradeSmasher4, 0},
        {kCreditUpgradeStop1, 0},
        {kCreditUpgradeStop2, 0},
        {kCreditUpgradeStop3, 0},
        {kCreditUpgradeStop4, 0},
        {kCreditUpgradeCoinRain1, 0},
        {kCreditUpgradeCoinRain2, 0},
        {kCreditUpgradeCoinRain3, 0},
        {kCreditUpgradeCoinRain4, 0},
        {kCreditUpgradeShield1, 0},
        {kCreditUpgradeShield2, 0},
        {kCreditUpgradeShield3, 0},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLCreditsConfig, [](engine::App&) { return creditsConfig(); });

}  // namespace game
