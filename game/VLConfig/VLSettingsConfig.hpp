#pragma once
// The configuration module "VLConfig.VLSettingsConfig": the defaults the settings store returns
// for a key that holds no stored value and for which the caller gave no default.
#include "engine/Value.hpp"

namespace game {

// {firstPlay = true, kCurrentGameControl = "kControlTypeAccelerometer", kCurrentHero =
// "kHeroTypeNimbo", kFacebookCoinPackKey = false, hasNotShownUpgrade = true, hasNotShownShop =
// true}
vl::Value settingsDefaults();

}  // namespace game
