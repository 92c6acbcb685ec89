#pragma once
// The configuration modules of the scores: "VLConfig.VLHighScoresManagerConfig", the one
// category of the game (distance, greater first, posted to the distance leaderboard, stored
// under the settings key "kHighScoresSettingsKey"), and "VLConfig.VLScoreConfig", the score
// normaliser's scale (1000), which nothing loads.
#include "engine/Value.hpp"

namespace game {

vl::Value highScoresManagerConfig();
vl::Value scoreConfig();

}  // namespace game
