/*
 * Builds a new record on each call, with the achievements given as an empty table rather than left
 * out.
 */
#include "game/VLConfig/VLAchievementsManagerConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value achievementsManagerConfig() {
    return vl::Value::record({{"achievementsBufferSize", 3}, {"achievements", vl::Value::table()}});
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLAchievementsManagerConfig,
                   [](engine::App&) { return achievementsManagerConfig(); });

}  // namespace game
