/*
 * Builds two independent records: how the distance category is sorted, posted and stored, and the
 * scale used for scores.
 */
#include "game/VLConfig/VLHighScoresManagerConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value highScoresManagerConfig() {
    using vl::Value;
    // kLeaderboardDistance is also the key under which gameNetworkConfig files its board; a
    // different constant here would name a board without an id.
    return Value::record({
        {"categories", Value::record({{kHighScoreCategoryDistance,
                                       Value::record({{"sort", "kSortDescending"}, {"leaderboard", kLeaderboardDistance}})}})},
        {"settingsKey", "kHighScoresSettingsKey"},
    });
}

vl::Value scoreConfig() { return vl::Value::record({{"scale", 1000}}); }

VL_REGISTER_MODULE(vl::modules::VLConfig::VLHighScoresManagerConfig,
                   [](engine::App&) { return highScoresManagerConfig(); });
VL_REGISTER_MODULE(vl::modules::VLConfig::VLScoreConfig, [](engine::App&) { return scoreConfig(); });

}  // namespace game
