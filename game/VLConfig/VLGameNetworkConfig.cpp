/*
 * Files the distance board's Game Center id under kLeaderboardDistance. The id is joined at
 * compile time from adjacent literals, so SKYHOPPER_ANDROID_BUNDLE has to be a string literal, not
 * a variable.
 */
#include "game/VLConfig/VLGameNetworkConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value gameNetworkConfig() {
    return vl::Value::record({
        {"leaderboards",
         vl::Value::record({{kLeaderboardDistance,
                             vl::Value::record({{"gamecenterID", SKYHOPPER_ANDROID_BUNDLE ".highscore.distance"}})}})},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLGameNetworkConfig, [](engine::App&) { return gameNetworkConfig(); });

}  // namespace game
