/*
 * Supplies one fixed reminder, keyed by its name; nothing in it depends on the running app, so the
 * registered lambda ignores its argument.
 */
#include "game/VLConfig/VLLocalNotificationsConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value localNotificationsConfig() {
    return vl::Value::record({
        {"BasicLocalNotification",
         vl::Value::record({{"alert", "Come and play Skyhopper!"}, {"badge", 1}, {"sound", "default"}})},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLLocalNotificationsConfig, [](engine::App&) { return localNotificationsConfig(); });

}  // namespace game
