/*
 * Builds the app id and two share messages, which go through one helper so that name, caption and
 * link stay the same and only the description differs.
 */
#include "game/VLConfig/VLFBConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

namespace {
// Markers such as %{device_name} and %{score} are left in the text as they stand; nothing is
// substituted here.
vl::Value share(const char* description) {
    return vl::Value::record({{"name", "Skyhopper"},
                              {"caption", "Free Game for %{device_name}"},
                              {"link", SKYHOPPER_PRODUCT_PAGE},
                              {"description", description}});
}
}  // namespace

vl::Value facebookConfig() {
    return vl::Value::record({
        {"appId", SKYHOPPER_FACEBOOK_APP_ID},
        {"shareInfo", share("I am playing Skyhopper! Come and give it a try! Available for FREE on %{store_name}.")},
        {"shareScore",
         share("I just scored %{score} points on Skyhopper! Can you beat me? Available for FREE on %{store_name}.")},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLFBConfig, [](engine::App&) { return facebookConfig(); });

}  // namespace game
