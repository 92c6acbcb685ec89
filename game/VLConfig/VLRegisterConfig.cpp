/*
 * Pairs store keys with their links. Every key stays present even where a store has no link, and
 * "iOS" must be looked up with its exact capitals.
 */
#include "game/VLConfig/VLRegisterConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value registerConfig() {
    return vl::Value::record(
        {{"iOS", SKYHOPPER_REGISTER_LINK_IOS}, {"android", SKYHOPPER_REGISTER_LINK_ANDROID}, {"amazon", ""}});
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLRegisterConfig, [](engine::App&) { return registerConfig(); });

}  // namespace game
