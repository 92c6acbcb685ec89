/*
 * Appends a fixed query to the configured games page. The setting must not end in a slash or carry
 * a query, since "/?from=" is added as it stands.
 */
#include "game/VLConfig/VLMoreGamesConfig.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace game {

vl::Value moreGamesConfig(engine::App& app) {
    return vl::Value::record({{"url", app.get<vl::ServiceAddresses>().makerGamesPage + "/?from=sky-hopper"}});
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLMoreGamesConfig, moreGamesConfig);

}  // namespace game
