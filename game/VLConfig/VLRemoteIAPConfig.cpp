/*
 * Adds kRemoteIAPPath to the configured host. The path is wrapped in std::string because operator+
 * does not join a std::string and a string_view before C++26.
 */
#include "game/VLConfig/VLRemoteIAPConfig.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace game {

vl::Value remoteIAPConfig(engine::App& app) {
    return vl::Value::record({{"url", app.get<vl::ServiceAddresses>().remotePurchases + std::string(kRemoteIAPPath)}});
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLRemoteIAPConfig, remoteIAPConfig);

}  // namespace game
