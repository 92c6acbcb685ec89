/*
 * Nests the keys by platform under "flurry"; they are build settings fixed at compile time, so
 * changing one takes a rebuild.
 */
#include "game/VLConfig/VLAnalyticsConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value analyticsConfig() {
    return vl::Value::record({
        {"flurry", vl::Value::record({{"iOS", SKYHOPPER_FLURRY_KEY_IOS},
                                      {"android", SKYHOPPER_FLURRY_KEY_ANDROID},
                                      {"amazon", ""}})},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLAnalyticsConfig, [](engine::App&) { return analyticsConfig(); });

}  // namespace game
