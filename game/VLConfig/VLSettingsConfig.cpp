/*
 * Gives the settings their first-run values. "hasNotShownUpgrade" and "hasNotShownShop" are
 * phrased negatively, so true means the screen is still to be shown, just as "firstPlay" starts
 * true.
 */
#include "game/VLConfig/VLSettingsConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value settingsDefaults() {
    return vl::Value::record({
        {"firstPlay", true},
        {kCurrentGameControl, kControlAccelerometer},
        {kCurrentHero, kHeroTypeNimbo},
        {kFacebookCoinPackKey, false},
        {"hasNotShownUpgrade", true},
        {"hasNotShownShop", true},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLSettingsConfig, [](engine::App&) { return settingsDefaults(); });

}  // namespace game
