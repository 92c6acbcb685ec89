/*
 * Answers data version 1 with an empty fixtures table, so that the key is present although there
 * is nothing to apply.
 */
#include "game/VLConfig/VLVersionConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value versionConfig() { return vl::Value::record({{"version", 1}, {"fixtures", vl::Value::table()}}); }

VL_REGISTER_MODULE(vl::modules::VLConfig::VLVersionConfig, [](engine::App&) { return versionConfig(); });

}  // namespace game
